#include "forms/Wel7Unit.h"

#include "forms/Wel49Tables.h"

TFWel7* FWel7 = nullptr;

TFWel7::TFWel7(QWidget* parent)
    : TFWelMember(forms::wel7Def(), {572, 6, 676, 6}, forms::kLearnerCopiesWithPesel, {}, parent) {}
