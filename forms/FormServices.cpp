/*
 * lib() returns the object given to setLib, or a function-local default while none is set (null).
 */
#include "forms/FormServices.h"

#include "storage/classFunction.h"

namespace forms {

namespace {
classFunction* current = nullptr;
}

classFunction& lib() {
    static classFunction own;
    return current ? *current : own;
}

void setLib(classFunction* f) { current = f; }

std::function<bool()> saveStudentData;
std::function<void()> makeSchoolForm;

}  // namespace forms
