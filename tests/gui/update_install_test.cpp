// Starting the downloaded installer: only with a valid signature of the
// publisher's key from the program folder; then the program ends without a
// question. Anything else starts nothing, removes the file and goes on.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <set>

#include "update_io_seam.h"
#include "update_support.h"

using namespace uptest;
using platform::Answer;

namespace {

std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

const char* const kVerifyFailed =
    "Nie udało się zweryfikować pobranego instalatora.\nPlik został usunięty i nie zostanie uruchomiony.";
const char* const kKeyRefused =
    "Nie udało się zweryfikować pobranego instalatora: klucz wydawcy (aktualizacja.pub w katalogu programu) "
    "nie istnieje, jest uszkodzony albo mogą go zmieniać inni użytkownicy.\n"
    "Plik został usunięty i nie zostanie uruchomiony.";
const char* const kRemoved = "\nPlik został usunięty i nie zostanie uruchomiony.";
const char* const kSaveFirst =
    "Przed aktualizacją programu zapisz dane a następnie uruchom aktualizację.\nPomoc->Sprawdź czy jest nowa wersja";

// Runs an action on a thread of its own at the moment the program next forks
// to start a process: after the installer was checked, before it is started.
// The fork waits until the action is done.
class AtNextFork {
public:
    explicit AtNextFork(std::function<bool()> action) : action_(std::move(action)) {
        if (::pipe2(go_, O_CLOEXEC) != 0 || ::pipe2(done_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        thread_ = std::thread([this] {
            char c;
            if (::read(go_[0], &c, 1) != 1 || c != 's') return;
            done = action_();
            (void)!::write(done_[1], "d", 1);
        });
        static std::once_flag once;
        std::call_once(once, [] { ::pthread_atfork(&AtNextFork::prepare, nullptr, nullptr); });
        pid_ = ::getpid();
        armed().store(this);
    }
    ~AtNextFork() {
        armed().store(nullptr);
        (void)!::write(go_[1], "q", 1);
        thread_.join();
        for (int fd : {go_[0], go_[1], done_[0], done_[1]}) ::close(fd);
    }
    std::atomic<bool> done{false};

private:
    static std::atomic<AtNextFork*>& armed() {
        static std::atomic<AtNextFork*> a{nullptr};
        return a;
    }
    static void prepare() {
        AtNextFork* s = armed().load();
        if (!s || ::getpid() != s->pid_ || !armed().compare_exchange_strong(s, nullptr)) return;
        char c;
        if (::write(s->go_[1], "s", 1) == 1) (void)!::read(s->done_[0], &c, 1);
    }
    std::function<bool()> action_;
    int go_[2], done_[2];
    pid_t pid_;
    std::thread thread_;
};

// A second process of the user's that truncates the file at a path and
// writes other bytes into that same file: when told, or at the moment the
// program reads a file of that folder for the readAt-th time (fanotify holds
// that read until the file is rewritten; only root may watch so). The kernel
// reports reads only through descriptors opened after the watch began: it is
// made before the file is.
class Rewriter {
public:
    Rewriter(const std::string& path, const std::string& bytes, int readAt = 0) {
        const std::string folder = path.substr(0, path.find_last_of('/'));
        int cmd[2], reply[2];
        if (::pipe2(cmd, O_CLOEXEC) != 0 || ::pipe2(reply, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only system calls from here on: the test program has threads.
            ::close(cmd[1]);
            ::close(reply[0]);
            serve(path.c_str(), folder.c_str(), bytes.data(), bytes.size(), readAt, cmd[0], reply[1]);
        }
        ::close(cmd[0]);
        ::close(reply[1]);
        cmd_ = cmd[1];
        reply_ = reply[0];
        char c = 0;
        watching = ::read(reply_, &c, 1) == 1 && c == '1';
    }
    ~Rewriter() {
        (void)!::write(cmd_, "q", 1);
        int status;
        ::waitpid(pid_, &status, 0);
        ::close(cmd_);
        ::close(reply_);
    }
    bool rewriteNow() {
        char c = 0;
        return ::write(cmd_, "w", 1) == 1 && ::read(reply_, &c, 1) == 1 && c == 'd';
    }
    // How often the file was rewritten so far.
    int rewrites() {
        char c = 0;
        return ::write(cmd_, "n", 1) == 1 && ::read(reply_, &c, 1) == 1 ? c : -1;
    }
    bool watching = false;  // the reads are watched (readAt given and fanotify allowed)

private:
    [[noreturn]] static void serve(const char* path, const char* folder, const char* bytes, size_t size,
                                   int readAt, int cmd, int reply) {
        int fan = -1;
        if (readAt > 0) {
            fan = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
            if (fan >= 0 &&
                ::fanotify_mark(fan, FAN_MARK_ADD, FAN_ACCESS_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, folder) != 0) {
                ::close(fan);
                fan = -1;
            }
        }
        (void)!::write(reply, fan >= 0 ? "1" : "0", 1);
        char count = 0;
        int reads = 0;
        auto rewrite = [&] {
            int fd = ::open(path, O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0) return false;
            bool ok = true;
            for (size_t at = 0; ok && at < size;) {
                ssize_t w = ::write(fd, bytes + at, size - at);
                ok = w > 0;
                at += ok ? size_t(w) : 0;
            }
            ok = ::close(fd) == 0 && ok;
            count = char(count + (ok ? 1 : 0));
            return ok;
        };
        for (;;) {
            pollfd p[2] = {{cmd, POLLIN, 0}, {fan, POLLIN, 0}};
            if (::poll(p, fan >= 0 ? 2 : 1, -1) < 0) continue;
            if (p[0].revents) {
                char c;
                if (::read(cmd, &c, 1) != 1 || c == 'q') ::_exit(0);
                if (c == 'w') (void)!::write(reply, rewrite() ? "d" : "x", 1);
                if (c == 'n') (void)!::write(reply, &count, 1);
            }
            if (fan >= 0 && p[1].revents) {
                alignas(fanotify_event_metadata) char buf[4096];
                ssize_t n = ::read(fan, buf, sizeof buf);
                for (auto* e = reinterpret_cast<fanotify_event_metadata*>(buf); n > 0 && FAN_EVENT_OK(e, n);
                     e = FAN_EVENT_NEXT(e, n)) {
                    if ((e->mask & FAN_ACCESS_PERM) && ++reads == readAt) rewrite();
                    fanotify_response r{e->fd, FAN_ALLOW};
                    (void)!::write(fan, &r, sizeof r);
                    if (e->fd >= 0) ::close(e->fd);
                }
            }
        }
    }
    pid_t pid_ = -1;
    int cmd_ = -1, reply_ = -1;
};

// Peak memory of this process in KiB, and its reset.
long peakRssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
bool resetPeakRss() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
}

// Whether fd is an in-memory copy of an installer, and those this process holds open.
bool isInstallerCopy(int fd) {
    std::error_code ec;
    std::string target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
    return !ec && target.rfind("/memfd:instalator", 0) == 0;
}
std::vector<int> installerCopies() {
    std::vector<int> fds;
    for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = std::atoi(e.path().filename().c_str());
        if (isInstallerCopy(fd)) fds.push_back(fd);
    }
    return fds;
}

// Runs work in a forked child that finds an empty file system at /proc (so
// /dev/fd leads nowhere), in a mount namespace of its own: root's, or, for an
// ordinary user (asOrdinaryUser: root drops to 65534, the tree given to it),
// one inside a user namespace of its own where the kernel allows that. The
// child's exit code: 0 when work failed nothing; 77 with *why when no namespace could be had.
int withoutProc(bool asOrdinaryUser, const std::string& tree, const std::function<void()>& work, std::string* why) {
    const bool drop = asOrdinaryUser && ::geteuid() == 0;
    if (drop) {
        for (auto& e : std::filesystem::recursive_directory_iterator(tree)) ::lchown(e.path().c_str(), 65534, 65534);
        ::lchown(tree.c_str(), 65534, 65534);
    }
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return -1;
    // The painter fills large areas on the global pool's threads; a child would
    // wait for threads that were not forked with it. They end first.
    QThreadPool::globalInstance()->waitForDone();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        ::alarm(120);  // a child that hangs fails the case instead
        auto refuse = [&](const std::string& what) {
            std::string text = what + ": " + std::strerror(errno);
            (void)!::write(report[1], text.data(), text.size());
            ::_exit(77);
        };
        // Dumpable again after the drop: the user's own /proc/self files are then the user's.
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
                     ::prctl(PR_SET_DUMPABLE, 1) != 0))
            ::_exit(2);
        if (::unshare(CLONE_NEWNS) != 0) {
            // No privilege: a user namespace where the user stays who they are.
            const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) refuse("no user namespace for an ordinary user");
            auto put = [&](const char* file, const std::string& text) {
                int fd = ::open(file, O_WRONLY | O_CLOEXEC);
                bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
                if (fd >= 0) ::close(fd);
                if (!ok) refuse(file);
            };
            put("/proc/self/setgroups", "deny");
            put("/proc/self/uid_map", uid + " " + uid + " 1");
            put("/proc/self/gid_map", gid + " " + gid + " 1");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) refuse("no private mounts");
        if (::mount("tmpfs", "/proc", "tmpfs", 0, "mode=0755") != 0) refuse("/proc cannot be covered");
        work();
        std::cout.flush();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ::close(report[1]);
    char buf[512];
    ssize_t n;
    while ((n = ::read(report[0], buf, sizeof buf)) > 0) why->append(buf, size_t(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (drop) {
        for (auto& e : std::filesystem::recursive_directory_iterator(tree)) ::lchown(e.path().c_str(), 0, 0);
        ::lchown(tree.c_str(), 0, 0);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

class UpdateInstallTest : public UpdateTest {
protected:
    KeyPair publisher;
    std::string marker;
    std::string installer;
    std::string program;

    void SetUp() override {
        UpdateTest::SetUp();
        // A program folder of the test's own holding the publisher's key.
        program = home.path("program");
        ::mkdir(program.c_str(), 0700);
        testenv::writeFile(program + "/aktualizacja.pub", publisher.publicHex());
        ::chmod((program + "/aktualizacja.pub").c_str(), 0644);
        main->strProgramDir = program;
        marker = home.path("zainstalowano");
        installer = "#!/bin/sh\necho ok > '" + marker + "'\n";
        main->show();
    }

    // A new start of the program, after one that ended for an installer.
    void restart() {
        makeWindow();
        FAktualizacja = dialog.get();
        ASSERT_TRUE(start());
        main->strProgramDir = program;
        main->show();
        dialogs.clear();
    }

    void serve(const std::string& body, const std::string* signature) {
        server->route(kInstallerUrlPath, {200, body});
        if (signature) server->route(std::string(kInstallerUrlPath) + ".sig", {200, *signature});
    }

    // The offer taken through the main window's timer: the dialog downloads,
    // "Zainstaluj" is clicked as soon as it is offered (beforeInstall runs just before).
    void takeOffer(const std::function<void()>& beforeInstall = {}) {
        bool clicked = false;
        QTimer clicker;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            if (!clicked && dialog->isVisible() && !dialog->bDownloading()) {
                clicked = true;
                ASSERT_EQ(dialog->btnClose->text(), "Zainstaluj");
                if (beforeInstall) beforeInstall();
                dialog->btnClose->click();
            }
        });
        clicker.start(20);
        main->AktualizacjaTimerTimer();  // returns when the dialog has closed
        EXPECT_TRUE(clicked);
    }

    // The signed installer ran and the program ends; or nothing ran, the
    // verification failure was told, the download is gone and the program stays.
    void expectStartedOrRefused(bool started) {
        if (started) {
            EXPECT_TRUE(waitFor([this] { return testenv::readFile(marker) == "ok\n"; }));
            EXPECT_TRUE(dialogs.shown.empty());
            EXPECT_TRUE(main->bCloseWithoutAsking);
        } else {
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].text, W(kVerifyFailed));
            EXPECT_FALSE(main->bCloseWithoutAsking);
            EXPECT_FALSE(testenv::exists(downloadPath()));
        }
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
    unsigned char plain[crypto_sign_BYTES];
    crypto_sign_detached(plain, nullptr, reinterpret_cast<const unsigned char*>(installer.data()), installer.size(),
                         publisher.sk);
    const std::string plainSig(reinterpret_cast<char*>(plain), sizeof plain);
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
        {"a signature of the whole file, not of its hash (plain Ed25519)", installer, &plainSig, [] {}},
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
        EXPECT_EQ(dialogs.shown[0].text, W(std::string(r.name) == "no key in the program folder" ? kKeyRefused
                                                                                                 : kVerifyFailed));
        EXPECT_FALSE(testenv::exists(downloadPath()));
        EXPECT_FALSE(main->bCloseWithoutAsking);
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(bDownloadComplete);
        testenv::writeFile(main->strProgramDir + "/aktualizacja.pub", publisher.publicHex());
        ::chmod((main->strProgramDir + "/aktualizacja.pub").c_str(), 0644);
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

// The offer is accepted on a clean document; a form or an import changes it
// before "Zainstaluj": the program must not end over the unsaved changes.
TEST_F(UpdateInstallTest, ChangesMadeAfterTheOfferWasAcceptedKeepTheProgramOpen) {
    app::setDocumentStore(&store);
    std::string sig = publisher.sign(installer);
    serve(installer, &sig);
    server->route(kVersionUrlPath, {200, versionFile(1, 3, 0)});
    std::string wel = home.path("stary.wel");
    testenv::writeFile(wel, "Brzoza;Ewa;61010112345\n");
    struct {
        const char* name;
        std::function<void()> change;
    } rows[] = {
        {"a learner saved in a form", [&] { addLearner("Nowak", "Anna", "70010112345"); }},
        {"an import", [&] {
             dialogs.queueFile(wel);
             main->Importuj1Click();
         }},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        main->bModified = false;
        dialogs.clear();
        dialogs.queueAnswer(Answer::Yes);
        update::vFunStartUpdateCheck(main.get(), 0);
        ASSERT_TRUE(waitFor([this] { return !update::bFunUpdateCheckBusy(main.get()); }));
        ASSERT_EQ(dialogs.shown.size(), 1u);  // the question only: nothing was unsaved then
        ASSERT_TRUE(main->AktualizacjaTimer->isActive());
        main->AktualizacjaTimer->stop();  // its tick is taken by hand below
        r.change();
        ASSERT_TRUE(main->bModified);
        dialogs.clear();
        takeOffer();
        std::vector<std::wstring> told = dialogs.messageTexts();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], W(kSaveFirst));
        EXPECT_FALSE(main->bCloseWithoutAsking);
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(testenv::exists(downloadPath()));
        EXPECT_FALSE(bDownloadComplete);
    }
    QThread::msleep(300);
    EXPECT_FALSE(testenv::exists(marker));
}

