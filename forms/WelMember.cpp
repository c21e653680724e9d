#include "forms/WelMember.h"

#include <QComboBox>
#include <QFontMetrics>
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
    if (!templateCopies_.empty()) {
        SpeedButton1 = new QToolButton(Panel1);
        SpeedButton1->setText(QStringLiteral("Wczytaj dane z szablonu"));
        SpeedButton1->setGeometry(32, 6, 161, 27);
        SpeedButton1->setFocusPolicy(Qt::NoFocus);
        registerComponent(SpeedButton1, QStringLiteral("SpeedButton1"));
        connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    }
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
        // On screen a caption stays inside the paper's border (12 pixels from
        // the picture's edge); the printed text keeps its size.
        const int limit = def.pictureWidth[c.page - 1] - 12 - c.x;
        const int designed = f.pixelSize();
        while (limit > 0 && f.pixelSize() * 4 > designed * 3 &&
               QFontMetrics(f).horizontalAdvance(QString::fromUtf8(c.text)) > limit)
            f.setPixelSize(f.pixelSize() - 1);
        label->setFont(f);
        label->resize(std::max(c.w, label->sizeHint().width()), c.h);
    }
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
