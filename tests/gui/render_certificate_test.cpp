// One drawing of a certificate form by its type's calibration table: entry
// kinds, pages, memo lines, the page-2 tab, failures, and the shipped
// calibration of every type over filled-in forms.
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "forms49_support.h"
#include "forms/TableForm.h"
#include "render/Drukowanie.h"
#include "render/Renderer.h"
#include "render_support.h"

namespace {

using namespace rendertest;

// A certificate form of the test's own: named controls found by name.
class TestForm : public QDialog {
public:
    // Each control is a child of the form, which owns it. Its object name is what a calibration
    // entry of the same name finds.
    QLineEdit* edit(const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    }
    QLabel* label(const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    }
    forms::MemoEdit* memo(const char* name, const QString& lines) {
        auto* m = new forms::MemoEdit(this);
        m->setObjectName(QString::fromLatin1(name));
        m->resize(800, 200);
        m->setValue(lines);
        return m;
    }
};

class CertificateTest : public RenderTest {
protected:
    TestForm form;
    classFunction& lib() { return main->objFunction; }

    // Order matters here. The shipped calibration is installed before the tests edit its tables,
    // and the page metafiles exist before draw() or page() touch them.
    void SetUp() override {
        RenderTest::SetUp();
        installShippedCalibration();
        lib().vFunCreatePageMetafiles();
    }
    // Replaces the entries of a calibration table of the user's file.
    void table(const std::string& name, const std::vector<structCalibData>& entries) {
        // Empties the table in the user's calibration file, then inserts each entry with Arial,
        // size 10, alignment 0 and version 1. The table name goes into the SQL as it stands; only
        // the entry name is quoted.
        CppSQLite3DB db;
        db.OpenFile(lib().strFunGetCalibFilePath(false));
        db.ExecuteStatement("delete from " + name);
        for (const auto& e : entries)
            db.ExecuteStatement("insert into " + name + "(name,x1,y1,x2,y2,font_name,font_size,font_align,version) values(" +
                                sqltext::literal(e.name) + "," + std::to_string(e.x1) + "," + std::to_string(e.y1) + "," +
                                std::to_string(e.x2) + "," + std::to_string(e.y2) + ",'Arial',10,0,1)");
    }
    bool draw(int type, int pages, bool print = false) {
        // type counts from zero against the table names: draw(0, ...) reads Wel1, draw(1, ...)
        // reads Wel2 and draw(6, ...) reads Wel7, as the tests below pair them.
        return vFunDrawCertificate(main.get(), &form, print, type, pages);
    }
    QImage page(int n) { return pageImage(n == 1 ? *lib().pMetafilePage1 : *lib().pMetafilePage2); }

