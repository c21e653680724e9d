/*
 * The print dialog: it lists the print queues, offers duplex only where the chosen printer has it,
 * loads named margin sets from the settings file into eight read-only edits, lets sixteen buttons
 * nudge those edits by 1 mm, and prints the one or two page pictures held by classFunction into
 * rectangles computed from them. Each non-spontaneous showing runs FormShow, which fills the
 * printer list, then refreshes the duplex controls and reloads the margin sets. Printing runs
 * DrukujButtonClick, bFunPrintPages, bFunQueueReady, then bFunPrintJob once per job, converting
 * millimetre edits to device pixels through rectFunPage and iFunMmToDevice. State is shared
 * through the global FDrukuj, the program-wide printer and current printer name kept by render,
 * and listMarginData; every printing failure is reported through bFunPrinterError.
 */
#include "render/Drukowanie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>

#include "app/GlownaUnit.h"
#include "platform/core/Dialogs.h"
#include "render/PagePaint.h"
#include "render/PrintSystem.h"
#include "storage/TextCodec.h"

// The global dialog pointer; the destructor clears it only while it still points at that dialog.
TFDrukuj* FDrukuj = nullptr;

namespace {
// Q builds UI text from UTF-8 literals, W makes wide text for the platform dialogs, and A makes
// text in the same encoding as classFunction's strings, for messages built in streams; lib needs
// FGlowna to be set.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }
std::string A(const char* utf8) { return textcodec::ansi(utf8); }
classFunction& lib() { return FGlowna->objFunction; }

// The edit text as the program writes it: a plain signed decimal.
int editValue(const QLineEdit* e, bool* ok) { return e->text().toInt(ok); }
}  // namespace

// The edits start at "0" and are read-only and disabled, so their text changes only through a
// loaded margin set or the nudge buttons.
QLineEdit* TFDrukuj::makeEdit(QWidget* parent, const char* name, int x, int y) {
    auto* e = new QLineEdit(Q("0"), parent);
    e->setObjectName(name);
    e->setGeometry(x, y, 44, 21);
    e->setAlignment(Qt::AlignCenter);
    e->setReadOnly(true);
    e->setEnabled(false);
    return e;
}

