/*
 * Form 4's widget: its table, PESEL learner copies, no template copies.
 */
#include "forms/Wel4Unit.h"

#include "forms/Wel49Tables.h"

TFWel4* FWel4 = nullptr;

TFWel4::TFWel4(QWidget* parent)
    : TFWelMember(forms::wel4Def(), {520, 8, 624, 8}, forms::kLearnerCopiesWithPesel, {}, parent) {}