// Another user who could write the data folder swaps a script in at the
// installer's path between the check and the start: the file that was checked
// runs, never the one at the path.
TEST_F(UpdateInstallTest, FileSwappedInBetweenTheCheckAndTheStartNeverRuns) {
    std::string sig = publisher.sign(installer);
    serve(installer, &sig);
    std::string evilMarker = home.path("podmieniono");
    std::string evil = home.path("evil.run");
    testenv::writeFile(evil, "#!/bin/sh\necho evil > '" + evilMarker + "'\n");
    ::chmod(evil.c_str(), 0755);
    {
        AtNextFork swapper([&] { return ::rename(evil.c_str(), downloadPath().c_str()) == 0; });
        takeOffer();
        EXPECT_TRUE(swapper.done.load()) << "the swap did not take place";
    }
    EXPECT_TRUE(waitFor([this] { return testenv::readFile(marker) == "ok\n"; }));
    QThread::msleep(300);
    EXPECT_FALSE(testenv::exists(evilMarker));
    EXPECT_TRUE(main->bCloseWithoutAsking);
    EXPECT_TRUE(dialogs.shown.empty());
}

// A second process of the user's truncates and rewrites the downloaded file
// itself (its own inode) while it is checked, or after the check just before
// the start. Only the signed bytes ever run, or nothing runs and the dialog
// says why. The installer is a script (read by its interpreter through
// /dev/fd/N) or a program (a copy of bash, which runs BASH_ENV).
TEST_F(UpdateInstallTest, InstallerRewrittenInPlaceNeverRunsItsNewBytes) {
    const std::string evilMarker = home.path("podmieniono");
    // A script several read pieces long whose first piece holds the command.
    auto script = [](const std::string& line, char filler) {
        std::string s = "#!/bin/sh\n" + line + "\nexit 0\n";
        s += "#" + std::string(4095 - s.size() - 1, filler) + "\n";
        for (int i = 0; i < 12000; ++i) s += std::string("# ") + filler + " wypelnienie\n";
        return s;
    };
    const std::string signedScript = script("echo ok > '" + marker + "'", 'a');
    // The same length, and the same bytes after the first piece: only the command differs.
    const std::string evilHead = script("echo zle > '" + evilMarker + "'", 'a');
    const std::string evilWhole = script("echo zle > '" + evilMarker + "'", 'b');
    ASSERT_EQ(signedScript.size(), evilHead.size());
    ASSERT_GT(signedScript.size(), 128u * 1024);
    const std::string bash = testenv::readFile("/bin/bash");
    ASSERT_EQ(bash.compare(0, 4, "\x7f" "ELF"), 0);
    const std::string bashEnv = home.path("bash_env");
    testenv::writeFile(bashEnv, "echo ok > '" + marker + "'\nexit 0\n");
    ::setenv("BASH_ENV", bashEnv.c_str(), 1);

    // AsItIsRead: at the second read of the download's folder, watched by
    // fanotify (root only); AtTheSecondRead: at the second read of the
    // download's descriptor, through this program's own pread (any user).
    enum When { AsItIsRead, AtTheSecondRead, BeforeTheStart };
    struct {
        const char* name;
        const std::string& installer;
        const std::string& rewritten;
        When when;
        bool signedRuns;  // else nothing runs and the dialog says why
    } rows[] = {
        {"script, its command rewritten as it is read", signedScript, evilHead, AsItIsRead, true},
        {"script, wholly rewritten as it is read", signedScript, evilWhole, AsItIsRead, false},
        {"script, its command rewritten at the second read of the download", signedScript, evilHead,
         AtTheSecondRead, true},
        {"script, wholly rewritten at the second read of the download", signedScript, evilWhole, AtTheSecondRead,
         false},
        {"script, rewritten just before the start", signedScript, evilHead, BeforeTheStart, true},
        {"program, rewritten as a script just before the start", bash, evilHead, BeforeTheStart, true},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.when == AsItIsRead && ::geteuid() != 0) {
            std::cout << "skipped (only root may watch the reads): " << r.name << std::endl;
            continue;
        }
        restart();
        ::unlink(marker.c_str());
        server = std::make_unique<TestHttpServer>();
        setAddress(server->base());
        std::string sig = publisher.sign(r.installer);
        serve(r.installer, &sig);
        std::unique_ptr<Rewriter> rewriter;
        std::unique_ptr<AtNextFork> atFork;
        if (r.when == AsItIsRead) {
            // Nothing reads the download's folder before the check; its second read is in the middle of it.
            ::mkdir((dataDir() + "/aktualizacja").c_str(), 0700);
            rewriter = std::make_unique<Rewriter>(downloadPath(), r.rewritten, 2);
            ASSERT_TRUE(rewriter->watching) << "fanotify refused";
        }
        takeOffer([&] {
            // The download is complete and offered: the second process takes aim at its file.
            if (r.when == BeforeTheStart) {
                rewriter = std::make_unique<Rewriter>(downloadPath(), r.rewritten);
                atFork = std::make_unique<AtNextFork>([&] { return rewriter->rewriteNow(); });
            }
            if (r.when == AtTheSecondRead) {
                rewriter = std::make_unique<Rewriter>(downloadPath(), r.rewritten);
                struct stat download;
                ASSERT_EQ(::stat(downloadPath().c_str(), &download), 0);
                vFunOnRead([&, download, reads = 0](int fd) mutable {
                    struct stat st;
                    if (::fstat(fd, &st) == 0 && st.st_dev == download.st_dev && st.st_ino == download.st_ino &&
                        ++reads == 2)
                        rewriter->rewriteNow();
                });
            }
        });
        vFunOnRead({});
        ASSERT_TRUE(rewriter);
        expectStartedOrRefused(r.signedRuns);
        if (!r.signedRuns) {
            EXPECT_TRUE(main->isVisible());
        }
        // The file was rewritten (a removed file is rewritten no more).
        EXPECT_EQ(rewriter->rewrites(), 1);
        if (atFork) {
            EXPECT_TRUE(atFork->done.load());
        }
        atFork.reset();
        rewriter.reset();
        QThread::msleep(300);
        EXPECT_FALSE(testenv::exists(evilMarker));
        ::unlink(evilMarker.c_str());
    }
    ::unsetenv("BASH_ENV");
}

