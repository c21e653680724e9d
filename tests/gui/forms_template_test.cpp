// The school-data template form: its tabs and controls, the template stored
// in the templates file and read back, and its failures.
#include <QTabWidget>

#include "forms/FormTables.h"
#include "forms_support.h"
#include "storage/FileSys.h"

using namespace formstest;

namespace {

// Fixture for the template form: on top of the forms built by FormsTest it adds helpers for the
// form's control names and for the rows stored under "school_data" in the templates file.
class TemplateTest : public FormsTest {
protected:
    // The templates file path comes from the library, so the tests read and write the same file
    // the form uses.
    std::string templates() { return fn.strFunGetTemplateFilePath(); }
    // Collects, in the form's component order, every component name that contains part; "_DATA_"
    // therefore matches edits and memos alike.
    std::vector<std::string> dataNames(const char* part) {
        std::vector<std::string> out;
        for (int i = 0; i < szk->componentCount(); ++i)
            if (szk->componentName(i).contains(QLatin1String(part))) out.push_back(szk->componentName(i).toStdString());
        return out;
    }
    // A failed read counts as a test failure but does not stop the caller, which goes on checking
    // the rows as they stand.
    RecordList<structDataRow> stored() {
        RecordList<structDataRow> rows;
        EXPECT_TRUE(fn.bFunSqlTemplateReadData(templates(), "school_data", &rows));
        return rows;
    }
};

}  // namespace

TEST_F(TemplateTest, FiveTabsWith150EditsAnd59DataMemos) {
    EXPECT_EQ(szk->windowTitle(), "Szablon danych");
    const char* tabs[] = {"Zaświadczenie nr 1", "Zaświadczenie nr 2", "Zaświadczenie nr 3", "Zaświadczenie 8",
                          "Zaświadczenie 9"};
    ASSERT_EQ(szk->PageControl1->count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(szk->PageControl1->tabText(i), U(tabs[i]));
    auto* inner = qobject_cast<QTabWidget*>(szk->findComponent(QStringLiteral("pagecontrol2")));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->tabText(0), "strona 1");
    EXPECT_EQ(qobject_cast<QTabWidget*>(szk->findComponent(QStringLiteral("PageControl3")))->tabText(1), "Strona 2");
    // The 150 edits and 59 memos together make the 209 rows that a save writes in the next test.
    EXPECT_EQ(dataNames("_DATA_EDIT").size(), 150u);
    EXPECT_EQ(dataNames("_DATA_MEMO").size(), 59u);
    for (const char* n : {"ZMIENNA_Miejscowosc_WEL9_STR1_DATA_EDIT", "ZMIENNA_OdDnia2_STR1_DATA_EDIT",
                          "ZMIENNA_Rok_WEL3_DATA_EDIT", "ZMIENNA_OpisOrganizatora4_STR1_DATA_EDIT",
                          "ZMIENNA_WymiarGodzin25_STR2_DATA_EDIT", "Memo1", "Memo5", "Image1", "ImageSide1", "Image3"})
        EXPECT_NE(szk->findComponent(QString::fromLatin1(n)), nullptr) << n;
    // A repeated name would make findComponent return the earlier component, so the later one
    // would fail here.
    for (int i = 0; i < szk->componentCount(); ++i)  // no name repeats within the form
        EXPECT_EQ(szk->findComponent(szk->componentName(i)), szk->component(i)) << szk->componentName(i).toStdString();
    QWidget* lp15 = szk->findComponent(QStringLiteral("ZMIENNA_Lp15_STR2_DATA_MEMO"));
    EXPECT_FALSE(lp15->isEnabled());
}

// On a fresh folder, showing the form clears text typed beforehand, shows no box and writes 0 to
// create_school_data_template, which the catalogue install sets to 1.
TEST_F(TemplateTest, FirstShowOnAFreshFolderIsQuietEmptyAndMarksTheTemplateMade) {
    szk->setText("ZMIENNA_Nr_WEL3_DATA_EDIT", "left over");
    szk->show();
    EXPECT_TRUE(dialogs.shown.empty());
    for (const auto& n : dataNames("_DATA_")) EXPECT_EQ(szk->text(QString::fromStdString(n)), "") << n;
    int made = -1;
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("create_school_data_template", &made));
    EXPECT_EQ(made, 0);
    // Cancel only hides the form; nothing is written.
    szk->AnulujButtonClick();
    EXPECT_FALSE(szk->isVisible());
}

