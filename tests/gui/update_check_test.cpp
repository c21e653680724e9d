// The version check against a server of the test's own: which answers count,
// what each mode tells, the question, the hand-over to the update dialog.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "platform/core/Busy.h"

#include "update_support.h"

using namespace uptest;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using Mode = TestHttpServer::Mode;

namespace {

// The kind of box a check ended with, as told() sorts the one recorded box: none, the "no new
// version" notice, the Yes/No question, or the connection warning.
enum class Told { Nothing, NoNewVersion, Question, Warning };

// One server answer, given as status and body, with the outcome expected in each mode: silent is
// used for mode 1 and interactive for mode 0.
struct VersionCase {
    const char* name;
    int status;
    std::string body;
    Told silent, interactive;
};

// The recorded box texts are wide strings, so UTF-8 literals with Polish letters are converted
// through textcodec before comparing.
std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

class UpdateCheckTest : public UpdateTest {
protected:
    // Closes the update dialog with "Zamknij" whenever it stands shown and idle, counting the showings.
    void closeEveryShowing(QTimer& clicker, int& shows) {
        // Each tick clicks "Zamknij" only while the dialog is visible and not downloading, so a
        // showing is counted once it stands idle.
        QObject::connect(&clicker, &QTimer::timeout, [this, &shows] {
            if (dialog->isVisible() && !dialog->bDownloading()) {
                ++shows;
                dialog->btnClose->click();
            }
        });
        // Polls every 20 ms; a QTimer fires only while events are processed, as inside waitFor,
        // processEvents or a modal loop.
        clicker.start(20);
    }
    // Starts a check and waits, without running the event loop, until the
    // server has answered and the outcome lies queued for the GUI thread.
    void queueOutcome(int mode) {
        // Mode 0 is the interactive check and mode 1 the silent one, as the case table and
        // toldName's trace use them.
        update::vFunStartUpdateCheck(main.get(), mode);
        QElapsedTimer bound;  // only against a hang
        bound.start();
        while (update::bFunUpdateCheckFetching(main.get()) && bound.elapsed() < 60000) QThread::msleep(5);
        ASSERT_FALSE(update::bFunUpdateCheckFetching(main.get()));
        // At least one request must have reached the server, so the queued outcome comes from a
        // real answer.
        ASSERT_FALSE(server->requests().empty());
    }
    // More than one box fails the test, and a box matching none of the three shapes adds a failure
    // and counts as Nothing.
    Told told() {
        if (dialogs.shown.empty()) return Told::Nothing;
        EXPECT_EQ(dialogs.shown.size(), 1u);
        const auto& s = dialogs.shown.front();
        if (s.caption == W("Nowa wersja") && s.buttons == Buttons::YesNo && s.icon == Icon::Question)
            return Told::Question;
        // Matched with find because the notice also names both versions before this sentence, as
        // BoxTextsNameBothVersions shows.
        if (s.caption == L"" && s.icon == Icon::None && s.buttons == Buttons::Ok &&
            s.text.find(W("Brak nowej wersji do pobrania.")) != std::wstring::npos)
            return Told::NoNewVersion;
        if (s.text == W("Błąd podczas próby połączenia z internetem") && s.caption == W("Aktualizacja") &&
            s.icon == Icon::Warning && s.buttons == Buttons::Ok)
            return Told::Warning;
        ADD_FAILURE() << "unexpected box";
        return Told::Nothing;
    }
};

// Gives EXPECT_STREQ readable names, so a mismatch prints the outcomes rather than enum numbers.
const char* toldName(Told t) {
    switch (t) {
        case Told::Nothing: return "nothing";
        case Told::NoNewVersion: return "no new version";
        case Told::Question: return "question";
        case Told::Warning: return "warning";
    }
    // Reached only for a value outside the four enumerators, since the switch returns for each of
    // them.
    return "?";
}

TEST_F(UpdateCheckTest, EveryAnswerOfTheServerInBothModes) {
    const std::string html = "<html><head><title>Logowanie do sieci</title></head><body>Zaloguj</body></html>";
    // The running version is 1.2.4, as the box texts show: equal or lower offers give the notice
    // in mode 0 and nothing in mode 1, and higher offers ask in both modes. Malformed bodies and a
    // 403 warn only in mode 0, while 404 and 500 stay silent in both modes; the case names put a
    // version file at twelve bytes.
    const std::vector<VersionCase> cases = {
        {"1.2.4 (the same)", 200, versionFile(1, 2, 4), Told::Nothing, Told::NoNewVersion},
        {"1.2.5", 200, versionFile(1, 2, 5), Told::Question, Told::Question},
        {"1.3.0", 200, versionFile(1, 3, 0), Told::Question, Told::Question},
        {"2.0.0", 200, versionFile(2, 0, 0), Told::Question, Told::Question},
        {"1.2.3", 200, versionFile(1, 2, 3), Told::Nothing, Told::NoNewVersion},
        {"1.1.9", 200, versionFile(1, 1, 9), Told::Nothing, Told::NoNewVersion},
        {"0.9.9", 200, versionFile(0, 9, 9), Told::Nothing, Told::NoNewVersion},
        {"0.99.99", 200, versionFile(0, 99, 99), Told::Nothing, Told::NoNewVersion},
        {"9999.9999.9999 (the largest numbers)", 200, versionFile(9999, 9999, 9999), Told::Question, Told::Question},
        // Numbers outside 0 to 9999 are no version: the answer is no answer.
        {"-1.5.5", 200, versionFile(-1, 5, 5), Told::Nothing, Told::Warning},
        {"10000.0.0", 200, versionFile(10000, 0, 0), Told::Nothing, Told::Warning},
        {"1.2.10000", 200, versionFile(1, 2, 10000), Told::Nothing, Told::Warning},
        {"1.-3.0", 200, versionFile(1, -3, 0), Told::Nothing, Told::Warning},
        {"the first 12 bytes of a page", 200, "<html><head>", Told::Nothing, Told::Warning},
        {"12 bytes of text", 200, "HTTP/1.1 200", Told::Nothing, Told::Warning},
        {"404", 404, html, Told::Nothing, Told::Nothing},
        {"500", 500, html, Told::Nothing, Told::Nothing},
        {"404 with twelve bytes", 404, versionFile(2, 0, 0), Told::Nothing, Told::Nothing},
        {"403 page", 403, html, Told::Nothing, Told::Warning},
        {"200 HTML page", 200, html, Told::Nothing, Told::Warning},
        {"200 with 4 bytes", 200, versionFile(2, 0, 0).substr(0, 4), Told::Nothing, Told::Warning},
        {"200 with 13 bytes", 200, versionFile(2, 0, 0) + "x", Told::Nothing, Told::Warning},
        {"200 empty", 200, "", Told::Nothing, Told::Warning},
    };
    for (const VersionCase& c : cases) {
        // Mode 1 runs before mode 0 for each case, each pass with its own server and cleared
        // boxes.
        for (int mode : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (mode ? " silent" : " interactive"));
            // A fresh server per pass, so requests() holds only this pass's traffic and must count
            // exactly one.
            server = std::make_unique<TestHttpServer>();
            server->route(kVersionUrlPath, {c.status, c.body});
            setAddress(server->base());
            dialogs.clear();
            check(mode);
            Told expected = mode ? c.silent : c.interactive;
            EXPECT_STREQ(toldName(told()), toldName(expected));
            // No answer given (the question's default is No): nothing follows.
            EXPECT_FALSE(main->AktualizacjaTimer->isActive());
            auto requests = server->requests();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].path, kVersionUrlPath);
            // The check identifies itself to the server with this user agent.
            EXPECT_EQ(requests[0].userAgent, "UPDATE CHECK");
        }
    }
}

