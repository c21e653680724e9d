#include "forms/WelBase.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "forms/DaneSzkoly.h"
#include "forms/DaneUczniaUnit.h"
#include "forms/FormServices.h"
#include "platform/core/Dialogs.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

namespace forms {

TFWelBase::TFWelBase(const FormDef& def, bool templateButton, QWidget* parent)
    : TableForm(parent), def_(def), rowId_(def.rowId) {
    setWindowTitle(QString::fromUtf8(def.caption));

    Panel1 = new QWidget;
    Panel1->setFixedHeight(41);
    registerComponent(Panel1, QStringLiteral("Panel1"));
    OKButton = new QPushButton(QStringLiteral("OK"), Panel1);
    registerComponent(OKButton, QStringLiteral("OKButton"));
    OKButton->setGeometry(520, 8, 75, 25);
    CancelButton = new QPushButton(QStringLiteral("Anuluj"), Panel1);
    registerComponent(CancelButton, QStringLiteral("CancelButton"));
    CancelButton->setGeometry(624, 8, 75, 25);
    OKButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    if (templateButton) {
        WczytajSzablonDanychSzkolyButton = new QPushButton(QString::fromUtf8("Załaduj szablon danych szkoły"), Panel1);
        registerComponent(WczytajSzablonDanychSzkolyButton, QStringLiteral("WczytajSzablonDanychSzkolyButton"));
        WczytajSzablonDanychSzkolyButton->setGeometry(29, 6, 185, 29);
        WczytajSzablonDanychSzkolyButton->setAutoDefault(false);
        connect(WczytajSzablonDanychSzkolyButton, &QPushButton::clicked, this,
                [this] { WczytajSzablonDanychSzkolyButtonClick(); });
    }
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    PageControl1 = new QTabWidget;
    registerComponent(PageControl1, QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    registerComponent(TabSheet1, QStringLiteral("TabSheet1"));
    ScrollBox1 = buildPage(def, 1, QStringLiteral("ScrollBox1"), QStringLiteral("ImageSide1"), &ImageSide1);
    auto* l1 = new QVBoxLayout(TabSheet1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(ScrollBox1);
    PageControl1->addTab(TabSheet1, QStringLiteral("Strona 1"));
    if (def.pageCount > 1) {
        TabSheet2 = new QWidget;
        registerComponent(TabSheet2, QStringLiteral("TabSheet2"));
        ScrollBox2 = buildPage(def, 2, QStringLiteral("ScrollBox2"), QStringLiteral("Image1"), &Image1);
        auto* l2 = new QVBoxLayout(TabSheet2);
        l2->setContentsMargins(0, 0, 0, 0);
        l2->addWidget(ScrollBox2);
        PageControl1->addTab(TabSheet2, QStringLiteral("Strona 2"));
    }
    for (QScrollArea* s : {ScrollBox1, ScrollBox2})
        if (s) {
            s->viewport()->installEventFilter(this);
            // Always there, so the window can be as wide as the page and its bar.
            s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Panel1);
    resize(def.clientWidth, 732);
}

const std::vector<LearnerCopy> kLearnerCopiesWithPesel{
    {"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "Imie_DATA_EDIT", " ", "Nazwisko_DATA_EDIT"},
    {"ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", "UrodzonyDnia_DATA_EDIT", " ", "UrodzonyRok_DATA_COMBOBOX"},
    {"ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT", "UrodzonyMiasto_DATA_COMBOBOX", ", ", "UrodzonyWoj_DATA_COMBOBOX"},
    {"ZMIENNA_PESEL_STR1_DATA_EDIT", "NumerPesel_DATA_EDIT", nullptr, nullptr},
};

const std::vector<TemplateCopy>& TFWelBase::templateCopies() const {
    static const std::vector<TemplateCopy> none;
    return none;
}

const std::vector<LearnerCopy>& TFWelBase::learnerCopies() const {
    static const std::vector<LearnerCopy> none;
    return none;
}

void TFWelBase::vFunCopyLearnerData() {
    for (const LearnerCopy& c : learnerCopies()) {
        if (c.sep)
            set(c.to, joinAnsi(learnerText(c.first), c.sep, learnerText(c.second)));
        else
            set(c.to, learnerText(c.first));
    }
}

namespace {
const auto kClearedParts = {"_STR1_DATA_EDIT", "_STR2_DATA_EDIT", "_STR1_DATA_COMBOBOX", "_STR2_DATA_COMBOBOX",
                            "_STR1_DATA_MEMO", "_STR2_DATA_MEMO"};
}

void TFWelBase::vFunClearForm() {
    // Emptied, the form holds nothing of a load that has not run yet.
    vFunDropPutOffLoad();
    clearMatching(kClearedParts);
}

bool TFWelBase::bFunFormToList(RecordList<structDataRow>* rows) {
    collectRows(rowId_, rows);
    return true;
}

void TFWelBase::vFunListToForm(RecordList<structDataRow>* rows) {
    vFunDropPutOffLoad();
    listToForm(rows);
}

void TFWelBase::listToForm(const RecordList<structDataRow>* rows) {
    // Cleared and filled in one pass: a control the rows fill is not emptied first.
    clearAndLoadRows(kClearedParts, rowId_, rows);
    vFunCopyLearnerData();
    vFunFixUps();
}

void TFWelBase::vFunListToFormLater(std::shared_ptr<const RecordList<structDataRow>> rows,
                                    QHash<QString, QString> learner) {
    vFunPutOffLoad([this, rows = std::move(rows), learner = std::move(learner)] {
        struct Source {
            const QHash<QString, QString>*& slot;
            ~Source() { slot = nullptr; }
        } source{learnerTexts_};
        learnerTexts_ = &learner;
        listToForm(rows.get());
    });
}

void TFWelBase::FormShow() {
    // As wide as the widest page with its frames and scroll bar: no empty strip
    // beside the page picture, no page cut at the right; the buttons always fit,
    // and where they need more room the pages go on in the paper's colour.
    int w = width(), page = 0, shown = 0;
    for (QScrollArea* s : {ScrollBox1, ScrollBox2}) {
        if (!s || !s->widget()) continue;
        page = std::max(page, s->widget()->width());
        if (s->isVisible()) shown = s->viewport()->width();  // the page on the current tab
    }
    if (page > 0 && shown > 0) {
        const int frames = width() - shown;
        w = std::max(page + frames, Panel1->childrenRect().right() + 9);
        for (QScrollArea* s : {ScrollBox1, ScrollBox2})
            if (s && s->widget() && s->widget()->width() < w - frames) s->widget()->setFixedWidth(w - frames);
    }
    fitToScreen(w);
}

void TFWelBase::fitToScreen(int w) {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // A panel's room is not the window's: the buttons strip at the bottom stays in reach.
    const QRect area = screen->availableGeometry();
    // The frame as last known (none before the window manager has framed the window).
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    resize(w, area.height() - 50 - frame.top() - frame.bottom());
    QRect whole(outer.topLeft(), size().grownBy(frame));
    whole.moveRight(std::min(whole.right(), area.right()));
    whole.moveLeft(std::max(whole.left(), area.left()));
    whole.moveBottom(std::min(whole.bottom(), area.bottom()));
    whole.moveTop(std::max(whole.top(), area.top()));
    if (whole.topLeft() != outer.topLeft()) move(whole.topLeft());
}

void TFWelBase::FormMouseWheel(int wheelDelta) {
    for (QScrollArea* s : {ScrollBox1, ScrollBox2})
        if (s) s->verticalScrollBar()->setValue(s->verticalScrollBar()->value() - wheelDelta);
}

void TFWelBase::OKButtonClick() {
    // The learner's table is named after the number: refuse one that holds
    // anything but Latin letters and digits (a number loaded from a file).
    if (FDaneUcznia && !FDaneUcznia->bFunCheckPeselText()) return;
    if (saveStudentData && saveStudentData()) accept();
}

void TFWelBase::CancelButtonClick() { reject(); }

void TFWelBase::WczytajSzablonDanychSzkolyButtonClick() {
    if (!FDaneSzkoly && makeSchoolForm) makeSchoolForm();
    TFDaneSzkoly* t = FDaneSzkoly;
    if (!t) return;
    t->vFunClearForm();
    int stored = t->iFunLoadTemplate();
    if (stored < 0) return;  // the read failure has been shown
    // Without a saved template the copy would only empty the covered fields.
    if (stored == 0) {
        platform::showWarning(textcodec::utf8ToWide("Szablon danych szkoły nie został jeszcze utworzony.\n"
                                                    "Dane świadectwa nie zostały zmienione."),
                              textcodec::utf8ToWide("Szablon"));
        return;
    }
    for (const TemplateCopy& c : templateCopies()) set(c.to, t->text(QString::fromLatin1(c.from)));
}

QString TFWelBase::learnerText(const char* name) const {
    if (learnerTexts_) return learnerTexts_->value(QString::fromLatin1(name).toLower());
    return FDaneUcznia ? FDaneUcznia->text(QString::fromLatin1(name)) : QString();
}

QString TFWelBase::joinAnsi(const QString& a, const char* sep, const QString& b) {
    classFunction& f = lib();
    std::string joined = f.strFunWideToAnsi(a.toStdWString()) + sep + f.strFunWideToAnsi(b.toStdWString());
    return QString::fromStdWString(f.wstrFunAnsiToWide(joined));
}

void TFWelBase::showEvent(QShowEvent* e) {
    frameUnfitted_ = true;
    FormShow();
    TableForm::showEvent(e);
}

void TFWelBase::hideEvent(QHideEvent* e) {
    frameUnfitted_ = false;
    TableForm::hideEvent(e);
}

void TFWelBase::moveEvent(QMoveEvent* e) {
    TableForm::moveEvent(e);
    // The window manager's frame is known only once it has framed the shown
    // window, which moves it: fitted again then, with the frame counted.
    if (frameUnfitted_ && frameGeometry() != geometry()) {
        frameUnfitted_ = false;
        fitToScreen(width());
    }
}

void TFWelBase::resizeEvent(QResizeEvent* e) {
    TableForm::resizeEvent(e);
    // A shown window given a size taller than the free area (as the window
    // manager may, while it frames it) would put the buttons out of reach.
    QScreen* screen = this->screen();
    if (isVisible() && screen && frameGeometry().height() > screen->availableGeometry().height() - 50)
        fitToScreen(width());
}

bool TFWelBase::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Wheel) {
        // Both pages move together, whichever tab is shown.
        FormMouseWheel(static_cast<QWheelEvent*>(e)->angleDelta().y());
        return true;
    }
    return TableForm::eventFilter(watched, e);
}

}  // namespace forms
