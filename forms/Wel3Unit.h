// Certificate form 3: a one-page certificate of a vocational qualification course.
#pragma once

#include "forms/WelBase.h"

class TFWel3 : public forms::TFWelBase {
    Q_OBJECT
public:
    explicit TFWel3(QWidget* parent = nullptr);
    const std::vector<forms::TemplateCopy>& templateCopies() const override;

protected:
    void vFunCopyLearnerData() override;  // name, birth date, birth place, PESEL
};

extern TFWel3* FWel3;