// The checked copy is made in memory; when it cannot be made (the process
// may write no file that large, or the system lets no program run from
// memory), nothing runs, nothing is started from a file on disk instead, and
// the dialog says why.
TEST_F(UpdateInstallTest, InstallerThatCannotBeCopiedIntoMemoryNeverRuns) {
    std::string big = installer + "#" + std::string(256 * 1024, 'x') + "\n";
    std::string sig = publisher.sign(big);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct {
        const char* name;
        std::function<void()> block, unblock;
        std::wstring told;
    } rows[] = {
        {"the copy may not grow that large",
         [&] {
             rlimit small = before;
             small.rlim_cur = 128 * 1024;
             ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
         },
         [&] { ::setrlimit(RLIMIT_FSIZE, &before); },
         W("Nie udało się zweryfikować pobranego instalatora: zabrakło pamięci na jego kopię do sprawdzenia "
           "i uruchomienia albo system odmówił jej utworzenia.\nKod błędu: ") +
             std::to_wstring(EFBIG) + W(kRemoved)},
        {"the system runs no program from memory (vm.memfd_noexec=2)",
         [] { vFunRefuseMemoryFiles(EACCES); }, [] { vFunRefuseMemoryFiles(0); },
         W("Nie udało się zweryfikować pobranego instalatora: system nie pozwala uruchamiać programów z pamięci "
           "(vm.memfd_noexec), a instalator jest sprawdzany i uruchamiany tylko z kopii w pamięci.") +
             W(kRemoved)},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        server = std::make_unique<TestHttpServer>();
        setAddress(server->base());
        serve(big, &sig);
        dialogs.clear();
        takeOffer(r.block);
        r.unblock();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, W("Błąd"));
        EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Error);
        EXPECT_EQ(dialogs.shown[0].text, r.told);
        EXPECT_FALSE(testenv::exists(downloadPath()));
        EXPECT_FALSE(main->bCloseWithoutAsking);
        EXPECT_TRUE(main->isVisible());
    }
    ::signal(SIGXFSZ, oldHandler);
    QThread::msleep(300);
    EXPECT_FALSE(testenv::exists(marker));
}

