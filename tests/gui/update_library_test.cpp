// The network library that the update check and the download load on first
// use: missing, without a function, or refusing a transfer option, it is named
// with the system's reason, never taken for a failed connection, and no
// request leaves the program.
#include <QTimer>

#include "update_support.h"

using namespace uptest;
using platform::Icon;

namespace {

std::wstring W(const std::string& utf8) { return textcodec::utf8ToWide(utf8.c_str()); }

class UpdateLibraryTest : public UpdateTest {
protected:
    void TearDown() override {
        update::vFunSetNetworkLibrary("libcurl.so.4");
        UpdateTest::TearDown();
    }
};

TEST_F(UpdateLibraryTest, LibraryThatCannotTransferIsNamedWithItsReason) {
    server->route(kVersionUrlPath, {200, versionFile(1, 3, 0)});
    server->route(kInstallerUrlPath, {200, "plik"});
    const std::string shim = WEL_CURL_SHIM;
    struct {
        const char* name;
        std::string file;
        std::string headline;
        std::string reason;  // a part of it
    } rows[] = {
        {"missing", "libwel-nowhere.so.4", "Brak biblioteki połączeń internetowych (libwel-nowhere.so.4)",
         "libwel-nowhere.so.4: cannot open shared object file"},
        {"without the functions", "libm.so.6", "Brak biblioteki połączeń internetowych (libm.so.6)",
         "undefined symbol: curl_global_init"},
        {"refusing the protocol limits", shim,
         "Biblioteka połączeń internetowych (" + shim + ") nie przyjęła ustawienia CURLOPT_PROTOCOLS_STR",
         "An unknown option was passed in to libcurl"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        update::vFunSetNetworkLibrary(r.file);
        auto toldFault = [&](const char* path) {
            ASSERT_EQ(dialogs.shown.size(), 1u) << path;
            const auto& box = dialogs.shown[0];
            EXPECT_EQ(box.caption, W("Aktualizacja")) << path;
            EXPECT_EQ(box.icon, Icon::Warning) << path;
            EXPECT_EQ(box.text.rfind(W(r.headline + ":\n"), 0), 0u) << path;
            EXPECT_NE(box.text.find(W(r.reason)), std::wstring::npos) << path;
        };

        // The start-up check stays silent.
        dialogs.clear();
        check(1);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_FALSE(main->AktualizacjaTimer->isActive());

        // The check from the help menu names the library.
        dialogs.clear();
        check(0);
        toldFault("check");
        EXPECT_FALSE(main->AktualizacjaTimer->isActive());

        // So does the download: the status line, and the reason in a box.
        dialogs.clear();
        download();
        EXPECT_EQ(dialog->editStatus->text().toStdString(), r.headline);
        EXPECT_EQ(dialog->btnClose->text(), "Zamknij");
        EXPECT_FALSE(bDownloadComplete);
        EXPECT_FALSE(testenv::exists(downloadPath()));
        toldFault("download");
        dialog->hide();

        EXPECT_TRUE(server->requests().empty());
    }

    // The system's library, named again, transfers as before.
    update::vFunSetNetworkLibrary("libcurl.so.4");
    dialogs.clear();
    check(0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, W("Nowa wersja"));
    download();
    EXPECT_TRUE(bDownloadComplete);
    EXPECT_EQ(testenv::readFile(downloadPath()), "plik");
}

}  // namespace