// Mode 0 with the same version gets the notice and mode 1 with 10.0.12 gets the question; each
// text lists the running version first and the server's second.
TEST_F(UpdateCheckTest, BoxTextsNameBothVersions) {
    struct {
        std::string body;
        int mode;
        const char* text;
    } rows[] = {
        {versionFile(1, 2, 4), 0,
         "Aktualna wersja programu to: 1.2.4\nWersja dostępna na serwerze to: 1.2.4\n\nBrak nowej wersji do pobrania."},
        {versionFile(10, 0, 12), 1,
         "Aktualna wersja programu to: 1.2.4\nWersja dostępna na serwerze to: 10.0.12\n\nCzy chcesz pobrać nową "
         "wersje programu ?"},
    };
    for (auto& r : rows) {
        // Reuses the fixture's server, replacing the route's reply for each row.
        server->route(kVersionUrlPath, {200, r.body});
        dialogs.clear();
        check(r.mode);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, W(r.text));
    }
}

TEST_F(UpdateCheckTest, UnreachableServerWarnsOnceFromTheMenuAndNeverAtStartUp) {
    // closedPort gives a port nothing listens on, so the connection fails: mode 1 stays silent and
    // mode 0 warns once.
    setAddress("http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()));
    check(1);
    EXPECT_TRUE(dialogs.shown.empty());
    check(0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(told(), Told::Warning);
}

TEST_F(UpdateCheckTest, YesHandsTheOfferToTheUpdateDialog) {
    server->route(kVersionUrlPath, {200, versionFile(2, 1, 0)});
    // The queued Yes answers the question; the update dialog's labels then hold 1.2.4 and 2.1.0,
    // and the timer is armed at 1000 ms.
    dialogs.queueAnswer(Answer::Yes);
    check(0);
    EXPECT_EQ(dialog->AWersjaLabel->text(), "1.2.4");
    EXPECT_EQ(dialog->NWersjaLabel->text(), "2.1.0");
    EXPECT_TRUE(main->AktualizacjaTimer->isActive());
    EXPECT_EQ(main->AktualizacjaTimer->interval(), 1000);
    // Stopped so the armed timer does not show the update dialog after the test's checks.
    main->AktualizacjaTimer->stop();
}

TEST_F(UpdateCheckTest, YesWithUnsavedChangesAsksToSaveFirst) {
    server->route(kVersionUrlPath, {200, versionFile(1, 2, 5)});
    // With unsaved changes a Yes brings a second box asking to save first, and the timer stays
    // off.
    main->bModified = true;
    dialogs.queueAnswer(Answer::Yes);
    check(1);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, W("Przed aktualizacją programu zapisz dane a następnie uruchom aktualizację."
                                       "\nPomoc->Sprawdź czy jest nowa wersja"));
    EXPECT_EQ(dialogs.shown[1].caption, W("Zapisz dane"));
    EXPECT_EQ(dialogs.shown[1].icon, Icon::None);
    EXPECT_FALSE(main->AktualizacjaTimer->isActive());
    // The labels already hold the offer.
    EXPECT_EQ(dialog->NWersjaLabel->text(), "1.2.5");
}

TEST_F(UpdateCheckTest, AddressDecidesTheMenuCommandAndAnyTraffic) {
    server->route(kVersionUrlPath, {200, versionFile(1, 2, 4)});
    QAction* item = main->action("Sprawdczyjestnowawersja1");
    ASSERT_TRUE(item);
    struct {
        std::string address;
        bool enabled;
    } rows[] = {{"", false}, {"file:///etc", false}, {"ftp://127.0.0.1", false}, {server->base(), true},
                {server->base() + "/", true}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.address);
        setAddress(r.address);
        // Re-evaluated after each setAddress, so the command's state follows the address just set.
        main->vFunEnableAddressCommands();
        EXPECT_EQ(item->isEnabled(), r.enabled);
        size_t before = server->requests().size();
        dialogs.clear();
        check(0);
        // Compared against the count before this row, since the server and its request list are
        // kept across rows.
        EXPECT_EQ(server->requests().size(), before + (r.enabled ? 1 : 0));
        EXPECT_EQ(dialogs.shown.size(), r.enabled ? 1u : 0u);
    }
    // The request path is the same with or without a trailing slash.
    for (auto& req : server->requests()) EXPECT_EQ(req.path, kVersionUrlPath);
}