    // What the given fields alone, drawn straight by the field drawer, give on both pages.
    struct Field {
        std::string text;
        structCalibData e;
        int page;
    };
    // Redraws the same two page metafiles with only the listed fields, so it wipes what draw()
    // left. Read the pages of a drawing before calling it.
    std::pair<QImage, QImage> reference(const std::vector<Field>& fields) {
        classFunction& f = lib();
        f.vFunPreparePageCanvases();
        for (Field x : fields)
            f.vFunDrawFieldText(x.text, &x.e, x.page == 1 ? f.pMetafileCanvasPage1 : f.pMetafileCanvasPage2, x.page,
                                x.e.name);
        f.vFunClosePageCanvases();
        return {page(1), page(2)};
    }
    // Whether page 2's tab is visible in the preview's page control.
    bool tabShown() { return main->PageControl->isTabVisible(main->PageControl->indexOf(main->TabSheet2)); }
};

TEST_F(CertificateTest, EntryKindsGoToTheirPagesAndUnknownOrUncontrolledEntriesAreSkipped) {
    form.edit("ZMIENNA_Imie_STR1_DATA_EDIT", "Jan");
    form.label("STALY_Pan_STR2_DATA_LABEL", "Pan");
    form.edit("ZMIENNA_Dalej_STR2_DATA_EDIT", "dalej");
    const auto imie = entry("ZMIENNA_Imie_STR1_DATA_EDIT", 100, 100, 400, 130);
    const auto pan = entry("STALY_Pan_STR2_DATA_LABEL", 100, 300, 400, 330);
    const auto dalej = entry("ZMIENNA_Dalej_STR2_DATA_EDIT", 100, 500, 400, 530);
    table("Wel1", {entry("Cos innego", 100, 200, 400, 230), imie, entry("ZMIENNA_Brak_STR1_DATA_EDIT", 100, 600, 400, 630),
                   pan, entry("GRAFIKA: RAMKA _STR1_DATA_EDIT", 50, 700, 800, 800), dalej});
    // With type 0 over two pages, the unknown entry and the entry whose control the form lacks
    // draw nothing, so page 1 must match the reference of the edit alone.
    ASSERT_TRUE(draw(0, 2));
    EXPECT_TRUE(dialogs.shown.empty());
    // Taken before reference() overwrites the metafiles.
    QImage p1 = page(1), p2 = page(2);
    auto ref = reference({{"Jan", imie, 1}, {"Pan", pan, 2}, {"dalej", dalej, 2}});
    EXPECT_EQ(p1, ref.first);
    // The frame lands on page 2, whatever else its name says.
    QRect frame = inkBox(p2, QRect(0, 650, 885, 200));
    EXPECT_NEAR(frame.left(), 50, 1);
    EXPECT_NEAR(frame.right(), 799, 1);
    EXPECT_EQ(inkBox(p2, QRect(0, 0, 885, 650)), inkBox(ref.second, QRect(0, 0, 885, 650)));
    EXPECT_TRUE(tabShown());
}

TEST_F(CertificateTest, MemoLinesFollowTheOrderOfTheEntriesAcrossBothPages) {
    // The second option draws a dash for an empty field. The entry past the memo's last line gets
    // that dash.
    options(false, true, false);  // the entry past the last line shows its dash
    form.memo("ZMIENNA_A_STR1_DATA_MEMO", "a0\r\na1\r\na2");
    form.memo("ZMIENNA_B_STR2_DATA_MEMO", "b0");
    const char* names[] = {"ZMIENNA_A_STR1_DATA_MEMO01", "ZMIENNA_A_STR1_DATA_MEMO02", "ZMIENNA_B_STR2_DATA_MEMO07",
                           "ZMIENNA_A_STR1_DATA_MEMO03", "ZMIENNA_A_STR1_DATA_MEMO04", "ZMIENNA_A_STR1_DATA_MEMO05",
                           "ZMIENNA_A_STR1_DATA_MEMO06"};
    // The expected lines show memo A's count starting again at its first line after memo B's
    // entry. B's entry gets b0 even though its number is 07, and the seventh entry runs past a2
    // and draws as empty.
    const char* expected[] = {"a0", "a1", "b0", "a0", "a1", "a2", ""};
    std::vector<structCalibData> entries;
    std::vector<Field> fields;
    for (int i = 0; i < 7; ++i) {
        entries.push_back(entry(names[i], 100, 100 + 40 * i, 400, 130 + 40 * i));
        // Only memo B's entry, whose name says STR2, goes to page 2.
        fields.push_back({expected[i], entries.back(), i == 2 ? 2 : 1});
    }
    // An entry of a memo the form lacks changes no counter.
    entries.insert(entries.begin() + 1, entry("ZMIENNA_C_STR1_DATA_MEMO01", 500, 900, 800, 930));
    table("Wel2", entries);
    ASSERT_TRUE(draw(1, 2));
    auto ref = reference(fields);
    EXPECT_EQ(page(1), ref.first);
    EXPECT_EQ(page(2), ref.second);
}

TEST_F(CertificateTest, AOnePageTypeAfterATwoPageTypeLeavesPageTwoEmptyAndItsTabHidden) {
    form.edit("ZMIENNA_X_STR1_DATA_EDIT", "jeden");
    form.edit("ZMIENNA_Y_STR2_DATA_EDIT", "dwa");
    table("Wel7", {entry("ZMIENNA_X_STR1_DATA_EDIT", 100, 100, 400, 130), entry("ZMIENNA_Y_STR2_DATA_EDIT", 100, 100, 400, 130)});
    table("Wel3", {entry("ZMIENNA_X_STR1_DATA_EDIT", 100, 300, 400, 330)});
    installBackground();
    ASSERT_TRUE(draw(6, 2));
    EXPECT_FALSE(inkBox(page(2)).isNull());
    EXPECT_TRUE(tabShown());
    // Type 2 reads Wel3, which is one page. Page 2 must come out empty and the tab hidden,
    // whatever the two-page drawing before it left.
    ASSERT_TRUE(draw(2, 1));
    EXPECT_TRUE(inkBox(page(2)).isNull());
    QRect p1 = inkBox(page(1));
    // The only Wel3 entry starts at y 300, so any ink above 290 would be left over from the Wel7
    // drawing at y 100.
    EXPECT_GT(p1.top(), 290) << "nothing of the first drawing is left";
    EXPECT_FALSE(tabShown());
    // The preview shows both pages over the background, page units offset by 74.
    QImage shown = main->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GE(shown.width(), render::kPreviewRight);
    ASSERT_GE(shown.height(), render::kPreviewBottom);
    QRect onScreen = inkBox(shown, QRect(80, 80, 870, 1300));
    EXPECT_NEAR(onScreen.left(), p1.left() + 74, 2);
    EXPECT_NEAR(onScreen.top(), p1.top() + 74, 2);

    // A print drawing leaves the preview as it was and sets the print dialog's page count.
    const qint64 before[2] = {main->Image1->pixmap().cacheKey(), main->Image2->pixmap().cacheKey()};
    TFDrukuj printDialog;
    // The print drawing reports its page count through the global FDrukuj. It points at a local
    // dialog only for this call and is cleared before that dialog goes out of scope.
    FDrukuj = &printDialog;
    ASSERT_TRUE(draw(6, 2, true));
    FDrukuj = nullptr;
    EXPECT_EQ(printDialog.iPageCount, 2);
    EXPECT_TRUE(main->bPrintMode);
    EXPECT_FALSE(inkBox(page(2)).isNull());
    EXPECT_EQ(main->Image1->pixmap().cacheKey(), before[0]);
    EXPECT_EQ(main->Image2->pixmap().cacheKey(), before[1]);
}

TEST_F(CertificateTest, WithoutTheBackgroundFileThePageIsDrawnOverWhatTheImageHolds) {
    form.edit("ZMIENNA_X_STR1_DATA_EDIT", "jeden");
    table("Wel1", {entry("ZMIENNA_X_STR1_DATA_EDIT", 100, 100, 400, 130)});
    // There is no installBackground() here, so the drawing lands on the 400 by 300 white pixmap
    // already in Image1, and the pixmap keeps its size.
    QPixmap old(400, 300);
    old.fill(Qt::white);
    main->Image1->setPixmap(old);
    main->Image2->setPixmap(QPixmap());
    ASSERT_TRUE(draw(0, 2));
    QImage shown = main->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.size(), QSize(400, 300));
    QRect ink = inkBox(shown);
    // The ink starts at x1 100 plus the preview offset of 74 and ends above y2 130 plus 74.
    EXPECT_NEAR(ink.left(), 174, 2);
    EXPECT_LT(ink.bottom(), 130 + 74);
    // Image2 was given a null pixmap and stays null, even though the type has two pages.
    EXPECT_TRUE(main->Image2->pixmap().isNull());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CertificateTest, FailuresShowTheirMessageAndDrawNothing) {
    form.edit("ZMIENNA_X_STR1_DATA_EDIT", "jeden");
    table("Wel1", {entry("ZMIENNA_X_STR1_DATA_EDIT", 100, 100, 400, 130)});
    // A successful print drawing comes first, so each failure below can be seen to clear page 1
    // while leaving print mode and the tab as they were.
    ASSERT_TRUE(draw(0, 2, true));
    ASSERT_FALSE(inkBox(page(1)).isNull());
    EXPECT_TRUE(main->bPrintMode);
    {
        CppSQLite3DB db;
        db.OpenFile(lib().strFunGetCalibFilePath(false));
        // Type 4 reads Wel5, so dropping that table makes type 4 fail to load.
        db.ExecuteStatement("drop table Wel5");
    }
    // Type 4 fails on its missing table with an error. Types 9 and -1 lie outside the types 0 to 8
    // and give a warning instead.
    const struct {
        int type;
        std::wstring text;
        platform::Icon icon;
    } cases[] = {{4, L"B\u0142\u0105d podczas pr\u00f3by wczytania danych kalibracji.\n\nTablica nie istnieje: \nWel5",
                  platform::Icon::Error},
                 {9, L"Niepoprawny typ \u015bwiadectwa", platform::Icon::Warning},
                 {-1, L"Niepoprawny typ \u015bwiadectwa", platform::Icon::Warning}};
    for (const auto& c : cases) {
        // Puts ink on page 1 and print mode back before each case. Clearing the dialogs afterwards
        // leaves only the failure's own message to count.
        ASSERT_TRUE(draw(0, 2, true));
        dialogs.clear();
        // The failing request is a preview, yet bPrintMode keeps the value the print drawing set.
        EXPECT_FALSE(draw(c.type, 1));
        ASSERT_EQ(dialogs.shown.size(), 1u) << c.type;
        EXPECT_EQ(dialogs.shown[0].text, c.text);
        EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
        EXPECT_EQ(dialogs.shown[0].icon, c.icon);
        EXPECT_TRUE(inkBox(page(1)).isNull()) << c.type;
        EXPECT_TRUE(main->bPrintMode) << "mode unchanged";
        EXPECT_TRUE(tabShown()) << "tab unchanged";
    }
}

