// The program's own spool folder goes when the program ends, by whichever way
// it ends, not only when the process's last destructors run; a killed run's
// folder goes when the program next starts as the one running copy. The program runs
// as a whole (app::runProgram) in a child: this test's executable, copied into
// a program folder of its own beside the shipped files, started again in the
// program's role. A user in the child prints a job and then leaves.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QPrinter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GlownaUnit.h"
#include "print_support.h"
#include "render/PrintSystem.h"
#include "storage/classFunction.h"
#include "support/TestEnv.h"

namespace {

const char* const kRole = "WEL_TEST_PROGRAM_ROLE";

// --- the child: the program, and a user who prints once and leaves ---------------------------

bool spooled = false, windowShown = false;

// What the program left in the temporary and the runtime folder, on one line.
std::string leftInFolders() {
    std::string left = printtest::entriesUnder(QDir::tempPath()) + "\n" +
                       printtest::entriesUnder(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")));
    while (!left.empty() && left.back() == '\n') left.pop_back();
    std::replace(left.begin(), left.end(), '\n', ';');
    return left;
}

void userActs() {
    static int tick = 0;
    if (tick++ == 0) {
        // A job spools, in the user's runtime folder; its file goes with it, the
        // folder stays while the program runs.
        render::PrintJob job(render::programPrinter(), QStringLiteral("Biuro"));
        QString why;
        job.starting(QPrinter::DuplexNone, &why);
        spooled = !printtest::entriesUnder(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"))).empty();
        return;
    }
    // A box is cancelled, but the question whether to leave gets its yes; the
    // main window, once there, is closed.
    if (QWidget* box = QApplication::activeModalWidget()) {
        auto* message = qobject_cast<QMessageBox*>(box);
        if (windowShown && message && message->button(QMessageBox::Yes))
            message->button(QMessageBox::Yes)->click();
        else if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->reject();
        return;
    }
    if (FGlowna && FGlowna->isVisible() && !windowShown) {
        windowShown = true;
        // Outside this tick: the question it asks must find the ticks going.
        QTimer::singleShot(0, FGlowna, [] { FGlowna->close(); });
    }
}

int runAsTheProgram() {
    // The user starts acting once the program's application object exists.
    qAddPreRoutine([] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                auto* timer = new QTimer(QCoreApplication::instance());
                QObject::connect(timer, &QTimer::timeout, userActs);
                timer->start(20);
            },
            Qt::QueuedConnection);
    });
    char name[] = "welminenia";
    char* argv[] = {name, nullptr};
    app::runProgram(1, argv);
    // What the program left once it returned, before the process's own end
    // can tidy anything up.
    const std::string left = leftInFolders();
    std::printf("spooled=%d shown=%d left=%s\n", int(spooled), int(windowShown), left.c_str());
    std::fflush(stdout);
    ::_exit(0);
}

// --- the test ------------------------------------------------------------------------------------

// Runs the program folder's copy of this executable in the program's role;
// its report line, or "" when it did not end within a minute.
std::string runProgramCopy(const std::string& exe, const std::string& tmp, const std::string& out) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv(kRole, "1", 1);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        // Qt's run-time folder would otherwise be made in TMPDIR.
        ::setenv("XDG_RUNTIME_DIR", (tmp + "-run").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // No scheduler: nothing reaches a printer of the machine.
        ::setenv("CUPS_SERVER", (tmp + "/no-scheduler.sock").c_str(), 1);
        if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(126);
        ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += 50) {
        if (waited > 60000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return "";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST(ProgramEndTest, TheSpoolFolderIsGoneWhenTheProgramEnds) {
    testenv::TempDataHome home;
    // The program folder: this executable and the shipped files it starts from.
    const QString program = QString::fromStdString(home.path("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    const std::string exe = home.path("program/welminenia");
    ASSERT_TRUE(QFile::copy(QFile::symLinkTarget("/proc/self/exe"), QString::fromStdString(exe)));
    ASSERT_EQ(::chmod(exe.c_str(), 0700), 0);
    for (const char* shipped : {"ustawienia", "grafika", "obrazy", "Rudorareda.html", "aktualizacja.pub"})
        ASSERT_TRUE(QFile::link(QString(WEL_STAGE_DIR) + "/" + shipped, program + "/" + shipped)) << shipped;

    struct {
        const char* how;
        bool secondCopy;  // another copy runs: the program says so and stops before its window
    } cases[] = {{"closed by the user", false}, {"a second copy that stops at start", true}};
    int n = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string tmp = home.path("tmp" + std::to_string(++n));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(tmp)));
        ASSERT_EQ(::mkdir((tmp + "-run").c_str(), 0700), 0);
        // A run killed with a job spooled left its folder.
        const std::string killed = tmp + "/wydruk-Zab1t0";
        ASSERT_EQ(::mkdir(killed.c_str(), 0700), 0);
        testenv::writeFile(killed + "/zadanie.prn", "Nowak Anna 80010112345");
        ASSERT_EQ(::chmod((killed + "/zadanie.prn").c_str(), 0600), 0);
        app::InstanceLock first;
        if (c.secondCopy) {
            classFunction probe;
            ASSERT_TRUE(first.acquire(probe.strFunGetMainDirPath()));
        }
        const std::string report = runProgramCopy(exe, tmp, home.path("report" + std::to_string(n)));
        ASSERT_NE(report, "") << "the program did not end";
        // A second copy stops before it looks: the running one may be printing.
        const std::string leftover = c.secondCopy ? killed + ";" + killed + "/zadanie.prn" : "";
        EXPECT_EQ(report, std::string("spooled=1 shown=") + (c.secondCopy ? "0" : "1") + " left=" + leftover);
    }
}

}  // namespace

// The executable serves both roles: the tests, and the program they start.
int main(int argc, char** argv) {
    if (std::getenv(kRole)) return runAsTheProgram();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
