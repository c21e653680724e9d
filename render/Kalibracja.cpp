/*
 * Builds the calibration editor dialog and runs its work against the main window's calibration
 * list and preview. The constructor places every control at fixed client coordinates and connects
 * the lists' user-only "activated" signals and the buttons. Showing the dialog fills the font
 * list, gives form 1 its sample data and lists the sorted certificate types. Choosing a type loads
 * its entries, and choosing an entry fills the controls and redraws the main window's preview. The
 * step buttons only change the edits, while the arrow keys in X1Edit step and then store through
 * SaveButtonClick, which writes one entry and reloads it. vFunOpenCalibrationEditor wraps the
 * modal run: it saves the no-dots option and form 1's texts, sets calibration mode, and afterwards
 * restores that state or reloads the selected learner.
 */
#include "render/Kalibracja.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <unistd.h>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "forms/FormFonts.h"
#include "forms/Wel1Unit.h"
#include "platform/core/Dialogs.h"
#include "render/Renderer.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

// Null until made; vFunOpenCalibrationEditor goes through formOnUse before it uses the dialog.
TFKalibracja* FKalibracja = nullptr;

namespace {

// Short converters for this file's UTF-8 literals: a QString for Qt, a wide string for the
// platform message boxes, and text through textcodec::ansi for the std::ostringstream messages
// joined with classFunction's error text.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }
std::string A(const char* utf8) { return textcodec::ansi(utf8); }

// font_name is a 100-byte field of the entry record: 99 bytes and the terminator.
constexpr std::size_t kMaxFontNameBytes = 99;

// The order is the stored font_align value 0..3: vFunShowEntry selects by it and SaveButtonClick
// stores AdjustmentComboBox's current index.
const char* const kAlignNames[] = {"DO LEWEJ", "DO ŚRODKA", "DO PRAWEJ", "JUSTYFIKACJA"};

// Pictures of the six step buttons: an arrow, or the letter A with a plus or minus.
QIcon stepIcon(int kind) {
    // A 20 x 16 transparent pixmap: kinds 0 to 3 are filled triangles, kind 4 draws "A+" and any
    // other kind draws "A−".
    QPixmap pm(20, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x3a, 0x93));
    switch (kind) {
    case 0: p.drawPolygon(QPolygon({QPoint(3, 8), QPoint(12, 2), QPoint(12, 14)})); break;   // left
    case 1: p.drawPolygon(QPolygon({QPoint(17, 8), QPoint(8, 2), QPoint(8, 14)})); break;    // right
    case 2: p.drawPolygon(QPolygon({QPoint(10, 2), QPoint(3, 13), QPoint(17, 13)})); break;  // up
    case 3: p.drawPolygon(QPolygon({QPoint(10, 14), QPoint(3, 3), QPoint(17, 3)})); break;   // down
    default: {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(QColor(0x1f, 0x3a, 0x93));
        p.drawText(QRect(0, 0, 20, 16), Qt::AlignCenter, kind == 4 ? Q("A+") : Q("A−"));
    }
    }
    return QIcon(pm);
}

// The form's controls at their designed places (client coordinates of the parent).
template <class T>
T* place(T* w, const char* name, int x, int y, int width = -1, int height = -1) {
    w->setObjectName(name);
    // Without a width the control takes its content's size, so a caption's width comes from the
    // dialog's font. Given a width, the geometry is fixed.
    if (width < 0) {
        w->adjustSize();
        w->move(x, y);
    } else {
        w->setGeometry(x, y, width, height);
    }
    return w;
}

QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y) {
    return place(new QLabel(Q(text), parent), name, x, y);
}

// Every number edit starts at "0": "Zastosuj" before any entry was shown then reaches the store.
QLineEdit* numberEdit(QWidget* parent, const char* name, int x, int y, int w, int h) {
    return place(new QLineEdit(QStringLiteral("0"), parent), name, x, y, w, h);
}