TEST_F(CertificateTest, EntriesAtTheIntLimitsDrawOnlyWhatFallsOnThePage) {
    // long long holds the limits exactly, and std::to_string writes them into the SQL unchanged.
    const long long lo = INT_MIN, hi = INT_MAX;
    struct Row {
        const char* name;
        long long x1, y1, x2, y2, size, align;
        const char* text;  // a control of the name with this text; none for lines and frames
    } rows[] = {
        {"A_STR1_LINIA_Z_KROPEK", lo, 0, hi, 500, 10, 0, nullptr},
        {"B_STR1_LINIA_Z_KROPEK", lo, 0, hi, lo, 10, 0, nullptr},
        {"C_STR1_LINIA_Z_KROPEK", lo, 0, hi, hi, 10, 0, nullptr},
        {"ZMIENNA_S_STR1_DATA_EDIT", lo, 0, hi, 700, 12, 1, "Srodek"},
        {"ZMIENNA_R_STR1_DATA_EDIT", 0, 0, hi, 800, 12, 2, "Prawy"},
        {"ZMIENNA_G_STR1_DATA_EDIT", 100, lo, 300, lo, 12, 0, "Gora"},
        {"ZMIENNA_D_STR1_DATA_EDIT", 100, hi, 300, hi, 12, 2, "Dol"},
        {"ZMIENNA_J_STR1_DATA_EDIT", lo, 0, 600, 900, 12, 3, "a b c d e f"},
        {"ZMIENNA_K_STR1_DATA_EDIT", lo, lo, hi, hi, 12, 3, "a b c d e f"},
        {"ZMIENNA_E_STR1_DATA_EDIT", lo, 0, hi, 1000, 12, 0, ""},
        {"ZMIENNA_F_STR2_DATA_EDIT", 100, 0, 800, hi, hi, 1, "Duzy"},
        {"ZMIENNA_H_STR2_DATA_EDIT", lo, lo, hi, hi, lo, 2, "Maly"},
        {"GRAFIKA: RAMKA 1", lo, lo, hi, hi, 10, 0, nullptr},
        {"GRAFIKA: RAMKA 2", lo, 100, 400, 200, 10, 0, nullptr},
    };
    {
        CppSQLite3DB db;
        db.OpenFile(lib().strFunGetCalibFilePath(false));
        db.ExecuteStatement("delete from Wel1");
        // The rows are written here rather than through table(), because they carry their own font
        // size and alignment, which table() fixes at 10 and 0.
        for (const Row& r : rows) {
            db.ExecuteStatement("insert into Wel1(name,x1,y1,x2,y2,font_name,font_size,font_align,version) values(" +
                                sqltext::literal(r.name) + "," + std::to_string(r.x1) + "," + std::to_string(r.y1) + "," +
                                std::to_string(r.x2) + "," + std::to_string(r.y2) + ",'Arial'," + std::to_string(r.size) +
                                "," + std::to_string(r.align) + ",1)");
            // Lines and frames have no text and get no control.
            if (r.text) form.edit(r.name, QString::fromLatin1(r.text));
        }
    }
    options(true, true, false);  // clipped text, and a dash for the empty field
    for (bool print : {false, true}) {
        SCOPED_TRACE(print ? "print" : "preview");
        ASSERT_TRUE(draw(0, 2, print));
        const QImage p1 = page(1), p2 = page(2);
        // The dots of the line from INT_MIN to INT_MAX cross the whole page, every 6 units from x = 4.
        EXPECT_GE(inkRuns(p1, QRect(0, 480, 885, 25)), 147);
        EXPECT_LE(inkRuns(p1, QRect(0, 480, 885, 25)), 148);
        // Centred between INT_MIN and INT_MAX: about x = 0, half of it cut off.
        QRect centred = inkBox(p1, QRect(0, 660, 885, 45));
        ASSERT_FALSE(centred.isNull());
        EXPECT_EQ(centred.left(), 0);
        EXPECT_LT(centred.right(), 40);
        EXPECT_TRUE(inkBox(p1, QRect(0, 760, 885, 45)).isNull()) << "ends at INT_MAX";
        // Justified from INT_MIN: only the last word, pinned at x2, is on the page.
        QRect justified = inkBox(p1, QRect(0, 860, 885, 45));
        ASSERT_FALSE(justified.isNull());
        EXPECT_NEAR(justified.right() + 1, 600, 2);
        EXPECT_GT(justified.left(), 580);
        // The empty field's dash runs across the page.
        EXPECT_EQ(inkBox(p1, QRect(0, 980, 885, 20)), QRect(QPoint(0, 990), QPoint(884, 990)));
        // The bands above the line and below the dash stay blank, so rows B, C, G, D and K, with
        // coordinates at the limits, leave no ink there.
        EXPECT_TRUE(inkBox(p1, QRect(0, 0, 885, 470)).isNull());
        EXPECT_TRUE(inkBox(p1, QRect(0, 1010, 885, 304)).isNull());
        // Page 2: of the frames only the one from INT_MIN to 400 shows: its right stroke and its rows.
        EXPECT_EQ(inkBox(p2), QRect(QPoint(0, 100), QPoint(399, 199)));
        EXPECT_TRUE(inkBox(p2, QRect(QPoint(0, 101), QPoint(398, 198))).isNull());
    }
}

