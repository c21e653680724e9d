// The tables of the forms of this folder (one per form, in declaration order).
// Shared by the forms, by tools/formgen (page pictures, shipped calibration)
// and by the tests. No Qt here.
#pragma once

#include <vector>

#include "forms/FormTable.h"

namespace forms {

const FormDef& wel1Def();
const FormDef& wel2Def();
const FormDef& wel3Def();

// The school-data template form: one table per tab, in tab order (the tabs of
// certificates 1 and 2 have two pages each).
const std::vector<const FormDef*>& daneSzkolyDefs();

// Size of the printed page in page units.
constexpr int kPageWidth = 885;
constexpr int kPageHeight = 1314;

}  // namespace forms
