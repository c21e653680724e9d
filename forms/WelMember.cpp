#include "forms/WelMember.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

namespace forms {

TFWelMember::TFWelMember(const FormDef& def, ButtonPlaces buttons, const std::vector<LearnerCopy>& learnerCopies,
                         const std::vector<TemplateCopy>& templateCopies, QWidget* parent)
    : TFWelBase(def, false, parent), learnerCopies_(learnerCopies), templateCopies_(templateCopies) {
    OKButton->setGeometry(buttons.okLeft, buttons.okTop, 89, 25);
    CancelButton->setGeometry(buttons.cancelLeft, buttons.cancelTop, 91, 25);
    // A grade typed by hand is the box's text only; the six items stay as they are.
    for (QComboBox* c : findChildren<QComboBox*>()) c->setInsertPolicy(QComboBox::NoInsert);
    setLabelFonts(def);
    // Fields and captions may reach past the right edge of the picture: the
    // page scrolls over all of them.
    for (QScrollArea* s : {ScrollBox1, ScrollBox2}) {
        if (!s || !s->widget()) continue;
        QRect used = s->widget()->childrenRect();
        s->widget()->setFixedSize(s->widget()->size().expandedTo(QSize(used.right() + 1, used.bottom() + 1)));
    }
}

void TFWelMember::setLabelFonts(const FormDef& def) {
    // The fixed texts of these blanks are set in a serif face; the table gives
    // each label's printed size, which over the picture is this many pixels.
    for (std::size_t i = 0; i < def.controlCount; ++i) {
        const ControlDef& c = def.controls[i];
        auto* label = c.kind == Kind::Label ? qobject_cast<QLabel*>(findComponent(QString::fromLatin1(c.name))) : nullptr;
        if (!label) continue;
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(std::max(6, static_cast<int>(c.fontSize * 96.0 / 72.0 * def.pictureWidth[c.page - 1] / 885.0 + 0.5)));
        f.setBold(c.bold);
        f.setItalic(c.italic);
        label->setFont(f);
        label->resize(std::max(c.w, label->sizeHint().width()), c.h);
    }
}

QToolButton* TFWelMember::addTemplateSpeedButton() {
    auto* b = new QToolButton(Panel1);
    b->setText(QStringLiteral("Wczytaj dane z szablonu"));
    b->setGeometry(32, 6, 161, 27);
    b->setFocusPolicy(Qt::NoFocus);
    registerComponent(b, QStringLiteral("SpeedButton1"));
    return b;
}

void TFWelMember::setTabOrder(const std::vector<const char*>& names) {
    QWidget* previous = nullptr;
    for (const char* name : names) {
        QWidget* w = findComponent(QString::fromLatin1(name));
        if (previous && w) QWidget::setTabOrder(previous, w);
        if (w) previous = w;
    }
}

}  // namespace forms
