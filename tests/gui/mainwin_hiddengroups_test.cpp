// The Import command tells the user which learner groups of a damaged older
// file were read as another learner's lines (the tree cannot show them), and
// says nothing new of a sound file.
#include "MainWinFixture.h"
#include "support/WelText.h"

using namespace mwtest;
using namespace testenv;

namespace {

const char* const kDamaged =
    "\nwygląda na uszkodzony. Niektóre grupy danych słuchaczy nie zostały odczytane jako osobni słuchacze, "
    "a ich wiersze odczytano jako dane innego słuchacza.\n";
const char* const kUnchanged = "\nSam plik nie został zmieniony.";

class HiddenGroupsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
    }

    // Runs Import on the text (Windows-1250 on disk) as the user does; the
    // file's bytes must be the same afterwards.
    std::string import(const std::string& utf8Text) {
        std::string path = home.path("stary.wel");
        writeFile(path, A(utf8Text.c_str()));
        main->bModified = false;  // no save question
        dialogs.clear();
        dialogs.queueFile(path);
        main->Importuj1Click();
        EXPECT_EQ(readFile(path), A(utf8Text.c_str()));
        return path;
    }

    std::vector<platform::ScriptedDialogs::Shown> boxes() {
        std::vector<platform::ScriptedDialogs::Shown> out;
        for (const auto& s : dialogs.shown)
            if (s.kind == platform::ScriptedDialogs::Shown::Message) out.push_back(s);
        return out;
    }

    // The warning as the user reads it: the file, then the groups under the
    // learner that took them (UTF-8 here).
    static std::wstring warning(const std::string& path, const std::string& groups) {
        return textcodec::utf8ToWide("Plik\n" + path + kDamaged + groups + kUnchanged);
    }

    void expectWarning(const platform::ScriptedDialogs::Shown& box, const std::wstring& text) {
        EXPECT_EQ(box.caption, L"Import");
        EXPECT_EQ(box.icon, platform::Icon::Warning);
        EXPECT_EQ(box.text, text) << textcodec::wideToUtf8(box.text);
    }
};

TEST_F(HiddenGroupsTest, DamagedFilesNameTheGroupsThatFollowAndASoundFileShowsNoBox) {
    const std::string kowalski = "<DANE WELMINEN DLA: Kowalski Jan>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>80010112345\n";
    const std::string rest = welLearnerGroup("Żółkiewska Łucja", "90020254321") +
                             welLearnerGroup("Nowak Anna", "70010112345");
    const std::string both = "\nGrupy odczytane jako dane słuchacza z wiersza 1: Kowalski Jan\n"
                             "  wiersz %1: Żółkiewska Łucja\n  wiersz %2: Nowak Anna\n";
    struct Case {
        const char* what;
        std::string text;
        std::string groups;  // none: no box
        int learners;        // in the tree afterwards
    };
    const Case cases[] = {
        {"an empty line between two sections",
         kowalski + "</DANE UCZNIA>\n<WELMINENIE 1>\n<A_DATA_EDIT>a\n</WELMINENIE 1>\n\n<WELMINENIE 2>\n"
                    "<A_DATA_EDIT>b\n</WELMINENIE 2>\n</KONIEC DANYCH WELMINEN>\n" + rest,
         QString::fromStdString(both).arg(13).arg(22).toStdString(), 1},
        {"a section without its closing marker",
         kowalski + "</DANE UCZNIA>\n<WELMINENIE 4>\n<A_DATA_EDIT>a\n</KONIEC DANYCH WELMINEN>\n" + rest,
         QString::fromStdString(both).arg(8).arg(17).toStdString(), 1},
        // The hidden group's own "</DANE UCZNIA>" closes the block; the one after it is a learner.
        {"a learner block never closed", kowalski + "<A_DATA_EDIT>a\n" + rest,
         "\nGrupy odczytane jako dane słuchacza z wiersza 1: Kowalski Jan\n  wiersz 5: Żółkiewska Łucja\n", 2},
        {"a well-formed file of several learners",
         welLearnerGroup("Kowalski Jan", "80010112345") + rest + welLearnerGroup("Lis Ola", "72010100000"), "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = import(c.text);
        auto shown = boxes();
        ASSERT_EQ(shown.size(), c.groups.empty() ? 0u : 1u)
            << (shown.empty() ? std::string() : textcodec::wideToUtf8(shown[0].text));
        if (!shown.empty()) expectWarning(shown[0], warning(path, c.groups));
        EXPECT_EQ(main->TreeView->topLevelItemCount(), c.learners);
    }
}

TEST_F(HiddenGroupsTest, TheFirstTenGroupsAreNamedThenHowManyMore) {
    // A section never closed in the first learner, a second learner whose
    // end marker is missing: twelve groups hidden in all, under two learners.
    std::string text = "<DANE WELMINEN DLA: Kowalski Jan>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>1\n</DANE UCZNIA>\n"
                       "<WELMINENIE 4>\n";
    std::string groups = "\nGrupy odczytane jako dane słuchacza z wiersza 1: Kowalski Jan\n";
    long line = 6;
    for (int n = 0; n < 4; ++n, line += 9) {
        text += welLearnerGroup("Uczeń " + std::to_string(n), std::to_string(100 + n));
        groups += "  wiersz " + std::to_string(line) + ": Uczeń " + std::to_string(n) + "\n";
    }
    text += "</WELMINENIE 4>\n</KONIEC DANYCH WELMINEN>\n"
            "<DANE WELMINEN DLA: Nowak Anna>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>2\n</DANE UCZNIA>\n";
    groups += "\nGrupy odczytane jako dane słuchacza z wiersza 44: Nowak Anna\n";
    line = 48;
    for (int n = 4; n < 12; ++n, line += 9) {
        text += welLearnerGroup("Uczeń " + std::to_string(n), std::to_string(100 + n));
        if (n < 10) groups += "  wiersz " + std::to_string(line) + ": Uczeń " + std::to_string(n) + "\n";
    }
    groups += "\nLiczba dalszych takich grup: 2\n";
    std::string path = import(text);
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    expectWarning(shown[0], warning(path, groups));
    EXPECT_EQ(main->TreeView->topLevelItemCount(), 2);
}

TEST_F(HiddenGroupsTest, AFailedImportShowsItsErrorThenTheHiddenGroups) {
    // The second "Kowalski" stops the import: the document stays as it was.
    addLearner("Lis", "Ola", "72010100000");
    std::string text = "<DANE WELMINEN DLA: Kowalski Jan>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>80010112345\n"
                       "</DANE UCZNIA>\n<WELMINENIE 4>\n" +
                       welLearnerGroup("Żółkiewska Łucja", "90020254321", "WELMINENIE 4") +
                       welLearnerGroup("Kowalski Jan", "80010112345");
    std::string path = import(text);
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].icon, platform::Icon::Error);
    EXPECT_NE(shown[0].text.find(L"80010112345"), std::wstring::npos) << textcodec::wideToUtf8(shown[0].text);
    expectWarning(shown[1], warning(path, "\nGrupy odczytane jako dane słuchacza z wiersza 1: Kowalski Jan\n"
                                          "  wiersz 6: Żółkiewska Łucja\n"));
    EXPECT_EQ(treeTexts(), QStringList({Q("Lis Ola")}));
}

}  // namespace
