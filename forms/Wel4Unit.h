// Certificate form 4: the certificate of completion of a course of vocational skills.
#pragma once

#include "forms/WelMember.h"

class TFWel4 : public forms::TFWelMember {
    Q_OBJECT
public:
    explicit TFWel4(QWidget* parent = nullptr);
};

extern TFWel4* FWel4;
