// Certificate form 7: the two-page certificate of theoretical further training of juvenile
// workers, with the subject table and its grade boxes on page 2.
#pragma once

#include "forms/WelMember.h"

class TFWel7 : public forms::TFWelMember {
    Q_OBJECT
public:
    explicit TFWel7(QWidget* parent = nullptr);
};

extern TFWel7* FWel7;