// The shipped calibration over forms filled in as a user would.
class ShippedTypesTest : public formstest::Forms49Test {
protected:
    std::unique_ptr<TFGlowna> main;
    // SetUp points the forms library at main's objFunction, and TearDown releases main before the
    // base fixture tears down.
    void SetUp() override {
        Forms49Test::SetUp();
        installShippedCalibration();
        main = std::make_unique<TFGlowna>();
        forms::setLib(&main->objFunction);
        main->objFunction.vFunCreatePageMetafiles();
    }
    void TearDown() override {
        main.reset();
        Forms49Test::TearDown();
    }
};

TEST_F(ShippedTypesTest, EveryTypeOfAFilledInLearnerDrawsWithoutAWarning) {
    learner("Anna", "Kowalska", 1, "1 stycznia", "1990", "Kraków", "małopolskie", "90010112345");
    forms::TableForm* all[] = {w1.get(), w2.get(), w3.get(), w4.get(), w5.get(), w6.get(), w7.get(), w8.get(), w9.get()};
    // Page counts by zero-based type: types 1, 2 and 7, that is Wel1, Wel2 and Wel7, have two
    // pages.
    const int pages[] = {2, 2, 1, 1, 1, 1, 2, 1, 1};
    for (int t = 0; t < 9; ++t) {
        for (int i = 0; i < all[t]->componentCount(); ++i) {
            QWidget* w = all[t]->component(i);
            const QString name = all[t]->componentName(i);
            // Every edit and combo box gets a value and every memo gets two lines, as a user
            // filling in the form would.
            if (name.contains("_DATA_EDIT") || name.contains("_DATA_COMBOBOX")) forms::TableForm::setControlText(w, "Wartosc");
            if (name.contains("_DATA_MEMO")) forms::TableForm::setControlText(w, "wiersz 1\r\nwiersz 2");
        }
        ASSERT_TRUE(vFunDrawCertificate(main.get(), all[t], false, t, pages[t])) << t;
        EXPECT_TRUE(dialogs.shown.empty()) << "type " << t + 1;
        EXPECT_FALSE(inkBox(pageImage(*main->objFunction.pMetafilePage1)).isNull()) << "type " << t + 1;
        if (pages[t] == 2) {
            EXPECT_FALSE(inkBox(pageImage(*main->objFunction.pMetafilePage2)).isNull()) << "type " << t + 1;
        }
    }
}