TEST_F(UpdateCheckTest, ShippedSettingsHaveNoAddress) {
    CppSQLite3DB db;
    db.OpenFile(testenv::stagedFile("ustawienia/ustawienia.sqset"));
    // Reads the settings file as shipped, not the one installed in the test's data folder.
    CppSQLite3Query q = db.RunQuery("select text_value from settings where name='update_server_url'");
    ASSERT_FALSE(q.AtEnd());
    // The row exists and its value is an empty text; a NULL would come back as "null" from
    // StringAt.
    EXPECT_STREQ(q.StringAt(0, "null"), "");
}

TEST_F(UpdateCheckTest, StartUpAsksAboutANewerVersion) {
    server->route(kVersionUrlPath, {200, versionFile(1, 3, 0)});
    // A new window is built after the route is set, so the start-up check started by start()
    // reaches this server.
    makeWindow();
    dialogs.clear();
    ASSERT_TRUE(start());
    ASSERT_TRUE(waitFor([this] { return !update::bFunUpdateCheckBusy(main.get()); }));
    EXPECT_EQ(told(), Told::Question);
    EXPECT_TRUE(main->action("Sprawdczyjestnowawersja1")->isEnabled());
}

TEST_F(UpdateCheckTest, MenuRequestDuringARunningCheckIsToldByThatCheck) {
    TestHttpServer::Reply slow{200, versionFile(1, 2, 4)};
    // The 400 ms delay keeps the silent check running while the menu command is clicked.
    slow.delayMs = 400;
    server->route(kVersionUrlPath, slow);
    update::vFunStartUpdateCheck(main.get(), 1);
    main->Sprawdczyjestnowawersja1Click();
    ASSERT_TRUE(waitFor([this] { return !update::bFunUpdateCheckBusy(main.get()); }));
    // One request only, yet the outcome is the interactive notice: the menu request joins the
    // running check.
    EXPECT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(told(), Told::NoNewVersion);
}