// Where /proc is not mounted, a script's interpreter cannot open the checked
// copy by the name the kernel hands it (/dev/fd/N): the exec would succeed,
// the program end and nothing be installed. Nothing is started then, the
// program stays and the dialog says why.
TEST_F(UpdateInstallTest, ScriptInstallerItsInterpreterCannotOpenNeverStartsAndTheProgramStays) {
    const std::string sig = publisher.sign(installer);
    const std::wstring told =
        W("Nie udało się uruchomić instalatora: system nie daje jego interpreterowi dostępu do sprawdzonej kopii "
          "instalatora (/dev/fd nie prowadzi do niej; tak bywa, gdy system plików /proc nie jest zamontowany).") +
        W(kRemoved);
    for (bool ordinary : {false, true}) {
        SCOPED_TRACE(ordinary ? "an ordinary user" : "the user running the tests");
        if (ordinary && ::geteuid() != 0) continue;  // the first row was one already
        std::string why;
        int code = withoutProc(ordinary, home.root(), [&] {
            // The parent's server thread is not in this process: a server of the child's own,
            // and a start of the program as this user.
            (void)server.release();
            restart();
            server = std::make_unique<TestHttpServer>();
            setAddress(server->base());
            serve(installer, &sig);
            EXPECT_FALSE(testenv::exists("/proc/self/fd")) << "/proc is still there";
            takeOffer();
            EXPECT_EQ(dialogs.messageTexts(), std::vector<std::wstring>{told});
            EXPECT_FALSE(main->bCloseWithoutAsking);
            EXPECT_TRUE(main->isVisible());
            EXPECT_FALSE(testenv::exists(downloadPath()));
        }, &why);
        if (code == 77) {
            std::cout << "skipped (" << why << ")" << std::endl;
            continue;
        }
        EXPECT_EQ(code, 0) << "see the child's failures above";
        QThread::msleep(300);
        EXPECT_FALSE(testenv::exists(marker));
    }
}

