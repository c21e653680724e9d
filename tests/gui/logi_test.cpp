// The log viewer: the error rows oldest first, an empty list without a log,
// and the log file handed to the mail client (a stub xdg-email on a
// test-only PATH).
#include <sys/stat.h>

#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <cstdlib>

#include "MainWinFixture.h"
#include "maintenance/LogiUnit.h"

using namespace mwtest;
using namespace testenv;

namespace {

class LogiTest : public MainWindowTest {
protected:
    std::unique_ptr<TFLogi> logi;
    std::string oldPath;
    std::string stubDir;

    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        dialogs.clear();
        logi = std::make_unique<TFLogi>();
        FLogi = logi.get();
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        stubDir = home.path("bin");
        ::mkdir(stubDir.c_str(), 0700);
        ::setenv("PATH", stubDir.c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath.c_str(), 1);
        FLogi = nullptr;
        logi.reset();
        MainWindowTest::TearDown();
    }

    std::string logFile() { return dataDir() + "/logs.sqdb"; }
    void log(const std::string& fun, const std::string& info) {
        fn.ossError.str(info);
        fn.vFunSqlWriteLog(fun, 0);
    }
    std::vector<QStringList> rows() {
        std::vector<QStringList> out;
        for (int i = 0; i < logi->LogsListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = logi->LogsListView->topLevelItem(i);
            out.push_back({it->text(0), it->text(1), it->text(2)});
        }
        return out;
    }
    // An xdg-email that writes its arguments, one a line, and ends with code.
    std::string stub(int code) {
        std::string out = home.path("mail-args");
        std::string script = stubDir + "/xdg-email";
        writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + "'\nexit " + std::to_string(code) + "\n");
        ::chmod(script.c_str(), 0700);
        return out;
    }
    void setSupport(const std::string& address) {
        ASSERT_TRUE(main->objFunction.bFunSqlSettingWriteValue("support_mail", address));
    }
};

TEST_F(LogiTest, ListsTheErrorRowsOldestFirstOncePerShowing) {
    log("bFunPierwsza()", A("Błąd pierwszy"));
    log("bFunDruga()", A("Błąd podczas zapisu:\nżółw"));
    log("bFunTrzecia()", "SQL exception:\nSQLITE_BUSY");
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        logi->show();
        std::vector<QStringList> r = rows();
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[0][1], Q("bFunPierwsza()"));
        EXPECT_EQ(r[0][2], Q("Błąd pierwszy"));
        EXPECT_EQ(r[1][1], Q("bFunDruga()"));
        EXPECT_EQ(r[1][2], Q("Błąd podczas zapisu:\nżółw"));
        EXPECT_EQ(r[2][1], Q("bFunTrzecia()"));
        EXPECT_EQ(r[2][2], Q("SQL exception:\nSQLITE_BUSY"));
        // The time stamp as the log store wrote it.
        EXPECT_TRUE(QRegularExpression("^\\d{4}\\.\\d{1,2}\\.\\d{1,2} \\d{1,2}:\\d{1,2}:\\d{1,2}$")
                        .match(r[0][0])
                        .hasMatch())
            << r[0][0].toStdString();
        logi->hide();
    }
    // A row written while the viewer is open shows at the next showing.
    logi->show();
    log("bFunCzwarta()", "x");
    EXPECT_EQ(rows().size(), 3u);
    logi->hide();
    logi->show();
    EXPECT_EQ(rows().size(), 4u);
    logi->hide();
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(LogiTest, MissingOrUnreadableLogGivesAnEmptyListAndNoBox) {
    log("bFunStara()", "stary");
    logi->show();
    logi->hide();
    ::unlink(logFile().c_str());
    struct Case {
        const char* what;
        const char* content;  // nullptr: no log file
    } cases[] = {{"missing", nullptr}, {"not a database", "to nie jest baza danych, tylko tekst............"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content) writeFile(logFile(), std::string(c.content) + std::string(4096, '.'));
        logi->show();
        EXPECT_EQ(logi->LogsListView->topLevelItemCount(), 0);
        EXPECT_TRUE(dialogs.shown.empty());
        logi->hide();
    }
}

TEST_F(LogiTest, SendHandsSubjectBodyLogAndAddressToTheMailClient) {
    setSupport("pomoc@example.pl");
    log("bFunPierwsza()", "x");
    std::string args = stub(0);
    logi->show();
    ASSERT_TRUE(logi->BitBtn2->isEnabled());
    logi->BitBtn2->click();
    EXPECT_EQ(readFile(args), "--subject\nLogi\n--body\nLogi programu Korvani-Brevinor\n--attach\n" + logFile() +
                                  "\npomoc@example.pl\n");
    // The user is told first that the log goes with the message; no error.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Information);
    EXPECT_NE(dialogs.shown[0].text.find(textcodec::utf8ToWide(logFile())), std::wstring::npos);
    EXPECT_TRUE(logi->isVisible());
    logi->hide();
}

TEST_F(LogiTest, FailingOrMissingMailClientGivesTheErrorBox) {
    setSupport("pomoc@example.pl");
    for (bool present : {true, false}) {
        SCOPED_TRACE(present);
        ::unlink((stubDir + "/xdg-email").c_str());
        if (present) stub(3);
        dialogs.clear();
        size_t logBefore = logRows().size();
        logi->show();
        logi->BitBtn2->click();
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[1].text, textcodec::utf8ToWide("Błąd podczas próby wysłania maila"));
        EXPECT_EQ(dialogs.shown[1].caption, textcodec::utf8ToWide("Błąd"));
        EXPECT_EQ(dialogs.shown[1].icon, platform::Icon::Error);
        EXPECT_EQ(logRows().size(), logBefore) << "nothing is logged";
        EXPECT_TRUE(logi->isVisible());
        logi->hide();
    }
}

TEST_F(LogiTest, SendIsOfferedOnlyForAPlainSupportAddress) {
    std::string args = stub(0);
    struct Case {
        const char* address;
        bool usable;
    } cases[] = {
        {"", false},
        {"pomoc@example.pl", true},
        {"jan.kowalski+logi@poczta.example.com", true},
        {"--utf8@example.pl", false},
        {"pomoc@example.pl?attach=/etc/passwd", false},
        {"pomoc@example.pl,inny@example.pl", false},
        {"pomoc@example.pl --cc x@example.pl", false},
        {"bez-malpy", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        setSupport(c.address);
        logi->show();
        EXPECT_EQ(logi->BitBtn2->isEnabled(), c.usable);
        logi->hide();
        ::unlink(args.c_str());
        EXPECT_EQ(main->objFunction.bFunSendMail("Logi", c.address, "tresc", logFile(), "logs.sqdb"), c.usable);
        EXPECT_EQ(exists(args), c.usable) << "the client is started only for a usable address";
    }
}

}  // namespace
