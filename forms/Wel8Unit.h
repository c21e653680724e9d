// Certificate form 8: a person with a given workplace took part in a form of
// training. Only the name comes from the learner; the rest can be filled from
// the school-data template ("Wczytaj dane z szablonu").
#pragma once

#include "forms/WelMember.h"

class TFWel8 : public forms::TFWelMember {
    Q_OBJECT
public:
    explicit TFWel8(QWidget* parent = nullptr);
};

extern TFWel8* FWel8;