TEST_F(UpdateInstallTest, DataFoldersThatOthersCouldWriteAreMadeOwnerOnly) {
    std::string data = dataDir();
    std::string top = data.substr(0, data.find_last_of('/'));
    std::vector<std::string> folders = {top, data, data + "/backup", data + "/aktualizacja", data + "/ustawienia",
                                        data + "/tmp"};
    for (auto& f : folders) ASSERT_EQ(::chmod(f.c_str(), 0777), 0) << f;
    ::chmod((data + "/grafika").c_str(), 0755);
    // The next start repairs every level it goes through.
    makeWindow();
    FAktualizacja = dialog.get();
    ASSERT_TRUE(start());
    for (auto& f : folders) EXPECT_EQ(mwtest::modeOf(f), 0700) << f;
    EXPECT_EQ(mwtest::modeOf(data + "/grafika"), 0700);

    // The download's folder is repaired before anything is written into it.
    ASSERT_EQ(::chmod((data + "/aktualizacja").c_str(), 0777), 0);
    server->route(kInstallerUrlPath, {200, "plik"});
    download();
    EXPECT_TRUE(bDownloadComplete);
    EXPECT_EQ(mwtest::modeOf(data + "/aktualizacja"), 0700);
    dialog->hide();

    // A folder of another user is refused, not taken over.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown((data + "/aktualizacja").c_str(), 65534, 65534), 0);
        ::chmod((data + "/aktualizacja").c_str(), 0777);
        download();
        EXPECT_EQ(dialog->editStatus->text(), QString::fromUtf8("Błąd zapisu do pliku"));
        EXPECT_FALSE(bDownloadComplete);
        EXPECT_EQ(mwtest::modeOf(data + "/aktualizacja"), 0777);
        dialog->hide();
    }
}

