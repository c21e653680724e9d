// Certificate form 9: the completion of a course in occupational health and
// safety. Name, birth date and birth place come from the learner; the rest
// can be filled from the school-data template ("Wczytaj dane z szablonu").
#pragma once

#include "forms/WelMember.h"

class TFWel9 : public forms::TFWelMember {
    Q_OBJECT
public:
    explicit TFWel9(QWidget* parent = nullptr);
};

extern TFWel9* FWel9;
