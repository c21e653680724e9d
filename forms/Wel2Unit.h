// Certificate form 2: a two-page certificate of a completed course; page 2 is
// the subjects table with theoretical and practical hours (memos).
#pragma once

#include "forms/WelBase.h"

class TFWel2 : public forms::TFWelBase {
    Q_OBJECT
public:
    explicit TFWel2(QWidget* parent = nullptr);
    const std::vector<forms::TemplateCopy>& templateCopies() const override;
    const std::vector<forms::LearnerCopy>& learnerCopies() const override;  // name, birth day, town, province

protected:
    void vFunCopyLearnerData() override;  // the copies, then the year by the two-digit rule
    void vFunFixUps() override;           // empty additional entries become one space
};

extern TFWel2* FWel2;