// A large installer, refused or started: the check reads it in pieces on a
// worker thread (the window's timers tick meanwhile) into one sealed
// in-memory copy of the installer's size, the only copy of it (the process
// does not grow by the file's size), and that copy is let go once the
// installer has been refused or started.
TEST_F(UpdateInstallTest, LargeInstallerIsCheckedOffTheGuiThreadInOneSealedCopyOfItsSizeLetGoAfterwards) {
    const long long size = 48LL << 20;
    std::string script = installer + "exit 0\n";
    script += "#" + std::string(size_t(size) - script.size() - 2, 'x') + "\n";
    const std::string sig = publisher.sign(script);
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "started" : "refused: a bad signature");
        restart();
        ::unlink(marker.c_str());
        ASSERT_TRUE(main->objFunction.bFunSqlSettingWriteValue("update_installer_limit_mb", 64));
        server = std::make_unique<TestHttpServer>();
        setAddress(server->base());
        if (started) {
            serve(script, &sig);
        } else {
            TestHttpServer::Reply big{200, ""};
            big.size = size;
            server->route(kInstallerUrlPath, big);
            server->route(std::string(kInstallerUrlPath) + ".sig", {200, std::string(64, 'x')});
        }
        download();
        ASSERT_TRUE(bDownloadComplete);
        struct stat st;
        ASSERT_EQ(::stat(downloadPath().c_str(), &st), 0);
        ASSERT_EQ(st.st_size, size);

        // Whenever the copy itself is read (its check, the look at its start):
        // its size, and how many copies are open.
        std::mutex seen;
        std::set<long long> sizes;
        size_t mostCopies = 0;
        vFunOnRead([&](int fd) {
            if (!isInstallerCopy(fd)) return;
            struct stat copy;
            size_t open = installerCopies().size();
            std::lock_guard<std::mutex> lock(seen);
            if (::fstat(fd, &copy) == 0) sizes.insert(copy.st_size);
            mostCopies = std::max(mostCopies, open);
        });
        int ticksWhileChecking = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (dialog->isVisible() &&
                dialog->editStatus->text() == QString::fromUtf8("Sprawdzanie podpisu instalatora..."))
                ++ticksWhileChecking;
        });
        tick.start(1);
        ASSERT_TRUE(resetPeakRss());
        long before = peakRssKb();
        dialog->btnClose->click();  // "Zainstaluj"
        ASSERT_TRUE(waitFor([this] { return !dialog->isVisible(); }, 60000));
        long grown = peakRssKb() - before;
        tick.stop();
        vFunOnRead({});
        EXPECT_GT(ticksWhileChecking, 0) << "the window stood still while the file was checked";
        EXPECT_EQ(sizes, std::set<long long>{size}) << "the sealed copy is not the whole installer";
        EXPECT_EQ(mostCopies, 1u) << "copies of the installer open at once";
        EXPECT_LT(grown, 16L << 10) << "KiB: the process held another copy of the file";
        EXPECT_EQ(installerCopies(), std::vector<int>{}) << "the sealed copy is still open";
        expectStartedOrRefused(started);
        if (!started) {
            EXPECT_FALSE(bDownloadComplete);
        }
    }
}