// Every control sits at a fixed position in the 630 x 282 dialog; the compact font set below is
// what lets the texts fit those boxes.
TFDrukuj::TFDrukuj(QWidget* parent) : QDialog(parent) {
    setObjectName("FDrukuj");
    setWindowTitle(Q("Drukowanie"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(630, 282);
    // The form's compact font: every control of the fixed layout fits at it.
    QFont compact = font();
    compact.setPixelSize(11);
    setFont(compact);

    // Only the position is given, so adjustSize sizes each label to its text; labels made inside a
    // group box pass it as parent.
    auto label = [this](const char* name, const char* text, int x, int y, QWidget* parent = nullptr) {
        auto* l = new QLabel(Q(text), parent ? parent : this);
        l->setObjectName(name);
        l->move(x, y);
        l->adjustSize();
        return l;
    };
    auto combo = [this](const char* name, int x, int y, int w) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setGeometry(x, y, w, 23);
        return c;
    };
    // SP_CustomBase serves as "no icon"; autoDefault is off so the Enter key presses none of the
    // buttons, printing included.
    auto button = [this](const char* name, const char* text, QStyle::StandardPixmap icon, int x, int y, int w) {
        auto* b = new QPushButton(Q(text), this);
        b->setObjectName(name);
        if (icon != QStyle::SP_CustomBase) b->setIcon(style()->standardIcon(icon));
        b->setGeometry(x, y, w, 27);
        b->setAutoDefault(false);
        return b;
    };

    Label1 = label("Label1", "Nazwa drukarki:", 8, 8);
    DrukarkiComboBox = combo("DrukarkiComboBox", 8, 25, 224);
    NoPrinterLabel = label("NoPrinterLabel", "Nie zainstalowano żadnej drukarki.", 8, 50);
    NoPrinterLabel->setStyleSheet("color: #b00000;");
    NoPrinterLabel->hide();
    Label7 = label("Label7", "Tryb druku ( duplex )", 8, 66);
    DuplexComboBox = combo("DuplexComboBox", 8, 83, 130);
    DuplexComboBox->addItems({Q("Wyłączony"), Q("Duplex pionowo"), Q("Duplex poziomo")});
    // With no row chosen the index is -1, which bFunPrintJob treats as one-sided (it is neither 1
    // nor 2) and bFunPrintPages as no duplex (it is not above 0).
    DuplexComboBox->setCurrentIndex(-1);
    cbRotateSecondPage = new QCheckBox(Q("obróć drugą stronę o 180 stopni"), this);
    cbRotateSecondPage->setObjectName("cbRotateSecondPage");
    cbRotateSecondPage->setGeometry(8, 110, 224, 20);
    Label3 = label("Label3", "Ustawienia wydruku", 8, 136);
    MarginesyComboBox = combo("MarginesyComboBox", 8, 153, 224);
    SaveNewButton = button("SaveNewButton", "Zapisz jako nowe ustawienia", QStyle::SP_DialogSaveButton, 8, 180, 224);
    DeleteButton = button("DeleteButton", "Usuń ustawienia", QStyle::SP_TrashIcon, 8, 210, 224);
    ResetButton = button("ResetButton", "Przywróć oryginalne ustawienia", QStyle::SP_CustomBase, 8, 240, 224);

    // Position groups: top edit above, left and right at the sides, bottom
    // below, the four arrows in a cross between them.
    auto arrow = [this](int n, QWidget* parent, Qt::ArrowType type, int x, int y) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString("SpeedButton%1").arg(n));
        b->setArrowType(type);
        b->setGeometry(x, y, 20, 20);
        SpeedButton[n] = b;
    };
    auto sign = [this](int n, QWidget* parent, const char* text, int x, int y) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString("SpeedButton%1").arg(n));
        b->setText(Q(text));
        b->setGeometry(x, y, 22, 20);
        SpeedButton[n] = b;
    };
    // Buttons are numbered 1 to 16 to match the rows of the table in SpeedButtonClick, so slot 0
    // holds no button.
    SpeedButton[0] = nullptr;
    // Builds one page's group: four edits, then four arrows numbered first to first + 3 as up,
    // left, down, right; page 1 gets 1 to 4 and page 2 gets 5 to 8.
    auto position = [&](QGroupBox*& box, const char* name, const char* title, int x, int first, int page) {
        box = new QGroupBox(Q(title), this);
        box->setObjectName(name);
        box->setGeometry(x, 4, 188, 150);
        const char* names1[] = {"Strona1GornyEdit", "Strona1LewyEdit", "Strona1PrawyEdit", "Strona1DolnyEdit"};
        const char* names2[] = {"Strona2GornyEdit", "Strona2LewyEdit", "Strona2PrawyEdit", "Strona2DolnyEdit"};
        const char** names = page == 1 ? names1 : names2;
        QLineEdit* top = makeEdit(box, names[0], 72, 22);
        QLineEdit* left = makeEdit(box, names[1], 14, 70);
        QLineEdit* right = makeEdit(box, names[2], 130, 70);
        QLineEdit* bottom = makeEdit(box, names[3], 72, 118);
        if (page == 1) {
            Strona1GornyEdit = top, Strona1LewyEdit = left, Strona1PrawyEdit = right, Strona1DolnyEdit = bottom;
        } else {
            Strona2GornyEdit = top, Strona2LewyEdit = left, Strona2PrawyEdit = right, Strona2DolnyEdit = bottom;
        }
        arrow(first, box, Qt::UpArrow, 84, 47);
        arrow(first + 1, box, Qt::LeftArrow, 62, 70);
        arrow(first + 2, box, Qt::DownArrow, 84, 93);
        arrow(first + 3, box, Qt::RightArrow, 106, 70);
    };
    position(GroupBox1, "GroupBox1", " Pozycjonowanie wydruku str 1 ", 240, 1, 1);
    position(GroupBox3, "GroupBox3", " Pozycjonowanie wydruku str 2 ", 434, 5, 2);

    // The sign buttons are numbered explicitly so each one lands on its row of the nudge table:
    // page 1 uses 9 to 12 and page 2 uses 13 to 16, where 16 is page 2's taller "+" and 15 its
    // shorter "-".
    auto size = [&](QGroupBox*& box, const char* name, const char* title, int x, int widerPlus, int widerMinus,
                    int tallerPlus, int tallerMinus) {
        box = new QGroupBox(Q(title), this);
        box->setObjectName(name);
        box->setGeometry(x, 158, 188, 80);
        QFont small = box->font();  // the long title fits the group at a point less
        small.setPixelSize(10);
        box->setFont(small);
        label("", "Szerokość", 10, 26, box);
        label("", "Wysokość", 10, 52, box);
        sign(widerPlus, box, "+", 124, 24);
        sign(widerMinus, box, "-", 150, 24);
        sign(tallerPlus, box, "+", 124, 50);
        sign(tallerMinus, box, "-", 150, 50);
    };
    size(GroupBox2, "GroupBox2", " Szerokość / wysokość wydruku str 1", 240, 9, 10, 11, 12);
    size(GroupBox4, "GroupBox4", " Szerokość / wysokość wydruku str 2", 434, 13, 14, 16, 15);

    PomocButton = button("PomocButton", "Pomoc", QStyle::SP_DialogHelpButton, 240, 247, 90);
    BitBtn1 = button("BitBtn1", "Ustawienia", QStyle::SP_FileDialogDetailedView, 336, 247, 94);
    DrukujButton = button("DrukujButton", "Drukuj", QStyle::SP_DialogApplyButton, 434, 247, 91);
    AnulujButton = button("AnulujButton", "Anuluj", QStyle::SP_DialogCancelButton, 531, 247, 91);

    // activated fires only on the user's choice, so a list filled or set by code does not rerun
    // these handlers.
    connect(DrukarkiComboBox, QOverload<int>::of(&QComboBox::activated), this, [this] { DrukarkiComboBoxChange(); });
    connect(MarginesyComboBox, QOverload<int>::of(&QComboBox::activated), this, [this] { MarginesyComboBoxChange(); });
    // n is captured by value, so button n always calls SpeedButtonClick with its own number.
    for (int n = 1; n <= 16; ++n)
        connect(SpeedButton[n], &QToolButton::clicked, this, [this, n] { SpeedButtonClick(n); });
    connect(SaveNewButton, &QPushButton::clicked, this, [this] { SaveNewButtonClick(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    connect(ResetButton, &QPushButton::clicked, this, [this] { ResetButtonClick(); });
    connect(PomocButton, &QPushButton::clicked, this, [this] { PomocButtonClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(DrukujButton, &QPushButton::clicked, this, [this] { DrukujButtonClick(); });
    connect(AnulujButton, &QPushButton::clicked, this, [this] { AnulujButtonClick(); });
}

// Only the dialog that FDrukuj still refers to clears it, so a newer dialog stored there is not
// lost.
TFDrukuj::~TFDrukuj() {
    if (FDrukuj == this) FDrukuj = nullptr;
}

// --- printer and duplex ---------------------------------------------------------------------

void TFDrukuj::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised dialog is no new showing: the nudged edits stay.
    if (!event->spontaneous()) FormShow();
}

// The list is rebuilt with its signals blocked; when no queues exist the index stays -1 and the
// stored printer name is left as it was.
void TFDrukuj::FormShow() {
    const QStringList names = render::printSystem().printerNames();
    {
        const QSignalBlocker quiet(DrukarkiComboBox);
        DrukarkiComboBox->clear();
        DrukarkiComboBox->addItems(names);
        int index = names.indexOf(render::currentPrinterName());
        // Without a default printer the first one listed is the one printed on.
        if (index < 0 && !names.isEmpty()) {
            index = 0;
            render::setCurrentPrinterName(names.first());
        }
        DrukarkiComboBox->setCurrentIndex(index);
    }
    // With no printer the list and the print button are disabled and the red label explains why.
    bool none = names.isEmpty();
    NoPrinterLabel->setVisible(none);
    DrukarkiComboBox->setEnabled(!none);
    DrukujButton->setEnabled(!none);
    // The printer is settled before the duplex controls are read from its capabilities; the margin
    // sets load last and overwrite any nudged values in the edits.
    vFunUstawDrukarke();
    vFunLoadMarginSetsList();
}

// An index of -1 (empty list) keeps the stored name, but the duplex controls are refreshed in
// either case.
void TFDrukuj::DrukarkiComboBoxChange() {
    int index = DrukarkiComboBox->currentIndex();
    if (index >= 0) render::setCurrentPrinterName(DrukarkiComboBox->itemText(index));
    vFunUstawDrukarke();
}

// No printer, or one without duplex, forces the list to its first row and disables it with the
// rotate box; otherwise both are enabled and the list keeps whatever row it had, -1 included.
void TFDrukuj::vFunUstawDrukarke() {
    QString printer = render::currentPrinterName();
    render::DuplexCaps caps =
        printer.isEmpty() ? render::DuplexCaps::None : render::printSystem().duplexCaps(printer);
    if (caps == render::DuplexCaps::None) {
        DuplexComboBox->setCurrentIndex(0);
        DuplexComboBox->setEnabled(false);
        cbRotateSecondPage->setEnabled(false);
    } else {
        DuplexComboBox->setEnabled(true);
        cbRotateSecondPage->setEnabled(true);
    }
}

// Points the program's printer at the current queue before the set-up dialog opens; a cancelled
// dialog changes nothing.
void TFDrukuj::BitBtn1Click() {
    QPrinter& printer = render::programPrinter();
    render::printSystem().targetJob(printer, render::currentPrinterName());
    QString chosen;
    int mode = QPrinter::DuplexNone;
    if (!render::printSystem().setupDialog(printer, this, &chosen, &mode)) return;
    if (!chosen.isEmpty()) render::setCurrentPrinterName(chosen);
    // The duplex list chooses the job's mode: the set-up dialog's one-sided
    // default says nothing of the printer, its capability does.
    vFunUstawDrukarke();
    const QSignalBlocker quiet(DrukarkiComboBox);
    // findText gives -1 for a queue missing from the list, which leaves the list showing no
    // printer.
    DrukarkiComboBox->setCurrentIndex(DrukarkiComboBox->findText(render::currentPrinterName()));
}

// --- margin sets and nudges ----------------------------------------------------------------

void TFDrukuj::vFunLoadMarginSetsList() {
    // The old list is cleared before reading; when reading fails the error is shown and the combo
    // box is left untouched.
    classFunction& f = lib();
    std::string path = f.strFunGetSettingsFilePath(false);
    vFunClearList(&listMarginData);
    if (!f.bFunMarginReadData(path, &listMarginData)) {
        std::ostringstream msg;
        msg << A("Błąd podczas próby uzyskania listy ustawień.\n\n") << f.ossError.str();
        platform::showError(f.wstrFunStreamToWide(msg));
        return;
    }
    {
        const QSignalBlocker quiet(MarginesyComboBox);
        MarginesyComboBox->clear();
        // Names are shown converted to wide text; MarginesyComboBoxChange converts the shown text
        // back to compare it with them.
        for (const auto& m : listMarginData)
            MarginesyComboBox->addItem(QString::fromStdWString(f.wstrFunAnsiToWide(m->name)));
        if (MarginesyComboBox->count() > 0) MarginesyComboBox->setCurrentIndex(0);
    }
    // Runs outside the blocker so the edits take the first set's values; with no sets the edits
    // keep what they had.
    if (MarginesyComboBox->count() > 0) MarginesyComboBoxChange();
}

// The edits and values arrays pair by position: X1 is the left edge, Y1 the top, X2 the right, Y2
// the bottom; a name with no set leaves the edits as they are.
void TFDrukuj::MarginesyComboBoxChange() {
    std::string name = lib().strFunWideToAnsi(MarginesyComboBox->currentText().toStdWString());
    QLineEdit* edits[] = {Strona1LewyEdit, Strona1GornyEdit, Strona1PrawyEdit, Strona1DolnyEdit,
                          Strona2LewyEdit, Strona2GornyEdit, Strona2PrawyEdit, Strona2DolnyEdit};
    // Every set of the name is applied in turn: the last of them stays.
    for (const auto& m : listMarginData) {
        if (m->name != name) continue;
        const int values[] = {m->Page1X1, m->Page1Y1, m->Page1X2, m->Page1Y2,
                              m->Page2X1, m->Page2Y1, m->Page2X2, m->Page2Y2};
        for (int i = 0; i < 8; ++i) edits[i]->setText(QString::number(values[i]));
    }
}

// Each button moves two edges by 1 mm, in the order given by its row; the row index equals the
// button number.
void TFDrukuj::SpeedButtonClick(int n) {
    struct Step {
        QLineEdit* edit;
        int delta;
        bool stopAtOne;
    };
    struct Nudge {
        Step first, second;
    };
    const Nudge table[17] = {
        {},
        {{Strona1GornyEdit, -1, true}, {Strona1DolnyEdit, -1, false}},   // page 1 up
        {{Strona1LewyEdit, -1, true}, {Strona1PrawyEdit, -1, true}},     // page 1 left
        {{Strona1GornyEdit, +1, false}, {Strona1DolnyEdit, +1, false}},  // page 1 down
        {{Strona1LewyEdit, +1, false}, {Strona1PrawyEdit, +1, false}},   // page 1 right
        {{Strona2GornyEdit, -1, true}, {Strona2DolnyEdit, -1, false}},   // page 2 up
        {{Strona2LewyEdit, -1, true}, {Strona2PrawyEdit, -1, false}},    // page 2 left
        {{Strona2GornyEdit, +1, false}, {Strona2DolnyEdit, +1, false}},  // page 2 down
        {{Strona2LewyEdit, +1, false}, {Strona2PrawyEdit, +1, false}},   // page 2 right
        {{Strona1LewyEdit, -1, true}, {Strona1PrawyEdit, +1, false}},    // page 1 wider
        {{Strona1PrawyEdit, -1, true}, {Strona1LewyEdit, +1, false}},    // page 1 narrower
        {{Strona1GornyEdit, -1, true}, {Strona1DolnyEdit, +1, false}},   // page 1 taller
        {{Strona1GornyEdit, +1, false}, {Strona1DolnyEdit, -1, true}},   // page 1 shorter
        {{Strona2LewyEdit, -1, true}, {Strona2PrawyEdit, +1, false}},    // page 2 wider
        {{Strona2LewyEdit, +1, false}, {Strona2PrawyEdit, -1, false}},   // page 2 narrower
        {{Strona2GornyEdit, +1, false}, {Strona2DolnyEdit, -1, false}},  // page 2 shorter
        {{Strona2GornyEdit, -1, true}, {Strona2DolnyEdit, +1, false}},   // page 2 taller
    };
    if (n < 1 || n > 16) return;
    // A stop in the first step changes nothing, but a stop in the second leaves the first step
    // applied. Example for page 1 wider: left 5 and right 150 become 4 and 151; with left at 1
    // both stay.
    for (const Step& s : {table[n].first, table[n].second}) {
        bool ok = false;
        int value = editValue(s.edit, &ok);
        // A text that is not a plain integer stops the nudge at this step.
        if (!ok) return;
        // An edge at 1 mm goes no further; what was written before stays.
        if (s.stopAtOne && value == 1) return;
        // A hand-edited set may stand at the int limits: the edge stays there.
        const long long next = std::clamp<long long>(static_cast<long long>(value) + s.delta, INT_MIN, INT_MAX);
        s.edit->setText(QString::number(next));
    }
}

// The prompt starts filled in and Cancel ends here; the length is checked after conversion, and
// duplicates are found by exact comparison with the loaded sets.
void TFDrukuj::SaveNewButtonClick() {
    classFunction& f = lib();
    std::string path = f.strFunGetSettingsFilePath(false);
    std::wstring typed = L"nowa nazwa";
    if (!platform::dialogs().inputQuery(L"Nazwa", W("Proszę podać nazwę ustawień"), typed)) return;
    std::string name = f.strFunWideToAnsi(typed);
    if (name.size() > 255) {
        platform::showWarning(W("Nazwa ustawień może mieć najwyżej 255 znaków."), L"Nazwa");
        return;
    }
    for (const auto& m : listMarginData)
        if (m->name == name) {
            platform::showWarning(W("Ustawienia pod tą nazwą już istnieją"), L"Duplikat");
            return;
        }
    auto set = std::make_unique<structMarginData>();
    set->name = name;
    QLineEdit* edits[] = {Strona1LewyEdit, Strona1GornyEdit, Strona1PrawyEdit, Strona1DolnyEdit,
                          Strona2LewyEdit, Strona2GornyEdit, Strona2PrawyEdit, Strona2DolnyEdit};
    int* fields[] = {&set->Page1X1, &set->Page1Y1, &set->Page1X2, &set->Page1Y2,
                     &set->Page2X1, &set->Page2Y1, &set->Page2X2, &set->Page2Y2};
    // Any edit that does not parse ends the save with nothing written; the unique_ptr frees the
    // unsaved set.
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        *fields[i] = editValue(edits[i], &ok);
        if (!ok) return;
    }
    // After a successful write the list is reloaded, which selects the first set and puts its
    // values in the edits.
    if (!f.bFunMarginWriteNewSettings(path, set.get())) {
        std::ostringstream msg;
        msg << A("Błąd podczas próby zapisania nowych ustawień marginesów.\n\n") << f.ossError.str();
        platform::showError(f.wstrFunStreamToWide(msg));
        return;
    }
    vFunLoadMarginSetsList();
}

// Deletes the set named by the list's current text after a Yes; the list is reloaded even after a
// failure so it shows what the file now holds.
void TFDrukuj::DeleteButtonClick() {
    classFunction& f = lib();
    std::string path = f.strFunGetSettingsFilePath(false);
    std::string name = f.strFunWideToAnsi(MarginesyComboBox->currentText().toStdWString());
    std::ostringstream question;
    question << A("Czy na pewno chcesz skasować ustawienia: ") << name << " ?";
    if (platform::dialogs().message(f.wstrFunStreamToWide(question), L"Kasowanie", platform::Icon::Question,
                                    platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    if (!f.bFunMarginDeleteSettings(path, name))
        platform::showError(W("Błąd podczas próby kasowania ustawień marginesów."));
    vFunLoadMarginSetsList();
}

// After a Yes, the set file shipped in the program folder replaces the user's settings file and
// the list is reloaded from it.
void TFDrukuj::ResetButtonClick() {
    if (platform::dialogs().message(W("Czy na pewno chcesz przywrócić oryginalne ustawienia ?"), L"Przywracanie",
                                    platform::Icon::Question, platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    classFunction& f = lib();
    std::string shipped = FGlowna->strProgramDir + "/ustawienia/ustawienia.sqset";
    if (!f.bFunMarginRestoreOriginal(shipped, f.strFunGetSettingsFilePath(false))) {
        std::ostringstream msg;
        msg << A("Błąd podczas próby przywrócenia ustawień dmyślnych.\n\n") << f.ossError.str();
        platform::showError(f.wstrFunStreamToWide(msg));
        return;
    }
    vFunLoadMarginSetsList();
}

// --- printing --------------------------------------------------------------------------------

int TFDrukuj::iFunMmToDevice(int mm, int dpi, int offset) {
    double device = double(mm) * 10.0;
    device *= 1.0 / 254.0;
    device *= double(dpi);
    // Truncated toward zero; a value beyond the int range stops at its limit.
    return int(std::clamp(std::trunc(device) - offset, double(INT_MIN), double(INT_MAX)));
}

// The rectangle runs from the left/top edits to the right/bottom edits of that page;
// QString::toInt yields 0 for text that does not parse, which puts that edge at 0 mm.
QRectF TFDrukuj::rectFunPage(int page, int dpiX, int dpiY, int offsetX, int offsetY) const {
    const QLineEdit* left = page == 1 ? Strona1LewyEdit : Strona2LewyEdit;
    const QLineEdit* top = page == 1 ? Strona1GornyEdit : Strona2GornyEdit;
    const QLineEdit* right = page == 1 ? Strona1PrawyEdit : Strona2PrawyEdit;
    const QLineEdit* bottom = page == 1 ? Strona1DolnyEdit : Strona2DolnyEdit;
    bool ok = true;
    int l = iFunMmToDevice(editValue(left, &ok), dpiX, offsetX);
    int t = iFunMmToDevice(editValue(top, &ok), dpiY, offsetY);
    int r = iFunMmToDevice(editValue(right, &ok), dpiX, offsetX);
    int b = iFunMmToDevice(editValue(bottom, &ok), dpiY, offsetY);
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// A disabled duplex list counts as off (0) whatever row it shows.
int TFDrukuj::iFunDuplexIndex() const { return DuplexComboBox->isEnabled() ? DuplexComboBox->currentIndex() : 0; }

// Each element pairs a picture with the page whose margins place it, each printed on its own
// sheet; returns true only once the job is handed over.
bool TFDrukuj::bFunPrintJob(const std::vector<std::pair<const QPicture*, int>>& pages) {
    QPrinter& printer = render::programPrinter();
    // The job goes to this queue or nowhere; what it spools goes when it does.
    render::PrintJob job(printer, render::currentPrinterName());
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    const int duplex = iFunDuplexIndex();
    const QPrinter::DuplexMode mode = duplex == 1   ? QPrinter::DuplexLongSide
                                      : duplex == 2 ? QPrinter::DuplexShortSide
                                                    : QPrinter::DuplexNone;
    printer.setDuplex(mode);
    // A page range chosen in the set-up dialog would drop a page of the certificate.
    printer.setPrintRange(QPrinter::AllPages);
    // Setting the range to all pages with 0 to 0 clears any from/to numbers left by the set-up
    // dialog.
    printer.setFromTo(0, 0);
    // The rectangles are measured from the paper's edge.
    printer.setFullPage(true);
    printer.setDocName(Q("Zaświadczenie"));
    const char* const cannotStart = "Nie można rozpocząć wydruku na drukarce:\n";
    QString reason;
    // starting may refuse the job with a reason, which is shown with the printer name.
    if (!job.starting(mode, &reason)) return bFunPrinterError(cannotStart, job.queue(), reason);

    QPainter painter;
    if (!painter.begin(&printer)) return bFunPrinterError(cannotStart, job.queue());
    const int dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    // The printable area's corner relative to the paper's corner, in device pixels, is subtracted
    // from every edge.
    const int offsetX = page.left() - paper.left(), offsetY = page.top() - paper.top();
    bool first = true;
    for (const auto& p : pages) {
        // The first page needs no newPage; a failure aborts the job and ends the painter before
        // reporting.
        if (!first && !printer.newPage()) {
            printer.abort();
            painter.end();
            return bFunPrinterError("Nie można rozpocząć kolejnej strony wydruku na drukarce:\n", job.queue());
        }
        first = false;
        // A null picture leaves its sheet blank.
        if (p.first) render::vFunPaintPage(painter, *p.first, rectFunPage(p.second, dpiX, dpiY, offsetX, offsetY));
    }
    if (!painter.end()) return bFunPrinterError("Nie można zakończyć wydruku na drukarce:\n", job.queue());
    // Printed only once the print system has taken the job.
    if (!job.handOver(&reason)) return bFunPrinterError("Drukarka nie przyjęła wydruku:\n", job.queue(), reason);
    return true;
}

// Builds the message from what failed, the printer and an optional reason, stores it through
// vFunSetError with the print handler's name, shows the stored text, and returns false so callers
// can return its result directly.
bool TFDrukuj::bFunPrinterError(const char* what, const QString& printer, const QString& reason) {
    classFunction& f = lib();
    std::ostringstream msg;
    msg << A(what) << f.strFunWideToAnsi(printer.toStdWString());
    if (!reason.isEmpty()) msg << "\n\n" << f.strFunWideToAnsi(reason.toStdWString());
    f.vFunSetError(msg.str(), "DrukujButtonClick()");
    platform::showError(f.wstrFunStreamToWide(f.ossError));
    return false;
}

// An unknown queue or one refusing jobs is reported as an error; a paused queue asks the user, and
// only Yes goes on to print.
bool TFDrukuj::bFunQueueReady() {
    classFunction& f = lib();
    const QString name = render::currentPrinterName();
    const render::QueueState state = render::printSystem().queueState(name);
    if (!state.known) return bFunPrinterError("Drukarka nie przyjęła wydruku:\n", name, state.reason);
    if (!state.accepting) return bFunPrinterError("Drukarka nie przyjmuje wydruków:\n", name, state.reason);
    if (state.stopped) {
        std::ostringstream msg;
        msg << A("Drukarka ") << f.strFunWideToAnsi(name.toStdWString())
            << A(" jest wstrzymana: wydruk poczeka w kolejce, aż drukarka zostanie wznowiona.");
        if (!state.reason.isEmpty()) msg << "\n\n" << f.strFunWideToAnsi(state.reason.toStdWString());
        msg << A("\n\nCzy mimo to wysłać wydruk?");
        return platform::dialogs().message(f.wstrFunStreamToWide(msg), W("Drukowanie"), platform::Icon::Warning,
                                           platform::Buttons::YesNo) == platform::Answer::Yes;
    }
    return true;
}

// The duplex controls are refreshed first, so a printer that lost duplex since the dialog opened
// prints one-sided; with no printer name the dialog just stays open.
void TFDrukuj::DrukujButtonClick() {
    vFunUstawDrukarke();
    if (render::currentPrinterName().isEmpty()) return;
    if (bFunPrintPages()) {
        accept();
        return;
    }
    // The dialog stays open: its duplex controls show what the printer offers
    // now, none for a queue removed while the job was being made.
    vFunUstawDrukarke();
}

// The queue is checked only for one or two pages; any other count prints nothing and returns true,
// which closes the dialog.
bool TFDrukuj::bFunPrintPages() {
    if ((iPageCount == 1 || iPageCount == 2) && !bFunQueueReady()) return false;
    classFunction& f = lib();
    const QPicture* page1 = f.pMetafilePage1;
    const QPicture* page2 = f.pMetafilePage2;
    // With duplex chosen both pages go out as one job, page 2 placed by the page 2 edits.
    if (iPageCount == 2 && DuplexComboBox->isEnabled() && DuplexComboBox->currentIndex() > 0) {
        // The turn is made on a copy: a print that fails and is tried again
        // must not turn the drawing back.
        QPicture turned;
        // The turn happens only when the box is both enabled and checked; a null second page stays
        // null and prints blank.
        if (page2 && cbRotateSecondPage->isEnabled() && cbRotateSecondPage->isChecked()) {
            turned = *page2;
            vFunRotateGraphic180(&turned);
            page2 = &turned;
        }
        return bFunPrintJob({{page1, 1}, {page2, 2}});
    }
    if (iPageCount == 1) return bFunPrintJob({{page1, 1}});
    // Without duplex the pages go as two jobs with a prompt between them; if the first fails the
    // second is not sent, and if the second fails the first has already printed.
    if (iPageCount == 2) {
        if (!bFunPrintJob({{page1, 1}})) return false;
        platform::dialogs().message(W("Gdy zakończy się drukowanie pierwszej strony, proszę odwrócić \n świadectwo i "
                                      "nacisnąć OK"),
                                    L"Alert", platform::Icon::Warning, platform::Buttons::Ok);
        return bFunPrintJob({{page2, 2}});
    }
    return true;
}

// Closes the dialog with nothing printed.
void TFDrukuj::AnulujButtonClick() { reject(); }

void TFDrukuj::PomocButtonClick() {
    if (FGlowna) FGlowna->Instrukcjaobsugi1Click();
}

// Replays the picture into a new one through a half turn and replaces it; a null pointer does
// nothing.
void TFDrukuj::vFunRotateGraphic180(QPicture* picture) {
    if (!picture) return;
    const int W = render::kPageWidth, H = render::kPageHeight;
    // A half turn about ((W div 2 + H div 2 - 220) / 2, (W div 2 + H div 2 + 200) / 2):
    // (u, v) -> (879 - u, 1299 - v) for the 885 x 1314 page, as blanks printed
    // with a turned second page have always been calibrated.
    const double dx = W / 2 + H / 2 - 220, dy = W / 2 + H / 2 + 200;
    QPicture turned;
    {
        QPainter painter(&turned);
        painter.setBrush(Qt::NoBrush);
        // This matrix maps each point (x, y) to (dx - x, dy - y); the picture is played into the
        // full W x H page frame before the turn applies.
        painter.setTransform(QTransform(-1, 0, 0, -1, dx, dy));
        render::vFunPaintPage(painter, *picture, QRectF(0, 0, W, H));
    }
    *picture = turned;
}
