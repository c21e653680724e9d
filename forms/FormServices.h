// What the forms use of the main window, without knowing the main window's
// class: the one function library object and the learner save.
#pragma once

#include <functional>

class classFunction;

namespace forms {

// The main window's objFunction; until the main window sets it (tests), a
// library object of the forms' own.
classFunction& lib();
void setLib(classFunction* f);

// The main window's bFunSaveStudentData; the OK buttons of the learner and
// certificate forms call it and close only when it returns true.
extern std::function<bool()> saveStudentData;

// Makes the school-data template form FDaneSzkoly where the program makes it
// on first use; empty where it is made beforehand.
extern std::function<void()> makeSchoolForm;

}  // namespace forms