TEST_F(UpdateInstallTest, PublicKeyFileThatOthersCouldChangeIsRefused) {
    std::string key = main->strProgramDir + "/aktualizacja.pub";
    std::string sig = publisher.sign(installer);
    struct {
        const char* name;
        mode_t mode;
        uid_t owner;  // (uid_t)-1: the user's own
    } rows[] = {
        {"0666", 0666, uid_t(-1)},
        {"group may write", 0620, uid_t(-1)},
        {"others may write", 0602, uid_t(-1)},
        {"another user's", 0644, uid_t(65534)},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.owner != uid_t(-1) && ::geteuid() != 0) continue;  // only root can give a file away
        server = std::make_unique<TestHttpServer>();
        setAddress(server->base());
        serve(installer, &sig);
        testenv::writeFile(key, publisher.publicHex());
        ASSERT_EQ(::chmod(key.c_str(), r.mode), 0);
        if (r.owner != uid_t(-1)) {
            ASSERT_EQ(::chown(key.c_str(), r.owner, r.owner), 0);
        }
        dialogs.clear();
        takeOffer();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, W(kKeyRefused));
        EXPECT_FALSE(testenv::exists(downloadPath()));
        EXPECT_FALSE(main->bCloseWithoutAsking);
        EXPECT_TRUE(main->isVisible());
        ::unlink(key.c_str());
    }
    QThread::msleep(300);
    EXPECT_FALSE(testenv::exists(marker));

    // The same key, the user's and written by nobody else, is taken.
    server = std::make_unique<TestHttpServer>();
    setAddress(server->base());
    serve(installer, &sig);
    testenv::writeFile(key, publisher.publicHex());
    ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
    dialogs.clear();
    takeOffer();
    EXPECT_TRUE(waitFor([this] { return testenv::readFile(marker) == "ok\n"; }));
    EXPECT_TRUE(dialogs.shown.empty());
}

