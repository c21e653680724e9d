/*
 * Form 6's widget: its table, PESEL learner copies, no template copies.
 */
#include "forms/Wel6Unit.h"

#include "forms/Wel49Tables.h"

TFWel6* FWel6 = nullptr;

TFWel6::TFWel6(QWidget* parent)
    : TFWelMember(forms::wel6Def(), {608, 6, 712, 6}, forms::kLearnerCopiesWithPesel, {}, parent) {}
