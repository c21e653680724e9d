// "Instrukcja obsługi" and the tool button "Pomoc": the shipped help goes to
// the desktop's program for it, and whatever stops it is said in a box that
// names the help file.
#include <QAction>
#include <QToolButton>

#include "MainWinFixture.h"
#include "help_support.h"

using namespace mwtest;

namespace {

class HelpTest : public MainWindowTest {};

TEST_F(HelpTest, HelpOpensOrABoxNamesTheHelpFile) {
    const std::string shipped = main->strProgramDir + "/Rudorareda.html";
    ASSERT_TRUE(testenv::exists(shipped));
    struct Case {
        const char* what;
        int xdgOpen;          // the stub's exit code; -1: no xdg-open at all
        bool helpMissing;
        const char* reason;   // in the box; null: the help opened and no box
    } cases[] = {
        {"opened", 0, false, nullptr},
        {"no program for the file", 3, false, "nie ma programu, który otwiera plik pomocy (przeglądarki internetowej)"},
        {"xdg-open failed", 4, false, "nie ma programu, który otwiera plik pomocy"},
        {"no xdg-open", -1, false, "nie ma programu, który otwiera plik pomocy"},
        {"help file missing", 0, true, "Nie ma pliku pomocy."},
    };
    const std::function<void()> commands[] = {[&] { main->action("Instrukcjaobsugi1")->trigger(); },
                                              [&] { main->toolButton("PomocToolButton")->click(); }};
    for (const Case& c : cases)
        for (const auto& command : commands) {
            SCOPED_TRACE(c.what);
            main->strProgramDir = c.helpMissing ? home.path("bez-pomocy") : std::string(WEL_STAGE_DIR);
            const std::string help = main->strProgramDir + "/Rudorareda.html";
            helptest::HelpOutcome out = helptest::runHelp(home, dialogs, c.xdgOpen, command);
            if (!c.reason) {
                EXPECT_EQ(out.opened, help);
                EXPECT_TRUE(out.boxes.empty());
                continue;
            }
            EXPECT_EQ(out.opened, c.helpMissing || c.xdgOpen < 0 ? "" : help);
            ASSERT_EQ(out.boxes.size(), 1u);
            const std::wstring& text = out.boxes[0].text;
            EXPECT_EQ(text.rfind(textcodec::utf8ToWide("Nie można otworzyć instrukcji obsługi."), 0), 0u);
            EXPECT_NE(text.find(textcodec::utf8ToWide(c.reason)), std::wstring::npos) << textcodec::wideToUtf8(text);
            EXPECT_NE(text.find(textcodec::utf8ToWide("Plik pomocy:\n" + help)), std::wstring::npos);
            EXPECT_EQ(out.boxes[0].caption, textcodec::utf8ToWide("Instrukcja obsługi"));
            EXPECT_EQ(out.boxes[0].icon, platform::Icon::Warning);
        }
}

}  // namespace
