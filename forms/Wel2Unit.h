// Certificate form 2: a two-page certificate of a completed course; page 2 is
// the subjects table with theoretical and practical hours (memos).
#pragma once

#include "forms/WelBase.h"

class TFWel2 : public forms::TFWelBase {
    Q_OBJECT
public:
    explicit TFWel2(QWidget* parent = nullptr);
    const std::vector<forms::TemplateCopy>& templateCopies() const override;

protected:
    void vFunCopyLearnerData() override;  // name, birth day, year (two-digit rule), town, province
    void vFunFixUps() override;           // empty additional entries become one space
};

extern TFWel2* FWel2;
