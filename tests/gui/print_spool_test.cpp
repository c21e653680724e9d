// The folder the jobs are spooled in on their way to the print system holds
// learners' names and PESEL numbers: it is the user's alone, looked at again
// before every job, removed at the end only when it is still the program's,
// and a killed run's folder goes at the next start. The jobs are made through
// the program's own job steps on the system's print system; no scheduler is
// reachable, so nothing is handed over to a printer.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MainWinFixture.h"
#include "print_support.h"
#include "render/PrintSystem.h"
#include "support/TestEnv.h"

namespace {

using printtest::ScopedEnv;

const char* const kRole = "WEL_TEST_SPOOL_ROLE";

struct stat lstatOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) st.st_mode = 0;
    return st;
}
bool isLink(const std::string& path) { return S_ISLNK(lstatOf(path).st_mode); }

// The spool folders (the program's name pattern) right inside a folder.
std::vector<std::string> spoolFolders(const std::string& base) {
    std::vector<std::string> out;
    for (const QString& name : QDir(QString::fromStdString(base)).entryList({"wydruk-*"}, QDir::AllEntries | QDir::System))
        out.push_back(base + "/" + name.toStdString());
    return out;
}

// What a folder holds: each entry's name with its kind and bytes (a link's target).
std::map<std::string, std::string> contents(const std::string& folder) {
    std::map<std::string, std::string> out;
    const QDir dir(QString::fromStdString(folder));
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const std::string path = folder + "/" + name.toStdString();
        const struct stat st = lstatOf(path);
        if (S_ISLNK(st.st_mode))
            out[name.toStdString()] = "link " + QFile::symLinkTarget(QString::fromStdString(path)).toStdString();
        else if (S_ISDIR(st.st_mode))
            out[name.toStdString()] = "folder";
        else {
            // The bytes by their start, length and hash: a spooled page would fill a failure's text.
            const std::string bytes = testenv::readFile(path);
            out[name.toStdString()] = "file " + bytes.substr(0, 20) + " (" + std::to_string(bytes.size()) + " bytes, " +
                                      std::to_string(std::hash<std::string>()(bytes)) + ")";
        }
    }
    return out;
}

// One job on the program's printer: spooled, a learner's line drawn into it;
// `spooled` looks while the job is there. The job then closes unhanded.
void printJob(const std::function<void()>& spooled) {
    render::PrintJob job(render::programPrinter(), QStringLiteral("Biuro"));
    QString why;
    ASSERT_TRUE(job.starting(QPrinter::DuplexNone, &why)) << why.toStdString();
    QPainter painter;
    ASSERT_TRUE(painter.begin(&render::programPrinter()));
    painter.drawText(200, 200, QStringLiteral("Nowak Anna 80010112345"));
    ASSERT_TRUE(painter.end());
    spooled();
}

// The spool folder of the job in progress: the one private folder of the
// user's (0700, no link) in `base` that holds the spool file. The file is
// regular, 0600, and has the page in it.
std::string expectPrivateSpool(const std::string& base) {
    std::vector<std::string> found;
    for (const std::string& folder : spoolFolders(base)) {
        const struct stat st = lstatOf(folder);
        if (S_ISDIR(st.st_mode) && (st.st_mode & 07777) == 0700 && st.st_uid == ::geteuid() &&
            lstatOf(folder + "/zadanie.prn").st_mode != 0)
            found.push_back(folder);
    }
    EXPECT_EQ(found.size(), 1u) << "one private folder in " << base << " holds the job";
    if (found.size() != 1) return "";
    const struct stat file = lstatOf(found[0] + "/zadanie.prn");
    EXPECT_TRUE(S_ISREG(file.st_mode)) << "not a link";
    EXPECT_EQ(file.st_mode & 07777, 0600u);
    EXPECT_GT(file.st_size, 0) << "the page was written into it";
    return found[0];
}

