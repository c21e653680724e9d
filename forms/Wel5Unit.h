// Certificate form 5: the certificate of completion of a general-competence course.
#pragma once

#include "forms/WelMember.h"

class TFWel5 : public forms::TFWelMember {
    Q_OBJECT
public:
    explicit TFWel5(QWidget* parent = nullptr);
};

extern TFWel5* FWel5;