QToolButton* stepButton(QWidget* parent, const char* name, int icon, int x, int y, int w, int h) {
    QToolButton* b = place(new QToolButton(parent), name, x, y, w, h);
    b->setIcon(stepIcon(icon));
    b->setIconSize(QSize(20, 16));
    // A click on a step button leaves keyboard focus in whatever edit had it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The name the message gives a number edit.
QString fieldCaption(const TFKalibracja* k, const QLineEdit* e) {
    // Any other edit is captioned as the font size; bFunReadWholeNumber is only called with the
    // four coordinate edits and FontSizeEdit.
    if (e == k->X1Edit) return QStringLiteral("X1");
    if (e == k->Y1Edit) return QStringLiteral("Y1");
    if (e == k->X2Edit) return QStringLiteral("X2");
    if (e == k->Y2Edit) return QStringLiteral("Y2");
    return Q("Rozmiar czcionki");
}

}  // namespace

TFKalibracja::TFKalibracja(QWidget* parent) : QDialog(parent) {
    setObjectName("FKalibracja");
    // A fixed single border with a title and no title-bar buttons: the editor closes through "Zamknij".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(Q("Formatowanie"));
    // The fixed size fits the designed places. vFunOpenCalibrationEditor later moves the dialog to
    // x = 5 and keeps this y.
    setFixedSize(355, 434);
    setFont(forms::controlFont());  // the designed places fit this small face
    move(599, 249);

    Label2 = label(this, "Label2", "Typ świadectwa:", 8, 8);
    TypRudoraredaComboBox = place(new QComboBox(this), "TypRudoraredaComboBox", 10, 24, 337, 21);
    Label4 = label(this, "Label4", "Obiekt na świadectwie:", 10, 48);
    VariableComboBox = place(new QComboBox(this), "VariableComboBox", 10, 64, 337, 21);
    VariableComboBox->setMaxVisibleItems(20);

    GroupBox1 = place(new QGroupBox(Q(" Współrzędne położenia obiektu "), this), "GroupBox1", 10, 90, 337, 137);
    Label3 = label(GroupBox1, "Label3", "X1", 37, 28);
    X1Edit = numberEdit(GroupBox1, "X1Edit", 52, 25, 45, 21);
    Label11 = label(GroupBox1, "Label11", "Y1", 107, 28);
    Y1Edit = numberEdit(GroupBox1, "Y1Edit", 123, 25, 45, 21);
    Label1 = label(GroupBox1, "Label1", "X2", 178, 29);
    X2Edit = numberEdit(GroupBox1, "X2Edit", 194, 26, 45, 21);
    Label12 = label(GroupBox1, "Label12", "Y2", 251, 29);
    Y2Edit = numberEdit(GroupBox1, "Y2Edit", 266, 26, 46, 21);
    Label7 = label(GroupBox1, "Label7", "Pozycja ( prawo/lewo )", 37, 67);
    // Puts the caption's right edge at x = 145, just left of the buttons at 150; for example, a
    // caption 120 wide moves to x = 25.
    Label7->move(145 - Label7->width(), 67);  // right-aligned against the buttons
    LeftSpeedButton = stepButton(GroupBox1, "LeftSpeedButton", 0, 150, 63, 59, 25);
    RightSpeedButton = stepButton(GroupBox1, "RightSpeedButton", 1, 218, 63, 55, 25);
    Label8 = label(GroupBox1, "Label8", "Pozycja ( góra/dół )", 51, 95);
    Label8->move(145 - Label8->width(), 95);
    UpSpeedButton = stepButton(GroupBox1, "UpSpeedButton", 2, 150, 90, 59, 25);
    DownSpeedButton = stepButton(GroupBox1, "DownSpeedButton", 3, 218, 90, 55, 25);

    GroupBox2 = place(new QGroupBox(Q(" Ustawienia czcionki "), this), "GroupBox2", 10, 234, 337, 125);
    Label5 = label(GroupBox2, "Label5", "Rozmiar czcionki:", 8, 27);
    UpFontSizeSpeedButton = stepButton(GroupBox2, "UpFontSizeSpeedButton", 4, 105, 20, 25, 25);
    FontSizeEdit = numberEdit(GroupBox2, "FontSizeEdit", 136, 24, 33, 21);
    // The size changes only through the A+ and A− buttons, but SaveButtonClick still parses it as
    // a whole number.
    FontSizeEdit->setReadOnly(true);
    DownFontSizeSpeedButton = stepButton(GroupBox2, "DownFontSizeSpeedButton", 5, 173, 20, 25, 25);
    // std::max keeps a wide caption inside the box: one 110 wide would start at -10, so it starts
    // at 2.
    Label5->move(std::max(2, 100 - Label5->width()), 27);
    Label6 = label(GroupBox2, "Label6", "Nazwa czcionki:", 13, 51);
    Label6->move(std::max(2, 100 - Label6->width()), 51);
    FontsNameComboBox = place(new QComboBox(GroupBox2), "FontsNameComboBox", 104, 48, 225, 21);
    FontsNameComboBox->setEditable(true);
    // Typed names are not added to the list. SaveButtonClick stores whatever text is shown, up to
    // kMaxFontNameBytes bytes.
    FontsNameComboBox->setInsertPolicy(QComboBox::NoInsert);
    Label9 = label(GroupBox2, "Label9", "Wyrównanie:", 29, 74);
    Label9->move(std::max(2, 100 - Label9->width()), 75);
    AdjustmentComboBox = place(new QComboBox(GroupBox2), "AdjustmentComboBox", 104, 72, 105, 21);
    for (const char* a : kAlignNames) AdjustmentComboBox->addItem(Q(a));
    PogrubienieCheckBox = place(new QCheckBox(Q("Pogrubienie"), GroupBox2), "PogrubienieCheckBox", 3, 100);
    KursywaCheckBox = place(new QCheckBox(Q("Kursywa"), GroupBox2), "KursywaCheckBox", 80, 100);
    PodkreslenieCheckBox = place(new QCheckBox(Q("Podkreślenie"), GroupBox2), "PodkreslenieCheckBox", 144, 100);
    PrzekreslenieCheckBox = place(new QCheckBox(Q("Przekreślenie"), GroupBox2), "PrzekreslenieCheckBox", 232, 100);
    // Spread over the box's width by their captions' widths in this face.
    {
        QCheckBox* styles[] = {PogrubienieCheckBox, KursywaCheckBox, PodkreslenieCheckBox, PrzekreslenieCheckBox};
        int used = 0;
        for (QCheckBox* b : styles) used += b->width();
        // Three equal gaps across the box less 3 pixels each side. Example: captions 271 wide in
        // total give (337 − 6 − 271) / 3 = 20. The gap never goes below 2.
        int gap = std::max(2, (337 - 6 - used) / 3), x = 3;
        for (QCheckBox* b : styles) {
            b->move(x, 100);
            x += b->width() + gap;
        }
    }

    PrzywrocUstawieniaButton = place(new QPushButton(Q("Przywróć oryginalne ustawienia formatowania"), this),
                                     "PrzywrocUstawieniaButton", 10, 367, 337, 25);
    QFont bold = PrzywrocUstawieniaButton->font();
    bold.setBold(true);
    PrzywrocUstawieniaButton->setFont(bold);
    SaveButton = place(new QPushButton(Q("Zastosuj"), this), "SaveButton", 185, 398, 75, 25);
    CloseButton = place(new QPushButton(Q("Zamknij"), this), "CloseButton", 266, 398, 75, 25);
    // Without autoDefault a focused one of these buttons does not take Enter from SaveButton.
    for (QPushButton* b : {PrzywrocUstawieniaButton, CloseButton}) b->setAutoDefault(false);
    SaveButton->setDefault(true);  // Enter in an edit applies the values

    // A list's change runs on the user's choice only, not when code sets the index.
    connect(TypRudoraredaComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { TypRudoraredaComboBoxChange(); });
    connect(VariableComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { VariableComboBoxChange(); });
    connect(LeftSpeedButton, &QToolButton::clicked, this, [this] { LeftSpeedButtonClick(); });
    connect(RightSpeedButton, &QToolButton::clicked, this, [this] { RightSpeedButtonClick(); });
    connect(UpSpeedButton, &QToolButton::clicked, this, [this] { UpSpeedButtonClick(); });
    connect(DownSpeedButton, &QToolButton::clicked, this, [this] { DownSpeedButtonClick(); });
    connect(UpFontSizeSpeedButton, &QToolButton::clicked, this, [this] { UpFontSizeSpeedButtonClick(); });
    connect(DownFontSizeSpeedButton, &QToolButton::clicked, this, [this] { DownFontSizeSpeedButtnClick(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(PrzywrocUstawieniaButton, &QPushButton::clicked, this, [this] { PrzywrocUstawieniaButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    // Only X1Edit is filtered: its arrow keys step the box and store at once (X1EditKeyDown).
    X1Edit->installEventFilter(this);

    setTabOrder(TypRudoraredaComboBox, VariableComboBox);
    setTabOrder(VariableComboBox, X1Edit);
    setTabOrder(X1Edit, Y1Edit);
    setTabOrder(Y1Edit, X2Edit);
    setTabOrder(X2Edit, Y2Edit);
}

std::string TFKalibracja::strFunChosenEntry() const {
    // Converts the shown text straight to Windows-1250. The name match in VariableComboBoxChange
    // and the saved entry's name depend on this giving back the stored name.
    return textcodec::wideToCp1250(VariableComboBox->currentText().toStdWString());
}

// --- loading and showing -------------------------------------------------------------------

bool TFKalibracja::bFunCalibLoadCurrentCert() {
    // Reads the chosen type's table from the user's calibration file into FGlowna->listCalibData,
    // which the other handlers read. The result is the loader's.
    classFunction& f = FGlowna->objFunction;
    return f.bFunCalibLoadData(f.strFunGetCalibFilePath(false),
                               f.strFunWideToAnsi(TypRudoraredaComboBox->currentText().toStdWString()),
                               &FGlowna->listCalibData);
}

void TFKalibracja::vFunCalibFillFontList() {
    // Cleared first, so showing the dialog again does not duplicate the families.
    FontsNameComboBox->clear();
    FontsNameComboBox->addItems(QFontDatabase::families());
}

void TFKalibracja::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows caused by the program run FormShow. A spontaneous show, such as one from the
    // window system after the dialog was minimised, keeps the user's choices.
    if (!event->spontaneous()) FormShow();
}

void TFKalibracja::FormShow() {
    vFunCalibFillFontList();
    // Form 1, made first where it is made on first use.
    if (auto* wel1 = qobject_cast<TFWel1*>(app::dataForms().cert[0].form())) wel1->vFunFillSampleData();
    else if (FWel1) FWel1->vFunFillSampleData();
    std::vector<std::string> types;
    FGlowna->objFunction.bFunCalibLoadCertList(&types);  // a failure has logged itself; the type change reports
    QStringList names;
    // The stored type names are converted back to wide text for display.
    for (const std::string& t : types) names << QString::fromStdWString(FGlowna->objFunction.wstrFunAnsiToWide(t));
    // A sorted list, as the type list sorts its items.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    TypRudoraredaComboBox->clear();
    TypRudoraredaComboBox->addItems(names);
    // With no types nothing is selected, but TypRudoraredaComboBoxChange still runs and reports
    // its load's result.
    TypRudoraredaComboBox->setCurrentIndex(names.isEmpty() ? -1 : 0);
    TypRudoraredaComboBoxChange();
}

void TFKalibracja::TypRudoraredaComboBoxChange() {
    classFunction& f = FGlowna->objFunction;
    // On failure the variable list and controls keep what they showed, and the message appends
    // classFunction's error text.
    if (!bFunCalibLoadCurrentCert()) {
        std::ostringstream msg;
        msg << A("Błąd podczas próby wczytania zmiennych kalibracji.\n\n") << f.ossError.str();
        platform::showError(f.wstrFunStreamToWide(msg));
        return;
    }
    VariableComboBox->clear();
    // In the basic mode only names containing "ZMIENNA" are listed; bShowAllObjects lists every
    // entry of the type.
    for (const auto& entry : FGlowna->listCalibData)
        if (bShowAllObjects || entry->name.find("ZMIENNA") != std::string::npos)
            VariableComboBox->addItem(QString::fromStdWString(f.wstrFunAnsiToWide(entry->name)));
    // With an empty list the chosen name is empty, and VariableComboBoxChange still redraws the
    // preview.
    VariableComboBox->setCurrentIndex(VariableComboBox->count() > 0 ? 0 : -1);
    VariableComboBoxChange();
}

void TFKalibracja::vFunShowEntry(const structCalibData& e) {
    X1Edit->setText(QString::number(e.x1));
    Y1Edit->setText(QString::number(e.y1));
    X2Edit->setText(QString::number(e.x2));
    Y2Edit->setText(QString::number(e.y2));
    FontSizeEdit->setText(QString::number(e.font_size));
    FontsNameComboBox->setEditText(QString::fromStdWString(textcodec::cp1250ToWide(e.font_name)));
    // A value outside 0..3 shows no alignment, and a save then stores -1 from currentIndex.
    AdjustmentComboBox->setCurrentIndex(e.font_align >= 0 && e.font_align <= 3 ? e.font_align : -1);
    // Any nonzero style value shows as ticked; SaveButtonClick writes back 1 or 0.
    PogrubienieCheckBox->setChecked(e.font_style_bold != 0);
    KursywaCheckBox->setChecked(e.font_style_italic != 0);
    PodkreslenieCheckBox->setChecked(e.font_style_underline != 0);
    PrzekreslenieCheckBox->setChecked(e.font_style_strike != 0);
}

void TFKalibracja::VariableComboBoxChange() {
    std::string chosen = strFunChosenEntry();
    // The first entry with exactly that name fills the controls. When none matches, the controls
    // keep their previous values.
    for (const auto& entry : FGlowna->listCalibData)
        if (entry->name == chosen) {
            vFunShowEntry(*entry);
            break;
        }
    vFunCalibRefreshPreview(FGlowna->objFunction.strFunWideToAnsi(TypRudoraredaComboBox->currentText().toStdWString()));
}

void TFKalibracja::vFunCalibRefreshPreview(const std::string& typeName) {
    // Only the names "Wel1" to "Wel9" draw. For example, "Wel3" gives i = 2: form cert[2] with
    // iCertPageCount[2] pages. Any other type name draws nothing.
    for (int i = 0; i < 9; ++i) {
        if (typeName != "Wel" + std::to_string(i + 1)) continue;
        // Runs the box's click handling when it was ticked: the setting is stored
        // and the tree's selection is loaded and drawn, then replaced below.
        FGlowna->cbPrintWithoutDots->setChecked(false);
        vFunDrawCertificate(FGlowna, app::dataForms().cert[i].form(), false, i, iCertPageCount[i]);
    }
}

// --- closing ---------------------------------------------------------------------------------

void TFKalibracja::FormClose() {
    // Blank pages until the main window draws a certificate again.
    for (QLabel* image : {FGlowna->Image1, FGlowna->Image2}) {
        // A label with no pixmap gets a new one of its own size, at least 1 x 1.
        QPixmap pm = image->pixmap();
        if (pm.isNull()) pm = QPixmap(image->size().expandedTo(QSize(1, 1)));
        QPainter p(&pm);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        // The white-filled rectangle with a black pen covers every pixel. For example, a 200 x 300
        // pixmap draws (0,0) to (199,299), which gives a one-pixel frame at its edges.
        p.drawRect(QRect(0, 0, pm.width() - 1, pm.height() - 1));
        // The painter is ended before the pixmap is handed to the label.
        p.end();
        image->setPixmap(pm);
    }
}

void TFKalibracja::done(int result) {
    // done ends every way of closing, including Escape through reject, so both preview pictures
    // are blanked each time.
    FormClose();
    QDialog::done(result);
}

void TFKalibracja::reject() { CloseButtonClick(); }

void TFKalibracja::CloseButtonClick() {
    // Refreshes the main window's student list before the dialog ends with "rejected".
    bFunRefreshStudentsList(FGlowna);
    QDialog::reject();
}

// --- editing ---------------------------------------------------------------------------------

bool TFKalibracja::bFunReadWholeNumber(QLineEdit* edit, int* value) {
    bool ok = false;
    *value = edit->text().trimmed().toInt(&ok, 10);
    if (ok) return true;
    std::wstring text = W("W polu ") + fieldCaption(this, edit).toStdWString() +
                        W(" musi być liczba całkowita, a jest:\n\"") + edit->text().toStdWString() +
                        W("\"\n\nPopraw wartość. Nic nie zostało zmienione.");
    platform::showWarning(text, W("Błędna wartość"));
    // After the warning, focus goes to the wrong edit so the user can correct it.
    edit->setFocus();
    return false;
}

bool TFKalibracja::bFunStepEdits(std::initializer_list<QLineEdit*> edits, int step) {
    // Every edit is checked before any changes, so a box never moves by one edge only.
    std::vector<int> values;
    for (QLineEdit* e : edits) {
        int v = 0;
        if (!bFunReadWholeNumber(e, &v)) return false;
        // Computed in long long, so X1 = 2147483647 with step +1 gives 2147483648 and is refused
        // instead of wrapping.
        long long next = static_cast<long long>(v) + step;
        if (next < INT_MIN || next > INT_MAX) {
            platform::showWarning(W("Wartość w polu ") + fieldCaption(this, e).toStdWString() +
                                      W(" nie może się już zmienić w tę stronę."),
                                  W("Błędna wartość"));
            return false;
        }
        values.push_back(static_cast<int>(next));
    }
    // The values are in the same order as the edits, so each edit gets its own stepped value.
    auto v = values.begin();
    for (QLineEdit* e : edits) e->setText(QString::number(*v++));
    return true;
}

// These only change the edits. Nothing is stored or redrawn until Zastosuj, unlike the arrow keys
// in X1Edit. Up lowers Y and Down raises it.
void TFKalibracja::LeftSpeedButtonClick() { bFunStepEdits({X1Edit, X2Edit}, -1); }
void TFKalibracja::RightSpeedButtonClick() { bFunStepEdits({X1Edit, X2Edit}, +1); }
void TFKalibracja::UpSpeedButtonClick() { bFunStepEdits({Y1Edit, Y2Edit}, -1); }
void TFKalibracja::DownSpeedButtonClick() { bFunStepEdits({Y1Edit, Y2Edit}, +1); }
void TFKalibracja::UpFontSizeSpeedButtonClick() { bFunStepEdits({FontSizeEdit}, +1); }
void TFKalibracja::DownFontSizeSpeedButtnClick() { bFunStepEdits({FontSizeEdit}, -1); }

void TFKalibracja::X1EditKeyDown(int key) {
    bool stepped;
    switch (key) {
    case Qt::Key_Left: stepped = bFunStepEdits({X1Edit, X2Edit}, -1); break;
    case Qt::Key_Up: stepped = bFunStepEdits({Y1Edit, Y2Edit}, -1); break;
    case Qt::Key_Right: stepped = bFunStepEdits({X1Edit, X2Edit}, +1); break;
    case Qt::Key_Down: stepped = bFunStepEdits({Y1Edit, Y2Edit}, +1); break;
    default: return;
    }
    // A failed step stores nothing and leaves focus where the warning put it.
    if (!stepped) return;
    // Stores the stepped box and redraws the preview. Focus then returns to X1Edit, so the next
    // arrow key is caught again.
    SaveButtonClick();
    X1Edit->setFocus();
}

bool TFKalibracja::eventFilter(QObject* watched, QEvent* event) {
    if (watched == X1Edit && event->type() == QEvent::KeyPress)
        X1EditKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QDialog::eventFilter(watched, event);  // the key still reaches the edit
}

void TFKalibracja::SaveButtonClick() {
    classFunction& f = FGlowna->objFunction;
    structCalibData entry;
    // Read in order X1, Y1, X2, Y2, size. The first bad edit warns and stops the save before
    // anything is written.
    if (!bFunReadWholeNumber(X1Edit, &entry.x1) || !bFunReadWholeNumber(Y1Edit, &entry.y1) ||
        !bFunReadWholeNumber(X2Edit, &entry.x2) || !bFunReadWholeNumber(Y2Edit, &entry.y2) ||
        !bFunReadWholeNumber(FontSizeEdit, &entry.font_size))
        return;
    entry.font_name = f.strFunWideToAnsi(FontsNameComboBox->currentText().toStdWString());
    // The limit is counted in bytes of the converted name, so a name of 100 bytes is refused and
    // nothing is written.
    if (entry.font_name.size() > kMaxFontNameBytes) {
        platform::showWarning(W("Nazwa czcionki jest za długa: może mieć najwyżej ") +
                                  std::to_wstring(kMaxFontNameBytes) +
                                  W(" znaków.\n\nNic nie zostało zapisane."),
                              W("Błędna wartość"));
        FontsNameComboBox->setFocus();
        return;
    }
    entry.font_align = AdjustmentComboBox->currentIndex();
    entry.font_style_bold = PogrubienieCheckBox->isChecked() ? 1 : 0;
    entry.font_style_italic = KursywaCheckBox->isChecked() ? 1 : 0;
    entry.font_style_underline = PodkreslenieCheckBox->isChecked() ? 1 : 0;
    entry.font_style_strike = PrzekreslenieCheckBox->isChecked() ? 1 : 0;
    // The stored entry is matched by the chosen name within the type's table.
    entry.name = strFunChosenEntry();

    std::string table = f.strFunWideToAnsi(TypRudoraredaComboBox->currentText().toStdWString());
    // On a failed write the message appends classFunction's error text; the reload below still
    // runs.
    if (!f.bFunSqlCalibUpdateValue(f.strFunGetCalibFilePath(false), table, &entry)) {
        std::ostringstream msg;
        msg << A("Błąd podczas próby zapisania danych kalibracji.\n\n") << f.ossError.str();
        platform::showError(f.wstrFunStreamToWide(msg));
    }
    // The controls then show what the file holds, and the preview is drawn anew.
    bFunCalibLoadCurrentCert();
    VariableComboBoxChange();
}

void TFKalibracja::PrzywrocUstawieniaButtonClick() {
    classFunction& f = FGlowna->objFunction;
    // Only Yes copies. Either answer ends by reloading the current type at the end.
    if (platform::dialogs().message(W("Czy na pewno chcesz przywrócić oryginalne ustawienia ?"), W("Przywracanie"),
                                    platform::Icon::None, platform::Buttons::YesNo) == platform::Answer::Yes) {
        // The shipped copy in the program folder the main window takes its shipped files from.
        std::string source = FGlowna->strProgramDir.empty()
                                 ? f.strFunGetCalibFilePath(true)
                                 : FGlowna->strProgramDir + "/ustawienia/wel_kalibracja.sqset";
        std::string target = f.strFunGetCalibFilePath(false);
        // An empty source or target path fails without copying, which leads to the error message.
        bool copied = !source.empty() && !target.empty() &&
                      filesys::copyFileAtomic(source, target, false, [&](const std::string&) {
                          // A journal of the old file would be played into the restored one.
                          for (const char* suffix : {"-journal", "-wal", "-shm"})
                              ::unlink((target + suffix).c_str());
                          return true;
                      });
        if (!copied) {
            std::ostringstream msg;
            msg << A("Błąd podczas próby przywrócenia oryginalnego pliku kalibracji.\nŹródło: ")
                << textcodec::pathText(source) << A("\nCel: ") << textcodec::pathText(target);
            // Puts the message with the handler's name into ossError, which the error box then
            // shows.
            f.vFunSetError(msg.str(), "PrzywrocUstawieniaButtonClick()");
            platform::showError(f.wstrFunStreamToWide(f.ossError));
        }
    }
    TypRudoraredaComboBoxChange();
}

// --- the opening commands --------------------------------------------------------------------

void vFunOpenCalibrationEditor(TFGlowna* main, bool showAllObjects) {
    // When formOnUse reports false, nothing is saved, changed or shown.
    if (!formOnUse(FKalibracja)) return;
    // What the editor changes for its preview is put back afterwards: the
    // option box and form 1's texts (sample texts must never reach a save).
    const bool withoutDots = main->cbPrintWithoutDots->isChecked();
    const std::string learner = main->strSelectedTable();
    RecordList<structDataRow> form1;
    app::DataForm& wel1 = app::dataForms().cert[0];
    // Without a collect function form1 stays empty.
    if (wel1.collect) wel1.collect(&form1);

    // Calibration mode is on only while the modal editor runs, since exec returns when it closes.
    main->objFunction.bCalibrationMode = true;
    FKalibracja->bShowAllObjects = showAllObjects;
    // Moves the dialog to the left edge, keeping its vertical position.
    FKalibracja->move(5, FKalibracja->y());
    FKalibracja->setWindowTitle(showAllObjects ? Q("Formatowanie zaawansowane") : Q("Formatowanie podstawowe"));
    FKalibracja->exec();
    main->objFunction.bCalibrationMode = false;

    if (main->cbPrintWithoutDots->isChecked() != withoutDots) {
        // Blocking the box's signals keeps its click handling from running, so the setting is
        // written here directly.
        const QSignalBlocker quiet(main->cbPrintWithoutDots);  // no redraw over the blank preview
        main->cbPrintWithoutDots->setChecked(withoutDots);
        main->objFunction.bFunSqlSettingWriteValue("print_without_dots", withoutDots ? 1 : 0);
    }
    // The list is refreshed before it is searched for the learner below.
    bFunRefreshStudentsList(main);
    // Form 1's own texts come back only when no learner is to be reloaded: a
    // reload that fails leaves every form empty, as any failed load does.
    bool reloading = false;
    // The learner is reloaded only if its table is still listed after the refresh. Otherwise form
    // 1 gets back the texts collected before the editor opened.
    if (!learner.empty())
        for (const auto& s : main->listStudents)
            if (s.table == learner) {
                reloading = true;
                bFunLoadStudentData(main, learner);
                break;
            }
    if (!reloading && wel1.load) wel1.load(&form1);
}

// Basic formatting: the list shows only the variable texts.
void TFGlowna::Formatowaniewiadectwapodstawowe1Click() { vFunOpenCalibrationEditor(this, false); }
// Advanced formatting: the list shows every object of the type.
void TFGlowna::Ustawieniaczcionki1Click() { vFunOpenCalibrationEditor(this, true); }