class SpoolTest : public ::testing::Test {
protected:
    // Made before the folders below are named: Qt makes its runtime folder at its start.
    QApplication& app = mwtest::qapp();
    testenv::TempDataHome home;
    std::string tmp = home.path("tmp"), run = home.path("run");
    std::optional<ScopedEnv> tmpdir{std::in_place, "TMPDIR", tmp.c_str()};
    std::optional<ScopedEnv> runtimeDir{std::in_place, "XDG_RUNTIME_DIR", run.c_str()};
    std::unique_ptr<QPrinter> printer;

    void SetUp() override {
        // The temporary folder as the system's: anyone may make a folder in it.
        ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(tmp.c_str(), 01777), 0);
        ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        render::setProgramPrinter(printer.get());
    }
    void TearDown() override {
        render::removeSpoolFolder();
        render::setProgramPrinter(nullptr);
    }
};

TEST_F(SpoolTest, TheSpoolIsPrivateInTheRuntimeFolderWhenThatIsTheUsersAloneElseInTheTempFolder) {
    const std::string mine = home.path("moj");
    ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
    struct {
        const char* what;
        std::function<bool()> make;  // false: cannot be made by this user
        bool inRuntime;
    } cases[] = {
        {"the user's own 0700 folder", [] { return true; }, true},
        {"unset", [&] { return runtimeDir->set(nullptr), true; }, false},
        {"a link to a folder of the user's", [&] { return ::rmdir(run.c_str()) == 0 && ::symlink(mine.c_str(), run.c_str()) == 0; },
         false},
        {"group and others may look in", [&] { return ::chmod(run.c_str(), 0755) == 0; }, false},
        {"0770", [&] { return ::chmod(run.c_str(), 0770) == 0; }, false},
        {"another user's", [&] { return ::geteuid() == 0 && ::chown(run.c_str(), 65534, 65534) == 0; }, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a fresh runtime folder, and a fresh spool folder.
        render::removeSpoolFolder();
        runtimeDir->set(run.c_str());
        ::unlink(run.c_str());
        ::rmdir(run.c_str());
        ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
        if (!c.make()) {
            ASSERT_NE(::geteuid(), 0u);
            continue;  // only root can give a folder to another user
        }
        printJob([&] {
            expectPrivateSpool(c.inRuntime ? run : tmp);
            EXPECT_TRUE(spoolFolders(c.inRuntime ? tmp : run).empty());
            EXPECT_TRUE(spoolFolders(mine).empty()) << "nothing through the link";
        });
    }
}

TEST_F(SpoolTest, AFolderPutInPlaceOfTheSpoolFolderBetweenJobsIsNeitherWrittenNorRemoved) {
    runtimeDir->set(nullptr);  // the temporary folder, where others may make folders
    const std::string elsewhere = home.path("gdzie-indziej");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    struct {
        const char* what;
        bool link;  // a link to a folder of the user's in place of a folder
    } cases[] = {{"another owner's 0777 folder (as an ordinary user: the user's own 0777 folder)", false},
                 {"a link to a folder of the user's", true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        render::removeSpoolFolder();
        std::string first;
        printJob([&] { first = expectPrivateSpool(tmp); });
        ASSERT_NE(first, "");
        // The folder goes (a clean-up of the temporary folder) and another takes its name.
        ASSERT_EQ(::rmdir(first.c_str()), 0);
        const std::string planted = c.link ? elsewhere : first;
        if (c.link) {
            ASSERT_EQ(::chmod(elsewhere.c_str(), 0700), 0);
            ASSERT_EQ(::symlink(elsewhere.c_str(), first.c_str()), 0);
        } else {
            ASSERT_EQ(::mkdir(first.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(first.c_str(), 0777), 0);
        }
        testenv::writeFile(planted + "/zadanie.prn", "cudzy plik");
        testenv::writeFile(planted + "/notatki.txt", "notatki");
        ASSERT_EQ(::symlink("/etc/hostname", (planted + "/dowiazanie").c_str()), 0);
        if (!c.link && ::geteuid() == 0) {
            for (const char* name : {"", "/zadanie.prn", "/notatki.txt", "/dowiazanie"})
                ASSERT_EQ(::lchown((first + name).c_str(), 65534, 65534), 0);
        }
        const auto had = contents(planted);

        printJob([&] {
            const std::string second = expectPrivateSpool(tmp);
            EXPECT_NE(second, first) << "a new private folder";
            EXPECT_EQ(contents(planted), had);
        });
        EXPECT_EQ(contents(planted), had);
        // The program's end leaves it as it is; its own folder goes.
        render::removeSpoolFolder();
        EXPECT_EQ(contents(planted), had);
        EXPECT_EQ(spoolFolders(tmp), std::vector<std::string>({first}));
        EXPECT_EQ(isLink(first), c.link);
        // The next case plants afresh.
        std::filesystem::remove_all(first);
        for (const char* name : {"/zadanie.prn", "/notatki.txt", "/dowiazanie"}) ::unlink((elsewhere + name).c_str());
    }
}

TEST_F(SpoolTest, ALinkPutAtTheSpoolFilesNameIsNotFollowed) {
    struct {
        const char* what;
        bool targetThere;
    } cases[] = {{"a link to a file of the user's", true}, {"a link to a file not yet there", false}};
    runtimeDir->set(nullptr);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = home.path(c.targetThere ? "cel.txt" : "nowy.txt");
        if (c.targetThere) testenv::writeFile(target, "moje dane");
        std::string folder;
        printJob([&] { folder = expectPrivateSpool(tmp); });
        ASSERT_NE(folder, "");
        ASSERT_EQ(::symlink(target.c_str(), (folder + "/zadanie.prn").c_str()), 0);
        printJob([&] { EXPECT_EQ(expectPrivateSpool(tmp), folder) << "its own folder, still the user's"; });
        if (c.targetThere)
            EXPECT_EQ(testenv::readFile(target), "moje dane");
        else
            EXPECT_FALSE(testenv::exists(target)) << "nothing made through the link";
    }
}

// --- a program that holds a job until it is killed -------------------------------------------------

// The child's role: a job spooled and held open; "spooled" on stdout, then it waits.
int holdAJob() {
    int argc = 1;
    char name[] = "welminenia";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    render::PrintJob job(render::programPrinter(), QStringLiteral("Biuro"));
    QString why;
    const bool spooled = job.starting(QPrinter::DuplexNone, &why);
    std::printf("%s\n", spooled ? "spooled" : qPrintable(why));
    std::fflush(stdout);
    for (;;) ::pause();
}

// A copy of the program holding a job with the runtime folder given (nullptr:
// none); killed when the object goes, at the latest.
class HeldJob {
public:
    HeldJob(const char* runtime) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::setenv(kRole, "1", 1);
            runtime ? ::setenv("XDG_RUNTIME_DIR", runtime, 1) : ::unsetenv("XDG_RUNTIME_DIR");
            ::execl("/proc/self/exe", "welminenia", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        pollfd p{out[0], POLLIN, 0};
        char line[512] = {};
        if (pid > 0 && ::poll(&p, 1, 60000) == 1) line[std::max<ssize_t>(0, ::read(out[0], line, sizeof line - 1))] = 0;
        ::close(out[0]);
        report = line;
    }
    ~HeldJob() { kill(); }
    void kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    std::string report;

private:
    pid_t pid = -1;
};

TEST_F(SpoolTest, AKilledRunsFolderGoesAtTheNextStartWhileALiveOneAndOneHoldingMoreStay) {
    // Two runs killed with a job spooled, one in each folder; one copy still runs.
    {
        HeldJob killedInRuntime(run.c_str()), killedInTemp(nullptr);
        ASSERT_EQ(killedInRuntime.report, "spooled\n");
        ASSERT_EQ(killedInTemp.report, "spooled\n");
    }
    ASSERT_EQ(spoolFolders(run).size(), 1u);
    ASSERT_EQ(spoolFolders(tmp).size(), 1u);
    const std::vector<std::string> killed = {spoolFolders(run)[0], spoolFolders(tmp)[0]};
    for (const std::string& folder : killed) ASSERT_TRUE(testenv::exists(folder + "/zadanie.prn")) << folder;
    HeldJob live(run.c_str());
    ASSERT_EQ(live.report, "spooled\n");
    std::string liveFolder;
    for (const std::string& folder : spoolFolders(run))
        if (folder != killed[0]) liveFolder = folder;
    ASSERT_NE(liveFolder, "");

    // Folders of the program's name it did not leave as a killed run would.
    struct Kept {
        const char* what;
        std::string folder;
        std::function<bool(const std::string&)> make;  // false: cannot be made by this user
    };
    auto spoolFileAnd = [](const std::function<bool(const std::string&)> more) {
        return [more](const std::string& f) {
            testenv::writeFile(f + "/zadanie.prn", "zadanie");
            return more(f);
        };
    };
    std::vector<Kept> kept = {
        {"a foreign file", tmp + "/wydruk-Obcy01",
         spoolFileAnd([](const std::string& f) { return testenv::writeFile(f + "/lista.txt", "lista"), true; })},
        {"a subfolder", tmp + "/wydruk-Podf01",
         spoolFileAnd([](const std::string& f) { return ::mkdir((f + "/strony").c_str(), 0700) == 0; })},
        {"a link at the spool file's name", run + "/wydruk-Link01",
         [](const std::string& f) { return ::symlink("/etc/hostname", (f + "/zadanie.prn").c_str()) == 0; }},
        {"mode 0755", tmp + "/wydruk-Tryb01",
         spoolFileAnd([](const std::string& f) { return ::chmod(f.c_str(), 0755) == 0; })},
        {"another user's", tmp + "/wydruk-Cudz01", spoolFileAnd([](const std::string& f) {
             return ::geteuid() == 0 && ::lchown(f.c_str(), 65534, 65534) == 0 &&
                    ::lchown((f + "/zadanie.prn").c_str(), 65534, 65534) == 0;
         })},
    };
    std::map<std::string, std::map<std::string, std::string>> had;
    for (Kept& k : kept) {
        ASSERT_EQ(::mkdir(k.folder.c_str(), 0700), 0) << k.what;
        if (k.make(k.folder))
            had[k.folder] = contents(k.folder);
        else
            ASSERT_NE(::geteuid(), 0u) << k.what;  // only root can give a folder to another user
    }
    // A link of the program's name to a leftover-like folder elsewhere.
    const std::string elsewhere = home.path("wydruk-Gdzie1");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    testenv::writeFile(elsewhere + "/zadanie.prn", "zadanie");
    ASSERT_EQ(::symlink(elsewhere.c_str(), (tmp + "/wydruk-Dowi01").c_str()), 0);
    had[elsewhere] = contents(elsewhere);

    render::removeLeftSpoolFolders();

    for (const std::string& folder : killed) EXPECT_FALSE(testenv::exists(folder)) << folder;
    EXPECT_TRUE(testenv::exists(liveFolder + "/zadanie.prn")) << "the running copy's job stays";
    for (auto& [folder, before] : had) EXPECT_EQ(contents(folder), before) << folder;
    EXPECT_TRUE(isLink(tmp + "/wydruk-Dowi01"));
}

}  // namespace

// The executable serves both roles: the tests, and a program holding a job.
int main(int argc, char** argv) {
    // No scheduler: nothing reaches a printer of the machine.
    ::setenv("CUPS_SERVER", "/nonexistent/wel-no-scheduler.sock", 1);
    if (std::getenv(kRole)) return holdAJob();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
