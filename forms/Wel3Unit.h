// Certificate form 3: a one-page certificate of a vocational qualification course.
#pragma once

#include "forms/WelBase.h"

class TFWel3 : public forms::TFWelBase {
    Q_OBJECT
public:
    explicit TFWel3(QWidget* parent = nullptr);
    const std::vector<forms::TemplateCopy>& templateCopies() const override;
    // Name, birth date, birth place and PESEL, as forms 4 to 7 copy them.
    const std::vector<forms::LearnerCopy>& learnerCopies() const override { return forms::kLearnerCopiesWithPesel; }
};

extern TFWel3* FWel3;
