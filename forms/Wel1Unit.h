// Certificate form 1: a two-page certificate of a completed form of continuing
// education; page 2 lists up to 25 classes with their hours.
#pragma once

#include "forms/WelBase.h"

class TFWel1 : public forms::TFWelBase {
    Q_OBJECT
public:
    explicit TFWel1(QWidget* parent = nullptr);

    // Sample texts in every field but the legal lines, for the calibration
    // editor's preview; nothing is cleared first or restored afterwards.
    void vFunFillSampleData();

    const std::vector<forms::TemplateCopy>& templateCopies() const override;
    const std::vector<forms::LearnerCopy>& learnerCopies() const override;  // name and birth data

protected:
    void vFunCopyLearnerData() override;  // the copies, then the sex endings
    void vFunFixUps() override;           // the legal lines, each only when empty
};

extern TFWel1* FWel1;
