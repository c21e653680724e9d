/*
 * Form 5's widget: table from wel5Def, PESEL learner copies, no template copies.
 */
#include "forms/Wel5Unit.h"

#include "forms/Wel49Tables.h"

TFWel5* FWel5 = nullptr;

TFWel5::TFWel5(QWidget* parent)
    : TFWelMember(forms::wel5Def(), {625, 6, 720, 6}, forms::kLearnerCopiesWithPesel, {}, parent) {}
