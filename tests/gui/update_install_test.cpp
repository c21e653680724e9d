// Starting the downloaded installer: only with a valid signature of the
// publisher's key from the program folder; then the program ends without a
// question. Anything else starts nothing, removes the file and goes on.
#include <sys/stat.h>

#include <QTimer>

#include "update_support.h"

using namespace uptest;

namespace {

std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

class UpdateInstallTest : public UpdateTest {
protected:
    KeyPair publisher;
    std::string marker;
    std::string installer;

    void SetUp() override {
        UpdateTest::SetUp();
        // A program folder of the test's own holding the publisher's key.
        std::string program = home.path("program");
        ::mkdir(program.c_str(), 0700);
        testenv::writeFile(program + "/aktualizacja.pub", publisher.publicHex());
        main->strProgramDir = program;
        marker = home.path("zainstalowano");
        installer = "#!/bin/sh\necho ok > '" + marker + "'\n";
        main->show();
    }

    void serve(const std::string& body, const std::string* signature) {
        server->route(kInstallerUrlPath, {200, body});
        if (signature) server->route(std::string(kInstallerUrlPath) + ".sig", {200, *signature});
    }

    // The offer taken through the main window's timer: the dialog downloads,
    // "Zainstaluj" is clicked as soon as it is offered.
    void takeOffer() {
        bool clicked = false;
        QTimer clicker;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            if (!clicked && dialog->isVisible() && !dialog->bDownloading()) {
                clicked = true;
                ASSERT_EQ(dialog->btnClose->text(), "Zainstaluj");
                dialog->btnClose->click();
            }
        });
        clicker.start(20);
        main->AktualizacjaTimerTimer();  // returns when the dialog has closed
        EXPECT_TRUE(clicked);
    }
};

TEST_F(UpdateInstallTest, SignedInstallerRunsAndTheProgramEndsWithoutQuestions) {
    main->bModified = false;
    std::string sig = publisher.sign(installer);
    serve(installer, &sig);
    takeOffer();
    // The script's whole line, not only its file: the shell creates the file before writing.
    EXPECT_TRUE(waitFor([this] { return testenv::readFile(marker) == "ok\n"; }));
    EXPECT_TRUE(main->bCloseWithoutAsking);
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(mwtest::modeOf(downloadPath()), 0700);
}

TEST_F(UpdateInstallTest, InstallerWithoutAValidSignatureIsRemovedAndNeverRuns) {
    KeyPair stranger;
    const std::string tampered = installer + "echo x\n";
    const std::string goodSig = publisher.sign(installer);
    const std::string strangerSig = stranger.sign(installer);
    const std::string shortSig = goodSig.substr(0, 63);
    struct {
        const char* name;
        std::string body;
        const std::string* signature;
        std::function<void()> prepare;
    } rows[] = {
        {"no signature on the server", installer, nullptr, [] {}},
        {"signature of another key", installer, &strangerSig, [] {}},
        {"another key planted in the data folder", installer, &strangerSig,
         [&] { testenv::writeFile(dataDir() + "/aktualizacja.pub", stranger.publicHex()); }},
        {"file changed after signing", tampered, &goodSig, [] {}},
        {"signature cut short", installer, &shortSig, [] {}},
        {"no key in the program folder", installer, &goodSig,
         [&] { ::unlink((main->strProgramDir + "/aktualizacja.pub").c_str()); }},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        server = std::make_unique<TestHttpServer>();
        setAddress(server->base());
        serve(r.body, r.signature);
        r.prepare();
        dialogs.clear();
        takeOffer();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, W("Błąd"));
        EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Error);
        EXPECT_EQ(dialogs.shown[0].text, W("Nie udało się zweryfikować pobranego instalatora.\n"
                                           "Plik został usunięty i nie zostanie uruchomiony."));
        EXPECT_FALSE(testenv::exists(downloadPath()));
        EXPECT_FALSE(main->bCloseWithoutAsking);
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(bDownloadComplete);
        testenv::writeFile(main->strProgramDir + "/aktualizacja.pub", publisher.publicHex());
    }
    // Nothing was started by any of them.
    QThread::msleep(300);
    EXPECT_FALSE(testenv::exists(marker));
}

TEST_F(UpdateInstallTest, ShippedKeyIsStagedInTheProgramFolder) {
    // The build stages the publisher's public key (64 hex digits) beside the program.
    std::string key = testenv::readFile(testenv::stagedFile("aktualizacja.pub"));
    while (!key.empty() && key.back() == '\n') key.pop_back();
    ASSERT_EQ(key.size(), 64u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