TEST_F(TemplateTest, SaveStoresEveryEditAndDataMemoAndShowBringsThemBack) {
    szk->show();
    // Double quotes and an apostrophe check that the value is stored and read back unaltered.
    szk->setText("ZMIENNA_Przez_STR1_DATA_EDIT", U("Szkoła \"Orzeł\" im. O'Neilla"));
    // A memo value with a CRLF break comes back as two lines.
    szk->setText("ZMIENNA_NazwaPrzedmiotu2_STR2_DATA_MEMO", "BHP\r\nPrawo pracy");
    szk->OKButtonClick();
    EXPECT_FALSE(szk->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());

    RecordList<structDataRow> rows = stored();
    ASSERT_EQ(rows.size(), 209u);
    // Rows come back in component order: k advances only on edits and memos, so row k must name
    // the k-th data control, each under id "DANE SZKOLY".
    std::size_t k = 0;
    for (int i = 0; i < szk->componentCount(); ++i) {
        QString n = szk->componentName(i);
        if (!n.contains("_DATA_EDIT") && !n.contains("_DATA_MEMO")) continue;
        EXPECT_EQ(rows[k]->id, "DANE SZKOLY");
        EXPECT_EQ(rows[k]->comp_name, n.toStdString());
        ++k;
    }

    // Showing again reloads from the file, so unsaved typing is replaced by the stored value.
    szk->setText("ZMIENNA_Przez_STR1_DATA_EDIT", "typed, not saved");
    szk->show();
    EXPECT_EQ(szk->text("ZMIENNA_Przez_STR1_DATA_EDIT"), U("Szkoła \"Orzeł\" im. O'Neilla"));
    EXPECT_EQ(szk->memoLines("ZMIENNA_NazwaPrzedmiotu2_STR2_DATA_MEMO"), QStringList({"BHP", "Prawo pracy"}));
}

TEST_F(TemplateTest, LoadSetsAnyNamedControlSkipsOthersAndReadsFilesWithoutMemoRows) {
    RecordList<structDataRow> rows;
    rows.push_back(row("DANE SZKOLY", "ZMIENNA_Nr_WEL3_DATA_EDIT", "1"));
    // Lower-case name and a different id still match, so a row is matched by its name alone,
    // letter case ignored.
    rows.push_back(row("INNE", "zmienna_rok_wel3_data_edit", "13"));  // any id, any case
    // An unknown name is skipped without a box.
    rows.push_back(row("DANE SZKOLY", "ZMIENNA_Nieznane_STR1_DATA_EDIT", "x"));
    // A control that is not a data edit is set too, as long as the form has one of that name.
    rows.push_back(row("DANE SZKOLY", "Label1", "etykieta"));
    // The same name a second time: the later row wins, so the edit ends with "2", not "1".
    rows.push_back(row("DANE SZKOLY", "ZMIENNA_Nr_WEL3_DATA_EDIT", "2"));
    ASSERT_TRUE(fn.bFunSqlTemplateWriteData(templates(), "school_data", &rows));
    szk->setText("ZMIENNA_Lp1_STR2_DATA_MEMO", "typed");
    szk->show();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(szk->text("ZMIENNA_Nr_WEL3_DATA_EDIT"), "2");
    EXPECT_EQ(szk->text("ZMIENNA_Rok_WEL3_DATA_EDIT"), "13");
    EXPECT_EQ(szk->text("Label1"), "etykieta");
    EXPECT_EQ(szk->text("ZMIENNA_Lp1_STR2_DATA_MEMO"), "");  // no memo rows: emptied, not kept
}

TEST_F(TemplateTest, FailuresShowTheirBoxAndTheFormStaysOpenWithTheEntries) {
    // Something that is no database where the templates file belongs.
    std::string path = templates();
    // 4096 bytes of 'x' stand where the templates file belongs, so both reading and saving fail.
    testenv::writeFile(path, std::string(4096, 'x'));
    szk->show();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    // rfind with position 0 tests that the text starts with the message; the error detail follows
    // the blank line.
    EXPECT_EQ(dialogs.shown[0].text.rfind(L"B\u0142\u0105d podczas odczytu danych.\n\n", 0), 0u);

    szk->setText("ZMIENNA_Nr_WEL3_DATA_EDIT", "7");
    szk->OKButtonClick();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text.rfind(L"B\u0142\u0105d podczas pr\u00F3by zapisania danych do pliku.\n\n", 0), 0u);
    // A failed save keeps the form open and leaves the typed "7" in place.
    EXPECT_TRUE(szk->isVisible());
    EXPECT_EQ(szk->text("ZMIENNA_Nr_WEL3_DATA_EDIT"), "7");
    szk->AnulujButtonClick();
    EXPECT_FALSE(szk->isVisible());
}
