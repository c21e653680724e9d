// Tables of certificate forms 4 to 9 (see FormTable.h). Plain data, no Qt, so
// the blank and calibration generator compiles them too.
#pragma once

#include "forms/FormTable.h"

namespace forms {

const FormDef& wel4Def();
const FormDef& wel5Def();
const FormDef& wel6Def();
const FormDef& wel7Def();
const FormDef& wel8Def();
const FormDef& wel9Def();

}  // namespace forms