TEST_F(UpdateCheckTest, ClosingTheWindowDuringACheckPostsNothing) {
    TestHttpServer::Reply slow{200, versionFile(9, 0, 0)};
    // The 3000 ms delay keeps the answer pending while the window is destroyed.
    slow.delayMs = 3000;
    server->route(kVersionUrlPath, slow);
    update::vFunStartUpdateCheck(main.get(), 0);
    ASSERT_TRUE(waitFor([this] { return !server->requests().empty(); }));
    main.reset();  // stops the check and waits for its thread
    // Runs the event loop so any outcome posted before the reset would be delivered and recorded.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.shown.empty());
    makeWindow();  // for the fixture's tear-down
}

TEST_F(UpdateCheckTest, TimerShowsTheDialogOnceAndTheProgramGoesOnWhenItCloses) {
    // No installer on the server: the download fails and "Zamknij" closes the dialog.
    int shows = 0;
    QTimer clicker;
    closeEveryShowing(clicker, shows);
    main->show();
    main->AktualizacjaTimer->start();
    ASSERT_TRUE(waitFor([&] { return shows > 0 && !dialog->isVisible(); }));
    // Gives the timer time to fire again; shows staying at 1 proves it stopped after one showing.
    for (int i = 0; i < 3; ++i) QThread::msleep(400), QCoreApplication::processEvents();
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(main->AktualizacjaTimer->isActive());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(UpdateCheckTest, OfferWaitsWhileAnotherDialogIsOpen) {
    // A learner form open: the update dialog (which may end the program) waits for it.
    int shows = 0;
    QTimer clicker;
    closeEveryShowing(clicker, shows);
    QDialog form;
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    main->AktualizacjaTimer->start();
    // Called directly instead of waiting for the interval; with an application-modal form shown it
    // neither shows the dialog nor stops the timer.
    main->AktualizacjaTimerTimer();
    EXPECT_EQ(shows, 0);
    EXPECT_TRUE(main->AktualizacjaTimer->isActive());
    form.hide();
    main->AktualizacjaTimerTimer();
    // shows is already 1 when the call returns, so the showing and the clicker's closing happen
    // within the call.
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(main->AktualizacjaTimer->isActive());
}

// Records, for every box, whether a store operation ran and whether a modal
// window was open when it came.
class WatchingDialogs : public platform::ScriptedDialogs {
public:
    std::vector<bool> busyAtBox, modalAtBox;
    std::vector<std::wstring> captions;
    // Records the store and modal state at the moment a box comes, then answers as the scripted
    // dialogs do.
    Answer message(const std::wstring& text, const std::wstring& caption, Icon icon, Buttons buttons) override {
        busyAtBox.push_back(platform::storeBusy());
        modalAtBox.push_back(QApplication::activeModalWidget() != nullptr);
        captions.push_back(caption);
        return ScriptedDialogs::message(text, caption, icon, buttons);
    }
};

TEST_F(UpdateCheckTest, OutcomeWaitsUntilAnImportHasEnded) {
    // The import's progress window lets queued calls through: the question
    // must not come in the middle of the import.
    app::setDocumentStore(&store);
    server->route(kVersionUrlPath, {200, versionFile(1, 3, 0)});
    std::string wel = home.path("stary.wel");
    testenv::writeFile(wel, "Brzoza;Ewa;61010112345\n");
    WatchingDialogs boxes;
    // Answers the import's file question with the prepared one-learner file.
    boxes.queueFile(wel);
    // The outcome is queued before the import starts, so the import's progress window is the first
    // event loop that could deliver it.
    queueOutcome(0);
    main->Importuj1Click();
    EXPECT_EQ(treeTexts(), QStringList({mwtest::Q("Brzoza Ewa")}));
    EXPECT_TRUE(boxes.captions.empty()) << "a box came during the import";
    ASSERT_TRUE(waitFor([this] { return !update::bFunUpdateCheckBusy(main.get()); }));
    ASSERT_EQ(boxes.captions, std::vector<std::wstring>({W("Nowa wersja")}));
    // The question came only after the import, when no store operation ran.
    EXPECT_FALSE(boxes.busyAtBox[0]);
}

TEST_F(UpdateCheckTest, OutcomeWaitsUntilALearnerSaveHasEnded) {
    server->route(kVersionUrlPath, {200, versionFile(1, 3, 0)});
    WatchingDialogs boxes;
    // Queued before the save, whose wait window processes events and could otherwise deliver it
    // mid-save.
    queueOutcome(1);
    // The form's OK saves the learner under the wait window, which lets queued calls through.
    addLearner("Nowak", "Anna", "70010112345");
    EXPECT_EQ(treeTexts(), QStringList({mwtest::Q("Nowak Anna")}));
    EXPECT_TRUE(boxes.captions.empty()) << "a box came during the save";
    ASSERT_TRUE(waitFor([this] { return !update::bFunUpdateCheckBusy(main.get()); }));
    ASSERT_EQ(boxes.captions, std::vector<std::wstring>({W("Nowa wersja")}));
    EXPECT_FALSE(boxes.busyAtBox[0]);
}

TEST_F(UpdateCheckTest, OutcomeWaitsWhileAModalWindowIsOpen) {
    server->route(kVersionUrlPath, {200, versionFile(1, 3, 0)});
    WatchingDialogs boxes;
    update::vFunStartUpdateCheck(main.get(), 0);
    // A form open until the check's answer has arrived and been put off.
    QDialog form(main.get());
    // 99 marks "never recorded", so the check below fails unless the closer ran.
    size_t boxesWhileOpen = 99;
    QElapsedTimer bound;  // only against a hang
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* retry = main->findChild<QTimer*>("UpdateOutcomeRetry");
        // The form stays open until the fetch has ended and the outcome has been put off on the
        // retry timer, or 60000 ms have passed.
        const bool putOff = !update::bFunUpdateCheckFetching(main.get()) && retry && retry->isActive();
        if (!putOff && bound.elapsed() < 60000) return;
        boxesWhileOpen = boxes.captions.size();
        form.accept();
    });
    closer.start(20);
    bound.start();
    form.exec();
    closer.stop();
    EXPECT_FALSE(server->requests().empty());
    EXPECT_EQ(boxesWhileOpen, 0u);
    ASSERT_TRUE(waitFor([this] { return !update::bFunUpdateCheckBusy(main.get()); }));
    ASSERT_EQ(boxes.captions, std::vector<std::wstring>({W("Nowa wersja")}));
    // The question came only once no modal window was open.
    EXPECT_FALSE(boxes.modalAtBox[0]);
}

TEST_F(UpdateCheckTest, OfferWaitsWhileAStoreOperationRuns) {
    int shows = 0;
    QTimer clicker;
    closeEveryShowing(clicker, shows);
    main->AktualizacjaTimer->start();
    {
        // While the guard lives a store operation counts as running, so the offer is put off and
        // the timer stays active.
        platform::StoreBusyGuard busy;
        main->AktualizacjaTimerTimer();
        EXPECT_EQ(shows, 0);
        EXPECT_TRUE(main->AktualizacjaTimer->isActive());
    }
    // After the guard's scope the same call shows the dialog once and stops the timer.
    main->AktualizacjaTimerTimer();
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(main->AktualizacjaTimer->isActive());
}

}  // namespace
