/*
 * Builds and runs the school-data template dialog: a tab widget with five certificate tabs, and
 * Save and Cancel buttons below it. The constructor takes the tab layouts from
 * forms::daneSzkolyDefs(). Entries 0 and 1 each get an inner tab widget with two pages, and
 * entries 2 to 4 get one page each. Every widget is registered by name so that stored rows can
 * find their controls later. Each showing clears the edits and data memos, fills the controls from
 * table school_data of the templates file, and sets create_school_data_template to 0. Save
 * collects the rows again and writes them back, and it closes the dialog only when the write
 * succeeds.
 */
#include "forms/DaneSzkoly.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "forms/FormServices.h"
#include "forms/FormTables.h"
#include "platform/core/Dialogs.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

// Starts null; nothing in this file assigns it.
TFDaneSzkoly* FDaneSzkoly = nullptr;

namespace {

// The same table name is used for reading in iFunLoadTemplate and for writing in vFunSaveTemplate.
const char* const kTable = "school_data";
// This row id is given to collectRows on save; the load reads rows without filtering by it.
const char* const kRowId = "DANE SZKOLY";

// The caller's first line is converted with textcodec::ansi, then whatever classFunction has
// gathered in ossError is appended, and the whole message is made wide for the error box.
void showStoreError(const char* firstLine) {
    classFunction& f = forms::lib();
    std::ostringstream message;
    message << textcodec::ansi(firstLine) << f.ossError.str();
    platform::showError(f.wstrFunStreamToWide(message));
}

// Puts content into tab through a vertical layout with no margins and returns tab, so the call can
// be nested directly inside addTab.
QWidget* fill(QWidget* tab, QWidget* content) {
    auto* l = new QVBoxLayout(tab);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content);
    return tab;
}

}  // namespace

