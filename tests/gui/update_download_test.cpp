// The update dialog's download against a server of the test's own: what
// counts as a complete file, what each failure shows, where the file goes.
#include <sys/stat.h>

#include <QDesktopServices>
#include <QUrl>

#include "update_support.h"

using namespace uptest;
using Mode = TestHttpServer::Mode;

namespace {

std::string bytes(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return s;
}

class UpdateDownloadTest : public UpdateTest {};

TEST_F(UpdateDownloadTest, CompleteDownloadsArriveByteForByte) {
    for (size_t size : {size_t(250), size_t(1234567)}) {
        SCOPED_TRACE(size);
        std::string body = bytes(size);
        server->route(kInstallerUrlPath, {200, body});
        download();
        EXPECT_EQ(dialog->btnClose->text(), "Zainstaluj");
        EXPECT_TRUE(dialog->btnClose->isEnabled());
        EXPECT_EQ(dialog->editStatus->text(), QString::fromUtf8("Pobieranie nowej wersji programu"));
        EXPECT_EQ(dialog->Progress->maximum(), int(size));
        EXPECT_EQ(dialog->Progress->value(), int(size));
        EXPECT_EQ(dialog->editDownloadLink->text().toStdString(), server->base() + kInstallerUrlPath);
        EXPECT_TRUE(bDownloadComplete);
        EXPECT_EQ(strInstallerPath, downloadPath());
        EXPECT_TRUE(testenv::readFile(downloadPath()) == body);
        EXPECT_EQ(mwtest::modeOf(downloadPath()), 0600);
        EXPECT_EQ(mwtest::modeOf(dataDir() + "/aktualizacja"), 0700);
        auto req = server->requests();
        ASSERT_GE(req.size(), 2u);
        EXPECT_EQ(req[req.size() - 2].path, kInstallerUrlPath);
        EXPECT_EQ(req[req.size() - 2].userAgent, "UPDATE CHECK");
        EXPECT_EQ(req.back().path, std::string(kInstallerUrlPath) + ".sig");
        dialog->hide();
    }
}

TEST_F(UpdateDownloadTest, IncompleteAnswersEndAsFailed) {
    const std::string body = bytes(50000);
    struct {
        const char* name;
        TestHttpServer::Reply reply;
        bool reachable;
        const char* status;
    } rows[] = {
        {"chunked, no length", {200, body, Mode::Chunked}, true, "Błąd podczas próby czytania pliku..."},
        {"cut half-way", {200, body, Mode::CutHalf}, true, "Błąd podczas próby czytania pliku..."},
        {"404 with a body", {404, body}, true, "Błąd podczas próby czytania pliku..."},
        {"500 with a body", {500, "<html>blad</html>"}, true, "Błąd podczas próby czytania pliku..."},
        {"empty 200", {200, ""}, true, "Błąd podczas próby czytania pliku..."},
        {"closed port", {200, body}, false, "Błąd połączenia..."},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        server->route(kInstallerUrlPath, r.reply);
        setAddress(r.reachable ? server->base()
                               : "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()));
        bDownloadComplete = true;  // a former download's state is replaced
        download();
        EXPECT_EQ(dialog->editStatus->text(), QString::fromUtf8(r.status));
        EXPECT_EQ(dialog->btnClose->text(), "Zamknij");
        EXPECT_TRUE(dialog->btnClose->isEnabled());
        EXPECT_FALSE(bDownloadComplete);
        EXPECT_FALSE(testenv::exists(downloadPath()));
        // "Zamknij" closes the dialog and starts nothing; the program goes on.
        dialog->btnClose->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(main->bCloseWithoutAsking);
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

TEST_F(UpdateDownloadTest, LinksAtTheDownloadPathAreNeverFollowed) {
    std::string body = bytes(250);
    server->route(kInstallerUrlPath, {200, body});
    std::string victim = home.path("victim");
    testenv::writeFile(victim, "keep");
    ::mkdir(home.path("victimdir").c_str(), 0700);

    // A link planted at the file: removed, and a new file is written in its place.
    ::mkdir((dataDir() + "/aktualizacja").c_str(), 0700);
    ASSERT_EQ(::symlink(victim.c_str(), downloadPath().c_str()), 0);
    download();
    EXPECT_EQ(testenv::readFile(victim), "keep");
    struct stat st;
    ASSERT_EQ(::lstat(downloadPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_TRUE(testenv::readFile(downloadPath()) == body);
    dialog->btnClose->setEnabled(true);
    dialog->hide();

    // A link in place of the folder: nothing is written through it.
    ::unlink(downloadPath().c_str());
    ::rmdir((dataDir() + "/aktualizacja").c_str());
    ASSERT_EQ(::symlink(home.path("victimdir").c_str(), (dataDir() + "/aktualizacja").c_str()), 0);
    download();
    EXPECT_EQ(dialog->editStatus->text(), QString::fromUtf8("Błąd zapisu do pliku"));
    EXPECT_FALSE(bDownloadComplete);
    EXPECT_FALSE(testenv::exists(home.path("victimdir/nowy.run")));
}

TEST_F(UpdateDownloadTest, MissingFolderIsCreatedOwnerOnly) {
    server->route(kInstallerUrlPath, {200, bytes(300)});
    ::rmdir((dataDir() + "/aktualizacja").c_str());
    ASSERT_FALSE(testenv::exists(dataDir() + "/aktualizacja"));
    download();
    EXPECT_TRUE(bDownloadComplete);
    EXPECT_EQ(mwtest::modeOf(dataDir() + "/aktualizacja"), 0700);
}

// Records what the browser button opens, instead of a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST_F(UpdateDownloadTest, BrowserButtonWorksWhileTheDownloadRuns) {
    TestHttpServer::Reply slow{200, bytes(16384 * 12)};
    slow.pauseMs = 60;
    server->route(kInstallerUrlPath, slow);
    UrlRecorder browser;
    QDesktopServices::setUrlHandler("http", &browser, "open");
    dialog->show();
    ASSERT_TRUE(waitFor([this] { return dialog->Progress->value() > 0; }));
    ASSERT_TRUE(dialog->bDownloading());
    // While it runs the button stops it.
    EXPECT_TRUE(dialog->btnClose->isEnabled());
    EXPECT_EQ(dialog->btnClose->text(), "Anuluj");
    dialog->btnDownloadViaBrowser->click();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].toString().toStdString(), server->base() + kInstallerUrlPath);
    EXPECT_TRUE(dialog->bDownloading());
    ASSERT_TRUE(waitFor([this] { return !dialog->bDownloading(); }));
    QDesktopServices::unsetUrlHandler("http");
    EXPECT_TRUE(bDownloadComplete);
    EXPECT_EQ(dialog->btnClose->text(), "Zainstaluj");
    // Closed without "Zainstaluj": the file, never checked, does not stay.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(testenv::exists(downloadPath()));
    EXPECT_FALSE(bDownloadComplete);
}

// An answer that trickles in: 200 bytes every quarter second, a megabyte in all.
TestHttpServer::Reply trickle() {
    TestHttpServer::Reply r{200, ""};
    r.size = 1 << 20;
    r.piece = 200;
    r.pauseMs = 250;
    return r;
}

TEST_F(UpdateDownloadTest, AnulujStopsATrickleAtOnceAndRemovesThePartialFile) {
    // Two pieces, then nothing more for as long as the client stays.
    TestHttpServer::Reply held = trickle();
    held.pauseMs = 0;
    held.holdAfter = 400;
    server->route(kInstallerUrlPath, held);
    dialog->show();
    ASSERT_TRUE(waitFor([this] {
        return testenv::exists(downloadPath()) && dialog->Progress->value() > 0 && server->holding();
    }));
    ASSERT_TRUE(dialog->bDownloading());
    ASSERT_TRUE(dialog->btnClose->isEnabled());
    ASSERT_EQ(dialog->btnClose->text(), "Anuluj");
    // No byte comes while the click is handled: whatever it shows, it shows by itself.
    dialog->btnClose->click();
    EXPECT_FALSE(dialog->bDownloading());
    EXPECT_FALSE(testenv::exists(downloadPath()));
    EXPECT_EQ(dialog->editStatus->text(), QString::fromUtf8("Pobieranie zostało przerwane"));
    EXPECT_EQ(dialog->btnClose->text(), "Zamknij");
    EXPECT_TRUE(dialog->btnClose->isEnabled());
    EXPECT_FALSE(bDownloadComplete);
    // The dialog stays, with the address for the browser at hand.
    EXPECT_TRUE(dialog->isVisible());
    // The transfer itself ends: the server sees its client go, and nothing comes back later.
    ASSERT_TRUE(waitFor([this] { return server->clientLeft(); }));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(testenv::exists(downloadPath()));
    EXPECT_EQ(dialog->btnClose->text(), "Zamknij");
    EXPECT_EQ(server->bodySent(), 400);
    dialog->btnClose->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(UpdateDownloadTest, EscapeAndTheWindowsCloseStopTheDownloadAndCloseTheDialog) {
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close");
        server = std::make_unique<TestHttpServer>();
        setAddress(server->base());
        server->route(kInstallerUrlPath, trickle());
        dialog->show();
        ASSERT_TRUE(waitFor([this] { return testenv::exists(downloadPath()) && dialog->Progress->value() > 0; }));
        if (escape) dialog->reject();
        else dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->bDownloading());
        EXPECT_FALSE(testenv::exists(downloadPath()));
        ASSERT_TRUE(waitFor([this] { return server->clientLeft(); }));
    }
}

TEST_F(UpdateDownloadTest, AnswerAboveTheLimitIsRefusedBeforeAByteIsWritten) {
    setLimitMb(1);
    // Three megabytes announced, one piece of them sent and nothing more
    // until the client goes: the refusal comes from the announced length,
    // with the first bytes.
    TestHttpServer::Reply large{200, ""};
    large.size = 3 << 20;
    large.holdAfter = 65536;
    server->route(kInstallerUrlPath, large);
    download();
    EXPECT_EQ(server->bodySent(), 65536);
    EXPECT_EQ(dialog->editStatus->text(), QString::fromUtf8("Plik instalatora przekracza limit 1 MB"));
    EXPECT_EQ(dialog->btnClose->text(), "Zamknij");
    EXPECT_TRUE(dialog->btnClose->isEnabled());
    EXPECT_FALSE(bDownloadComplete);
    EXPECT_FALSE(testenv::exists(downloadPath()));
    EXPECT_LT(server->bodySent(), 1 << 20);
    dialog->hide();

    // Exactly the limit is accepted.
    TestHttpServer::Reply fits{200, ""};
    fits.size = 1 << 20;
    server->route(kInstallerUrlPath, fits);
    download();
    EXPECT_TRUE(bDownloadComplete);
    EXPECT_TRUE(testenv::readFile(downloadPath()) == TestHttpServer::generated(1 << 20));
}

TEST_F(UpdateDownloadTest, LimitComesFromTheSettingsFileAnd512MBByDefault) {
    EXPECT_EQ(update::iFunInstallerLimit(main.get()), 512LL << 20);  // the shipped settings
    setLimitMb(0);
    EXPECT_EQ(update::iFunInstallerLimit(main.get()), 512LL << 20);
    setLimitMb(-5);
    EXPECT_EQ(update::iFunInstallerLimit(main.get()), 512LL << 20);
    setLimitMb(2048);
    EXPECT_EQ(update::iFunInstallerLimit(main.get()), 2048LL << 20);
    // A settings file of an earlier version, without the key.
    CppSQLite3DB db;
    db.OpenFile(main->objFunction.strFunGetSettingsFilePath(false));
    db.ExecuteStatement("delete from settings where name='update_installer_limit_mb'");
    db.CloseFile();
    EXPECT_EQ(update::iFunInstallerLimit(main.get()), 512LL << 20);
}

TEST_F(UpdateDownloadTest, EveryShowingDownloadsAnew) {
    server->route(kInstallerUrlPath, {200, "pierwsza"});
    download();
    ASSERT_EQ(testenv::readFile(downloadPath()), "pierwsza");
    dialog->hide();
    TestHttpServer::Reply second{200, "druga wersja"};
    second.delayMs = 300;
    server->route(kInstallerUrlPath, second);
    dialog->show();
    EXPECT_TRUE(dialog->bDownloading());
    EXPECT_EQ(dialog->btnClose->text(), "Anuluj");  // no "Zainstaluj" until the new download ends
    EXPECT_FALSE(testenv::exists(downloadPath()));  // the former file went first
    ASSERT_TRUE(waitFor([this] { return !dialog->bDownloading(); }));
    EXPECT_EQ(testenv::readFile(downloadPath()), "druga wersja");
    EXPECT_EQ(dialog->btnClose->text(), "Zainstaluj");
}

TEST_F(UpdateDownloadTest, ClosingTheProgramDuringADownloadLeavesNoFile) {
    TestHttpServer::Reply slow{200, bytes(16384 * 100)};
    slow.pauseMs = 50;
    server->route(kInstallerUrlPath, slow);
    dialog->show();
    ASSERT_TRUE(waitFor([this] { return dialog->Progress->value() > 0; }));
    dialog.reset();  // stops the download and waits for its thread
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(testenv::exists(downloadPath()));
    EXPECT_EQ(FAktualizacja, nullptr);
}

}  // namespace

#include "update_download_test.moc"
