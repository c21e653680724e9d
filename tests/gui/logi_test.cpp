// The log viewer: the error rows oldest first, an empty list without a log,
// and the log file handed to the mail client (a stub xdg-email on a
// test-only PATH).
#include <sys/stat.h>

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>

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

TEST_F(LogiTest, ShownAgainAfterAMinimiseTheViewerKeepsItsRowsAndSelection) {
    log("bFunPierwsza()", "x");
    log("bFunDruga()", "y");
    logi->show();
    QTreeWidgetItem* second = logi->LogsListView->topLevelItem(1);
    logi->LogsListView->setCurrentItem(second);
    log("bFunTrzecia()", "z");
    // The window manager hides and shows the window again: a spontaneous showing.
    logi->setWindowState(Qt::WindowMinimized);
    logi->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(rows().size(), 2u);
    ASSERT_NE(logi->LogsListView->currentItem(), nullptr);
    EXPECT_EQ(logi->LogsListView->currentItem()->text(1), Q("bFunDruga()"));
    EXPECT_TRUE(logi->LogsListView->currentItem()->isSelected());
    logi->hide();
    logi->show();
    EXPECT_EQ(rows().size(), 3u);
    logi->hide();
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
    // The client runs on its own: its arguments arrive when it has run.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(args),
                              "--subject\nLogi\n--body\nLogi programu Korvani-Brevinor\n--attach\n" + logFile() +
                                  "\npomoc@example.pl\n",
                              60000);
    // The user is told first that the log goes with the message; no error.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Information);
    EXPECT_NE(dialogs.shown[0].text.find(textcodec::utf8ToWide(logFile())), std::wstring::npos);
    EXPECT_TRUE(logi->isVisible());
    logi->hide();
}

TEST_F(LogiTest, AMailClientThatCannotBeStartedGivesTheErrorBox) {
    setSupport("pomoc@example.pl");
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"missing", [] {}},
        {"not executable", [&] { writeFile(stubDir + "/xdg-email", "#!/bin/sh\nexit 0\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink((stubDir + "/xdg-email").c_str());
        c.make();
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
        EXPECT_TRUE(logi->BitBtn2->isEnabled());
        logi->hide();
    }
}

// Qt's warnings while "Wyślij plik z logami" starts the client.
std::vector<QString> warnings;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) warnings.push_back(text);
}
void clickSend(TFLogi* logi) {
    QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    logi->BitBtn2->click();
    qInstallMessageHandler(previous);
}

TEST_F(LogiTest, TheViewerNeitherWaitsForTheMailClientNorEndsIt) {
    setSupport("pomoc@example.pl");
    // A client that keeps the command until its window is dealt with
    // (here: until the release file appears), then notes that it ended.
    std::string release = home.path("release"), done = home.path("done");
    std::string script = stubDir + "/xdg-email";
    writeFile(script, "#!/bin/sh\ni=0\nwhile [ ! -e '" + release + "' ] && [ $i -lt 200 ]; do /bin/sleep 0.05; i=$((i+1)); "
                      "done\necho $i >> '" + done + "'\n");
    ::chmod(script.c_str(), 0700);
    warnings.clear();

    // Sent, then the viewer closed with OK while the client still runs;
    // the viewer opens again from the menu.
    bool stillRunning = false, reopened = false;
    QTimer::singleShot(0, logi.get(), [&] {
        clickSend(logi.get());
        stillRunning = !exists(done);
        logi->BitBtn1->click();
    });
    main->Logiprogramu1Click();
    EXPECT_TRUE(stillRunning) << "the click waited for the client";
    EXPECT_FALSE(logi->isVisible());
    QTimer::singleShot(0, logi.get(), [&] {
        reopened = logi->isVisible();
        logi->BitBtn1->click();
    });
    main->Logiprogramu1Click();
    EXPECT_TRUE(reopened);

    // The program quits while the client runs: no failure is reported and
    // the client is not ended.
    QTimer::singleShot(0, [&] { main->Logiprogramu1Click(); });
    QTimer::singleShot(50, logi.get(), [&] { clickSend(logi.get()); });
    QTimer::singleShot(150, [] { QCoreApplication::exit(0); });
    qapp().exec();
    logi->hide();
    writeFile(release, "");
    auto ended = [&] {
        std::string text = readFile(done);
        return std::count(text.begin(), text.end(), '\n');
    };
    QTRY_COMPARE_WITH_TIMEOUT(ended(), 2L, 60000);
    for (const QString& w : warnings) ADD_FAILURE() << "warned: " << w.toStdString();
    // The information box before each send, and nothing else.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    for (const auto& s : dialogs.shown) EXPECT_EQ(s.icon, platform::Icon::Information);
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
        // The client is started only for a usable address (and runs on its own).
        if (c.usable) QTRY_VERIFY_WITH_TIMEOUT(exists(args), 60000);
        else EXPECT_FALSE(exists(args));
    }
}

}  // namespace