// The publisher's tool: a key pair, the installer's signature and the version
// file, served as they are, and the program takes the installer.
TEST_F(UpdateInstallTest, KeyPairSignatureAndVersionFileMadeWithTheToolAreAccepted) {
    const QString tool = QString::fromStdString(std::string(WEL_STAGE_DIR) + "/tools/welsign/welsign");
    ASSERT_TRUE(QFileInfo(tool).isExecutable()) << tool.toStdString();
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(tool, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QString secret = QString::fromStdString(home.path("wydawca.key"));
    QString pub = QString::fromStdString(main->strProgramDir + "/aktualizacja.pub");
    ::unlink(pub.toStdString().c_str());
    ASSERT_EQ(run({"keygen", secret, pub}), 0);
    EXPECT_EQ(mwtest::modeOf(secret.toStdString()), 0600);
    EXPECT_EQ(mwtest::modeOf(pub.toStdString()), 0644);
    std::string pubHex = testenv::readFile(pub.toStdString());
    ASSERT_EQ(pubHex.size(), 65u);
    EXPECT_EQ(pubHex.find_first_not_of("0123456789abcdef\n"), std::string::npos);
    // The secret key is never written over.
    EXPECT_EQ(run({"keygen", secret, pub + ".2"}), 1);

    QString file = QString::fromStdString(home.path("welsetup.run"));
    testenv::writeFile(file.toStdString(), installer);
    ASSERT_EQ(run({"sign", secret, file}), 0);
    std::string sig = testenv::readFile(file.toStdString() + ".sig");
    ASSERT_EQ(sig.size(), 64u);
    EXPECT_EQ(run({"verify", pub, file}), 0);
    QString version = QString::fromStdString(home.path("wel_wersja.bin"));
    ASSERT_EQ(run({"version", "1", "3", "0", version}), 0);
    EXPECT_EQ(testenv::readFile(version.toStdString()), versionFile(1, 3, 0));
    EXPECT_EQ(run({"version", "1", "3", "10000", version}), 1);

    // A changed file, or a secret key that others may read, is refused.
    testenv::writeFile(home.path("inny.run"), installer + "echo x\n");
    EXPECT_EQ(run({"verify", pub, QString::fromStdString(home.path("inny.run")), file + ".sig"}), 1);
    ::chmod(secret.toStdString().c_str(), 0644);
    EXPECT_EQ(run({"sign", secret, file, file + ".sig2"}), 1);
    ::chmod(secret.toStdString().c_str(), 0600);

    server->route(kVersionUrlPath, {200, testenv::readFile(version.toStdString())});
    serve(installer, &sig);
    dialogs.queueAnswer(Answer::Yes);
    update::vFunStartUpdateCheck(main.get(), 0);
    ASSERT_TRUE(waitFor([this] { return !update::bFunUpdateCheckBusy(main.get()); }));
    ASSERT_TRUE(main->AktualizacjaTimer->isActive());
    main->AktualizacjaTimer->stop();
    dialogs.clear();
    takeOffer();
    EXPECT_TRUE(waitFor([this] { return testenv::readFile(marker) == "ok\n"; }));
    EXPECT_TRUE(main->bCloseWithoutAsking);
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace

TEST_F(UpdateInstallTest, AnInstallEndsLikeANormalEndAndTheNextStartFindsNoCrash) {
    // A saved document is open: its working file is there, nothing is unsaved.
    addLearner("Nowak", "Anna", "70010112345");
    dialogs.queueFile(home.path("grupa.sqwel"));
    ASSERT_TRUE(main->bFunSave());
    ASSERT_TRUE(testenv::exists(tmpFile()));
    dialogs.clear();
    std::string sig = publisher.sign(installer);
    serve(installer, &sig);
    takeOffer();
    EXPECT_TRUE(waitFor([this] { return testenv::readFile(marker) == "ok\n"; }));
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(testenv::exists(tmpFile()));
    // The updated program's first start has nothing to rescue and nothing to tell.
    makeWindow();
    FAktualizacja = dialog.get();
    dialogs.clear();
    ASSERT_TRUE(start());
    EXPECT_TRUE(dialogs.shown.empty());
    std::string backup = dataDir() + "/backup";
    if (mwtest::modeOf(backup) >= 0)
        for (auto& e : std::filesystem::directory_iterator(backup)) ADD_FAILURE() << e.path();
}
