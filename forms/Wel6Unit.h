// Certificate form 6: the certificate of completion of a course; its rows go under form 1's
// row id "WELMINENIE 1", and the two forms' control names keep them apart.
#pragma once

#include "forms/WelMember.h"

class TFWel6 : public forms::TFWelMember {
    Q_OBJECT
public:
    explicit TFWel6(QWidget* parent = nullptr);
};

extern TFWel6* FWel6;
