// Certificate forms 4 to 9: family members described by data. Each gives its
// table, the places of its OK and Cancel buttons, the learner copies its
// loader makes and, on forms 8 and 9, the template copies of its button.
#pragma once

#include <vector>

#include "forms/WelBase.h"

class QToolButton;

namespace forms {

struct ButtonPlaces {
    int okLeft, okTop, cancelLeft, cancelTop;
};

class TFWelMember : public TFWelBase {
    Q_OBJECT
public:
    TFWelMember(const FormDef& def, ButtonPlaces buttons, const std::vector<LearnerCopy>& learnerCopies,
                const std::vector<TemplateCopy>& templateCopies = {}, QWidget* parent = nullptr);

    const std::vector<TemplateCopy>& templateCopies() const override { return templateCopies_; }
    const std::vector<LearnerCopy>& learnerCopies() const override { return learnerCopies_; }

    // Forms 8 and 9: the button "Wczytaj dane z szablonu" runs the family's
    // template copy with this form's list; null on forms without a list.
    void SpeedButton1Click() { WczytajSzablonDanychSzkolyButtonClick(); }
    QToolButton* SpeedButton1 = nullptr;

protected:
    // The Tab key visits these data controls in this order.
    void setTabOrder(const std::vector<const char*>& names);

private:
    void setLabelFonts(const FormDef& def);

    std::vector<LearnerCopy> learnerCopies_;
    std::vector<TemplateCopy> templateCopies_;
};

}  // namespace forms