// iFunLoadTemplate looks controls up with findComponent under the names registered here, so
// renaming a component changes which stored rows reach it.
TFDaneSzkoly::TFDaneSzkoly(QWidget* parent) : TableForm(parent) {
    setWindowTitle(QStringLiteral("Szablon danych"));

    Panel1 = new QWidget;
    // A height of 41 holds the buttons placed at y 8 with height 25.
    Panel1->setFixedHeight(41);
    registerComponent(Panel1, QStringLiteral("Panel1"));
    OKButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Zapisz"), Panel1);
    registerComponent(OKButton, QStringLiteral("OKButton"));
    // The buttons use absolute positions inside Panel1; x 560 and 656 with width 85 line up with
    // the 759-pixel width set at the end of the constructor.
    OKButton->setGeometry(560, 8, 85, 25);
    AnulujButton =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Anuluj"), Panel1);
    registerComponent(AnulujButton, QStringLiteral("AnulujButton"));
    AnulujButton->setGeometry(656, 8, 85, 25);
    // With autoDefault off, neither button becomes the default when it takes focus.
    for (QPushButton* b : {OKButton, AnulujButton}) b->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(AnulujButton, &QPushButton::clicked, this, [this] { AnulujButtonClick(); });

    PageControl1 = new QTabWidget;
    registerComponent(PageControl1, QStringLiteral("PageControl1"));
    // Index order matters: 0 and 1 are the two-page certificates, and 2 to 4 are the one-page
    // ones.
    const auto& defs = forms::daneSzkolyDefs();
    auto tab = [this](const char* name) {
        auto* w = new QWidget;
        registerComponent(w, QString::fromLatin1(name));
        return w;
    };
    // page is 1-based, so page 1 reads pageCaption[0].
    auto caption = [](const forms::FormDef& d, int page) { return QString::fromUtf8(d.pageCaption[page - 1]); };

    // Tabs of certificates 1 and 2: two pages each, on tabs of their own.
    struct TwoPages {
        const char* sheet;
        const char* control;
        const char* tab1;
        const char* scroll1;
        const char* image1;
        const char* tab2;
        const char* scroll2;
        const char* image2;
    };
    // Each entry names the widgets of one certificate: the outer tab, the inner tab widget, and
    // for each page its tab, scroll box and image. The second entry passes empty image names.
    const TwoPages two[2] = {{"TabSheet1", "PageControl2", "TabSheet2", "ScrollBox2", "Image1", "TabSheet3", "ScrollBox1", "Image2"},
                             {"TabSheet7", "PageControl3", "TabSheet8", "ScrollBox4", "", "TabSheet9", "ScrollBox3", ""}};
    // i selects both the name set and defs[i], so two[0] goes with certificate 1 and two[1] with
    // certificate 2.
    for (int i = 0; i < 2; ++i) {
        const forms::FormDef& d = *defs[i];
        QWidget* sheet = tab(two[i].sheet);
        auto* inner = new QTabWidget;
        registerComponent(inner, QString::fromLatin1(two[i].control));
        QWidget* p1 = tab(two[i].tab1);
        fill(p1, buildPage(d, 1, QString::fromLatin1(two[i].scroll1), QString::fromLatin1(two[i].image1)));
        inner->addTab(p1, caption(d, 1));
        QWidget* p2 = tab(two[i].tab2);
        fill(p2, buildPage(d, 2, QString::fromLatin1(two[i].scroll2), QString::fromLatin1(two[i].image2)));
        inner->addTab(p2, caption(d, 2));
        PageControl1->addTab(fill(sheet, inner), QString::fromUtf8(d.caption));
    }
    // One-page tabs of certificates 3, 8 and 9.
    struct OnePage {
        const char* sheet;
        const char* scroll;
        const char* image;
    };
    // These entries pair with defs[2], defs[3] and defs[4], in the order daneSzkolyDefs builds
    // them.
    const OnePage one[3] = {{"TabSheet6", "ScrollBox5", ""}, {"TabSheet4", "ScrollBox6", "ImageSide1"},
                            {"TabSheet5", "ScrollBox7", "Image3"}};
    for (int i = 0; i < 3; ++i) {
        const forms::FormDef& d = *defs[2 + i];
        QWidget* sheet = tab(one[i].sheet);
        fill(sheet, buildPage(d, 1, QString::fromLatin1(one[i].scroll), QString::fromLatin1(one[i].image)));
        PageControl1->addTab(sheet, QString::fromUtf8(d.caption));
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives all extra height to the tabs; Panel1 keeps its fixed 41 pixels.
    layout->addWidget(PageControl1, 1);
    layout->addWidget(Panel1);
    resize(759, 689);
}

// Labels and buttons keep their text; only the edits and data memos that the template stores are
// emptied.
void TFDaneSzkoly::vFunClearForm() { clearMatching({"_DATA_EDIT", "_DATA_MEMO"}); }

// The row count is dropped; any failure has already been reported by iFunLoadTemplate.
void TFDaneSzkoly::vFunLoadTemplate() { iFunLoadTemplate(); }

// Returns the number of rows read, including rows that match no control. For example, with 3
// stored rows of which one names no registered component, two controls are set and 3 is returned.
// It returns -1 after the error box, whether the read reported failure or threw.
int TFDaneSzkoly::iFunLoadTemplate() {
    classFunction& f = forms::lib();
    RecordList<structDataRow> rows;
    try {
        const std::string path = f.strFunGetTemplateFilePath();
        if (!f.bFunSqlTemplateReadData(path, kTable, &rows)) {
            showStoreError("Błąd podczas odczytu danych.\n\n");
            return -1;
        }
    } catch (CppSQLite3Exception& e) {
        // The templates file could not even be made.
        f.vFunSetError("SqlException\n" + std::string(CppSQLite3Exception::CodeName(e.Code())), "vFunLoadTemplate()");
        showStoreError("Błąd podczas odczytu danych.\n\n");
        return -1;
    }
    // Every row counts, whatever its id; a row naming no control is skipped.
    for (const auto& row : rows) {
        // The name and value are stored in the ANSI code page, so both are widened before the
        // lookup and before setting the text.
        if (QWidget* w = findComponent(QString::fromStdWString(f.wstrFunAnsiToWide(row->comp_name))))
            setControlText(w, QString::fromStdWString(f.wstrFunAnsiToWide(row->value)));
    }
    return int(rows.size());
}

void TFDaneSzkoly::vFunSaveTemplate() {
    classFunction& f = forms::lib();
    RecordList<structDataRow> rows;
    // The data memos are stored with the edits, so what the template shows is what it holds.
    collectRows(kRowId, &rows);
    // ok stays false when the write throws, so a failed write and a thrown one lead to the same
    // error box, and the dialog stays open.
    bool ok = false;
    try {
        ok = f.bFunSqlTemplateWriteData(f.strFunGetTemplateFilePath(), kTable, &rows);
    } catch (CppSQLite3Exception& e) {
        f.vFunSetError("SqlException\n" + std::string(CppSQLite3Exception::CodeName(e.Code())), "vFunSaveTemplate()");
    }
    if (!ok) return showStoreError("Błąd podczas próby zapisania danych do pliku.\n\n");
    // Reached only after a successful write.
    accept();
}

void TFDaneSzkoly::FormShow() {
    // Clearing first means a control with no stored row ends up empty instead of keeping text from
    // an earlier showing.
    vFunClearForm();
    vFunLoadTemplate();
    // The setting is written even when the load failed and showed its error box.
    forms::lib().bFunSqlSettingWriteValue("create_school_data_template", 0);
}

void TFDaneSzkoly::showEvent(QShowEvent* e) {
    // FormShow runs before the base handler on every showing, so unsaved text from a cancelled
    // showing is discarded before the dialog appears.
    FormShow();
    TableForm::showEvent(e);
}

void TFDaneSzkoly::OKButtonClick() { vFunSaveTemplate(); }

// Closes without writing; the typed text stays until the next showing clears it.
void TFDaneSzkoly::AnulujButtonClick() { reject(); }