TEST_F(ShippedTypesTest, TypesOneToThreeShipTheirVariableFieldsOnlyAndLaterTypesTheirLabelsToo) {
    for (int t = 1; t <= 9; ++t) {
        RecordList<structCalibData> entries;
        // Reads each of the tables Wel1 to Wel9 from the user's calibration file.
        ASSERT_TRUE(fn.bFunCalibLoadData(fn.strFunGetCalibFilePath(false), "Wel" + std::to_string(t), &entries));
        int labels = 0, variables = 0;
        for (const auto& e : entries) {
            if (e->name.find("_DATA_LABEL") != std::string::npos) ++labels;
            // rfind from position 0 can only match at the start, so this counts names that begin
            // with ZMIENNA_.
            if (e->name.rfind("ZMIENNA_", 0) == 0) ++variables;
        }
        EXPECT_GT(variables, 0) << t;
        if (t <= 3) EXPECT_EQ(labels, 0) << t;
        else EXPECT_GT(labels, 0) << t;
    }
}

}  // namespace

namespace {

using namespace rendertest;

class CalibUpgradeLabelsTest : public testenv::DataFolderTest {};

TEST_F(CalibUpgradeLabelsTest, StartUpUpgradeDropsTheFixedTextsOfAnInstalledCalibration) {
    // A calibration installed by the build that still shipped the fixed texts
    // of types 1 to 3, one entry adjusted by the user.
    installShippedCalibration();
    const std::string user = fn.strFunGetCalibFilePath(false);
    {
        CppSQLite3DB db;
        db.OpenFile(user);
        for (const char* t : {"Wel1", "Wel2", "Wel3"}) {
            // Marks every entry as version 1 and adds a label entry to each of types 1 to 3.
            db.ExecuteStatement(std::string("update ") + t + " set version=1");
            db.ExecuteStatement(std::string("insert into ") + t +
                                "(name,x1,y1,x2,y2,font_name,font_size,font_align,version) "
                                "values('STALY_Tytul_STR1_DATA_LABEL',10,10,200,40,'Arial',12,0,1)");
            // The last entry moved by the user.
            db.ExecuteStatement(std::string("update ") + t + " set x1=777 where rowid=(select max(rowid) from " + t +
                                " where name not like '%_DATA_LABEL%')");
        }
    }
    // Runs the start-up upgrade of the user's file against the staged shipped calibration. On
    // failure the library's error text is printed.
    ASSERT_TRUE(fn.bFunCalibCheckChanges(testenv::stagedFile("ustawienia/wel_kalibracja.sqset"), user))
        << fn.ossError.str();
    CppSQLite3DB db;
    db.OpenFile(user);
    for (const char* t : {"Wel1", "Wel2", "Wel3"}) {
        // After the upgrade, types 1 to 3 hold no labels, keep their other entries, and keep the
        // user's x1 of 777 on exactly one entry.
        EXPECT_EQ(db.RunScalar(std::string("select count(*) from ") + t + " where name like '%_DATA_LABEL%'"), 0) << t;
        EXPECT_GT(db.RunScalar(std::string("select count(*) from ") + t), 0) << t;
        EXPECT_EQ(db.RunScalar(std::string("select count(*) from ") + t + " where x1=777"), 1) << t;
    }
    // Type 4's labels are left in place.
    EXPECT_GT(db.RunScalar("select count(*) from Wel4 where name like '%_DATA_LABEL%'"), 0);
}

}  // namespace
