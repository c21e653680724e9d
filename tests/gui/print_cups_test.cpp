// The real print path: a CUPS scheduler of the test's own with a PDF queue
// (cups-pdf) whose PPD offers duplex; a two-page certificate printed through
// the print command comes out as one PDF of two pages with the ink where
// calibration and margin set put it. cups-pdf turns glyphs into 300-dpi
// bitmaps, so the pages are compared as ink, not as text. A queue that refuses
// jobs, a stopped queue, the set-up dialog and the options a job carries are
// checked against what the scheduler itself reports.
#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include "print_fixture.h"

namespace {

using namespace printtest;

bool fileThere(const QString& path) { return QFileInfo::exists(path); }

// A scheduler in a folder of its own: own socket, spool, logs and state. The
// PDF back end reads its output folder from a per-queue file in the system's
// CUPS folder; the scheduler's life is the test's, and that file goes with it.
class Scheduler {
public:
    QString dir, socket, queue, why;
    QProcess cupsd;
    QString pdfConf, device;

    ~Scheduler() {
        if (cupsd.state() != QProcess::NotRunning) {
            cupsd.terminate();
            cupsd.waitForFinished(10000);
        }
        if (!pdfConf.isEmpty()) QFile::remove(pdfConf);
    }

    bool start(const QString& folder) {
        if (::geteuid() != 0) return fail("the scheduler and the PDF back end need root");
        const char* tools[] = {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/lib/cups/backend/cups-pdf"};
        for (const char* t : tools)
            if (!fileThere(t)) return fail(QString("%1 is not installed").arg(t));
        dir = folder;
        socket = dir + "/cups.sock";
        // Filters run as "lp": the folders on their way must let them through.
        for (const char* sub : {"", "/conf", "/state", "/cache", "/spool", "/log", "/out", "/pdfspool"})
            QDir().mkpath(dir + sub);
        QDir().mkpath(dir + "/tmp");
        ::chmod(QFile::encodeName(dir + "/tmp").constData(), 01777);
        for (QString d = dir; d.size() > 1 && d != "/tmp"; d = QFileInfo(d).path())
            ::chmod(QFile::encodeName(d).constData(), 0755);
        write(dir + "/conf/cupsd.conf", "Listen " + socket +
                                           "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultShared No\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                           "</Policy>\n");
        write(dir + "/conf/cups-files.conf",
              "ServerRoot " + dir + "/conf\nStateDir " + dir + "/state\nCacheDir " + dir + "/cache\nRequestRoot " +
                  dir + "/spool\nTempDir " + dir + "/tmp\nErrorLog " + dir + "/log/error_log\nAccessLog " + dir +
                  "/log/access_log\nPageLog " + dir + "/log/page_log\nSystemGroup root\n");
        cupsd.start("/usr/sbin/cupsd",
                    {"-f", "-c", dir + "/conf/cupsd.conf", "-s", dir + "/conf/cups-files.conf"});
        if (!cupsd.waitForStarted(60000)) return fail("cupsd does not start");
        QElapsedTimer t;
        t.start();
        while (!fileThere(socket) && t.elapsed() < 60000 && cupsd.state() == QProcess::Running) QThread::msleep(100);
        if (!fileThere(socket)) return fail("cupsd does not listen: " + QString::fromUtf8(cupsd.readAllStandardError()));

        // The queue: cups-pdf with a copy of its PPD that offers duplex.
        device = "wel" + QString::number(::getpid());
        pdfConf = "/etc/cups/cups-pdf-" + device + ".conf";
        write(pdfConf, "Out " + dir + "/out\nSpool " + dir + "/pdfspool\nLog " + dir + "/log\nGrp root\n");
        QFile stock("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (!stock.open(QIODevice::ReadOnly)) return fail("the cups-pdf PPD is missing");
        write(dir + "/duplex.ppd", QString::fromLatin1(stock.readAll()) +
                                       "\n*OpenUI *Duplex/Duplex: PickOne\n*OrderDependency: 20 AnySetup *Duplex\n"
                                       "*DefaultDuplex: None\n*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
                                       "*Duplex DuplexNoTumble/Long Edge: \"<</Duplex true/Tumble false>>setpagedevice\"\n"
                                       "*Duplex DuplexTumble/Short Edge: \"<</Duplex true/Tumble true>>setpagedevice\"\n"
                                       "*CloseUI: *Duplex\n");
        queue = "WelPdf";
        return addQueue(queue) || fail("lpadmin: " + why);
    }

    // A queue on the PDF back end and the duplex PPD; every queue writes into the one output folder.
    bool addQueue(const QString& name) {
        return tool("lpadmin", {"-p", name, "-v", "cups-pdf:/" + device, "-P", dir + "/duplex.ppd", "-E"});
    }

    // One of the scheduler's administration tools on the queue (cupsreject, cupsdisable ...).
    bool admin(const char* name, QStringList args = {}) { return tool(name, args + QStringList({queue})); }

    bool tool(const char* name, const QStringList& args) {
        QProcess p;
        p.start(QString("/usr/sbin/") + name, QStringList({"-h", socket}) + args);
        p.waitForFinished(30000);
        why = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The PDF files cups-pdf has written.
    QStringList outputs() const {
        QStringList out;
        for (const QString& f : QDir(dir + "/out").entryList({"*.pdf"}, QDir::Files, QDir::Name))
            out << dir + "/out/" + f;
        return out;
    }

private:
    bool fail(const QString& text) {
        why = text;
        return false;
    }
    static void write(const QString& path, const QString& text) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
    }
};

class CupsPrintTest : public PrintTestBase {
protected:
    std::unique_ptr<Scheduler> cups;
    QString tmp;  // where the program spools its jobs
    std::optional<ScopedEnv> tmpdir, runtimeDir;
    void SetUp() override {
        PrintTestBase::SetUp();
        cups = std::make_unique<Scheduler>();
        if (!cups->start(QString::fromStdString(home.path("cups")))) {
            // CI runs as root on a machine set up by the README: there it must run.
            if (std::getenv("CI")) FAIL() << "CUPS scheduler cannot run: " << cups->why.toStdString();
            GTEST_SKIP() << "CUPS scheduler cannot run here: " << cups->why.toStdString();
        }
        // Before the program's first look at the printers: this process talks to our scheduler.
        ::setenv("CUPS_SERVER", QFile::encodeName(cups->socket).constData(), 1);
        cupsSetServer(QFile::encodeName(cups->socket).constData());
        tmp = QString::fromStdString(home.path("tmp"));
        QDir().mkpath(tmp);
        tmpdir.emplace("TMPDIR", QFile::encodeName(tmp).constData());
        // Without a runtime folder of the user's the jobs spool in the temporary folder.
        runtimeDir.emplace("XDG_RUNTIME_DIR", nullptr);
    }
    void TearDown() override {
        PrintTestBase::TearDown();
        runtimeDir.reset();
        tmpdir.reset();
        cups.reset();
        ::unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
    // The jobs the scheduler holds for the test's queue, or for every queue: all of them, or those not yet done.
    int jobs(bool all, bool everyQueue = false) {
        cups_job_t* list = nullptr;
        const QByteArray name = cups->queue.toUtf8();
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, everyQueue ? nullptr : name.constData(), 0,
                                   all ? CUPS_WHICHJOBS_ALL : CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(n, list);
        return n;
    }
    // The attributes of the queue's newest job, name -> value(s) as text.
    std::map<std::string, std::string> lastJobAttributes() {
        std::map<std::string, std::string> out;
        cups_job_t* list = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, cups->queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        int id = 0;
        for (int i = 0; i < n; ++i) id = std::max(id, list[i].id);
        cupsFreeJobs(n, list);
        if (!id) return out;
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", id);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
        ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
            if (!ippGetName(a)) continue;
            char value[1024];
            ippAttributeString(a, value, sizeof value);
            out[ippGetName(a)] = value;
        }
        ippDelete(response);
        return out;
    }
    // The print command with the dialog set up as a user would and "Drukuj" pressed;
    // true when the dialog stayed open after it (afterPrinting looks at it then).
    bool printStaysOpen(int duplex, const std::function<void()>& beforePrinting = {},
                        const std::function<void()>& afterPrinting = {}) {
        bool open = false;
        QTimer::singleShot(0, [&] {
            if (!dlg->isVisible()) return;
            render::setCurrentPrinterName(cups->queue);
            dlg->FormShow();
            choose("Ramka");
            dlg->DuplexComboBox->setCurrentIndex(duplex);
            if (beforePrinting) beforePrinting();
            dlg->DrukujButtonClick();
            open = dlg->isVisible();
            if (afterPrinting) afterPrinting();
            if (open) dlg->reject();
        });
        main->DrukujToolButtonClick();
        return open;
    }
    // Waits for cups-pdf's file and until it is whole.
    std::string awaitOutput() {
        QElapsedTimer t;
        t.start();
        while (cups->outputs().isEmpty() && t.elapsed() < 90000) QThread::msleep(200);
        if (cups->outputs().isEmpty()) return {};
        const std::string pdf = cups->outputs()[0].toStdString();
        while (printtest::pdfPages(pdf) == 0 && t.elapsed() < 90000) QThread::msleep(200);
        return pdf;
    }
};

TEST_F(CupsPrintTest, ATwoPageCertificateComesOutOfTheQueueAsOnePdfWithBothPages) {
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(cups->queue));
    EXPECT_TRUE(QPrinterInfo::printerInfo(cups->queue).supportedDuplexModes().contains(QPrinter::DuplexLongSide));

    prepareCertificate();
    const std::vector<int> margin = {10, 20, 200, 290, 12, 15, 198, 280};
    addSet("Ramka", margin);
    printThroughCommand(cups->queue, "Ramka", 1, false);
    EXPECT_TRUE(dialogs.shown.empty()) << "no message, no prompt to turn the sheet";

    const std::string pdf = awaitOutput();
    ASSERT_EQ(cups->outputs().size(), 1) << "log: " << testenv::readFile(home.path("cups/log/error_log"));
    ASSERT_EQ(printtest::pdfPages(pdf), 2);

    const int dpi = 300;
    QImage page1 = printtest::pdfPage(pdf, 1, dpi, home.path("q1"));
    QImage page2 = printtest::pdfPage(pdf, 2, dpi, home.path("q2"));
    // The frame along page 2: 12, 15 mm from the paper's edge to its stretched corner.
    QRectF frame = inkMm(page2, dpi, QRectF(0, 0, 210, 297));
    EXPECT_NEAR(frame.left(), 12, 0.3);
    EXPECT_NEAR(frame.top(), 15, 0.3);
    EXPECT_NEAR(frame.right(), 12 + 884.0 / 885 * 186, 0.3);
    EXPECT_NEAR(frame.bottom(), 15 + 1313.0 / 1314 * 265, 0.3);
    expectTextFieldsOnPaper(page1, page2, dpi, margin);
}


TEST_F(CupsPrintTest, AQueueThatRefusesJobsIsAnErrorNamingPrinterAndReasonWithNoTurnPrompt) {
    prepareCertificate();
    addSet("Ramka", {10, 20, 200, 290, 12, 15, 198, 280});
    ASSERT_TRUE(cups->admin("cupsreject", {"-r", "Brak papieru w podajniku"})) << cups->why.toStdString();
    // Without duplex: two jobs with the turn prompt between them, were the first accepted.
    EXPECT_TRUE(printStaysOpen(0)) << "the dialog stays open";
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Error);
    const std::wstring text = dialogs.shown[0].text;
    EXPECT_NE(text.find(cups->queue.toStdWString()), std::wstring::npos) << "names the printer";
    EXPECT_NE(text.find(L"Brak papieru w podajniku"), std::wstring::npos) << "gives the reason";
    EXPECT_EQ(alerts(), 0) << "no prompt to turn the sheet";
    EXPECT_EQ(jobs(true), 0) << "nothing reached the queue";
    QThread::msleep(500);
    EXPECT_TRUE(cups->outputs().isEmpty());

    // Accepting again, the same certificate prints.
    ASSERT_TRUE(cups->admin("cupsaccept")) << cups->why.toStdString();
    dialogs.clear();
    EXPECT_FALSE(printStaysOpen(1));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(printtest::pdfPages(awaitOutput()), 2);
}

TEST_F(CupsPrintTest, AStoppedQueueIsToldBeforeTheJobAndPrintsOnlyWhenTheUserWants) {
    prepareCertificate();
    addSet("Ramka", {10, 20, 200, 290, 12, 15, 198, 280});
    ASSERT_TRUE(cups->admin("cupsdisable", {"-r", "Serwis"})) << cups->why.toStdString();
    const std::wstring question = L"Drukarka " + cups->queue.toStdWString() + L" jest wstrzymana";

    dialogs.queueAnswer(platform::Answer::No);
    EXPECT_TRUE(printStaysOpen(1));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text.rfind(question, 0), 0u) << "told before anything is sent";
    EXPECT_NE(dialogs.shown[0].text.find(L"Serwis"), std::wstring::npos);
    EXPECT_EQ(jobs(true), 0);

    dialogs.clear();
    dialogs.queueAnswer(platform::Answer::Yes);
    EXPECT_FALSE(printStaysOpen(1)) << "printed: the dialog closes";
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text.rfind(question, 0), 0u);
    EXPECT_EQ(jobs(false), 1) << "the job waits in the queue";
    QThread::msleep(500);
    EXPECT_TRUE(cups->outputs().isEmpty());
    ASSERT_TRUE(cups->admin("cupsenable")) << cups->why.toStdString();
    EXPECT_EQ(printtest::pdfPages(awaitOutput()), 2);
}

// Scripted answers; a yes/no question of the print lets the test act while it is open.
class QuestionHook : public platform::ScriptedDialogs {
public:
    std::function<void()> meanwhile;
    platform::Answer message(const std::wstring& text, const std::wstring& caption, platform::Icon icon,
                             platform::Buttons buttons) override {
        if (buttons == platform::Buttons::YesNo && meanwhile) meanwhile();
        return ScriptedDialogs::message(text, caption, icon, buttons);
    }
};

TEST_F(CupsPrintTest, AQueueRemovedWhileTheDialogIsOpenRefusesTheJobAndNoOtherQueueGetsIt) {
    // The scheduler's default queue: where a job that lost its queue must not land.
    ASSERT_TRUE(cups->addQueue("WelDomyslna")) << cups->why.toStdString();
    ASSERT_TRUE(cups->tool("lpadmin", {"-d", "WelDomyslna"})) << cups->why.toStdString();
    prepareCertificate();
    addSet("Ramka", {10, 20, 200, 290, 12, 15, 198, 280});
    const std::wstring refusal = W("Drukarka nie przyjęła wydruku:\n") + cups->queue.toStdWString() +
                                 W("\n\nDrukarka nie istnieje w systemie drukowania (mogła zostać usunięta).");
    auto remove = [&] { ASSERT_TRUE(cups->admin("lpadmin", {"-x"})) << cups->why.toStdString(); };
    // Removed before "Drukuj", or while the user is asked about the stopped queue: then the job is made.
    for (bool whileAsked : {false, true}) {
        SCOPED_TRACE(whileAsked ? "removed while asked" : "removed before Drukuj");
        ASSERT_TRUE(cups->addQueue(cups->queue)) << cups->why.toStdString();
        if (whileAsked) {
            ASSERT_TRUE(cups->admin("cupsdisable")) << cups->why.toStdString();
        }
        QuestionHook answers;
        answers.queueAnswer(platform::Answer::Yes);
        if (whileAsked) answers.meanwhile = remove;
        // The dialog, still open, offers no duplex for a printer that is gone.
        bool duplexOffered = true, turnOffered = true;
        auto look = [&] {
            duplexOffered = dlg->DuplexComboBox->isEnabled();
            turnOffered = dlg->cbRotateSecondPage->isEnabled();
        };
        EXPECT_TRUE(printStaysOpen(0, whileAsked ? std::function<void()>() : remove, look)) << "the dialog stays open";
        EXPECT_FALSE(duplexOffered);
        EXPECT_FALSE(turnOffered);
        ASSERT_EQ(answers.shown.size(), whileAsked ? 2u : 1u) << "one error, no prompt to turn the sheet";
        EXPECT_EQ(answers.shown.back().caption, L"B\u0142\u0105d");
        EXPECT_EQ(answers.shown.back().icon, platform::Icon::Error);
        EXPECT_EQ(answers.shown.back().text, refusal);
        EXPECT_EQ(jobs(true, true), 0) << "nothing reached any queue";
    }
    QThread::msleep(500);
    EXPECT_TRUE(cups->outputs().isEmpty());
}

TEST_F(CupsPrintTest, AJobWhoseDrawingFailsLeavesNoSpoolFileAndReachesNoQueue) {
    prepareCertificate();
    addSet("Ramka", {10, 20, 200, 290, 12, 15, 198, 280});
    struct {
        FailingPrinter::Step step;
        const char* message;
    } cases[] = {{FailingPrinter::Begin, "Nie można rozpocząć wydruku na drukarce:\n"},
                 {FailingPrinter::NewPage, "Nie można rozpocząć kolejnej strony wydruku na drukarce:\n"},
                 {FailingPrinter::End, "Nie można zakończyć wydruku na drukarce:\n"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        FailingPrinter failing(c.step);
        render::setProgramPrinter(&failing);
        dialogs.clear();
        // Duplex: both pages in one job, so that it asks for a new page.
        EXPECT_TRUE(printStaysOpen(1));
        render::setProgramPrinter(printer.get());
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, W(c.message) + cups->queue.toStdWString());
        EXPECT_NE(entriesUnder(tmp, QDir::Dirs), "") << "the job was spooled in the program's folder";
        EXPECT_EQ(entriesUnder(tmp, QDir::Files), "") << "no spool file stays";
    }
    EXPECT_EQ(jobs(true, true), 0);
    // The spool folder itself goes when the program ends.
    render::removeSpoolFolder();
    EXPECT_EQ(entriesUnder(tmp, QDir::AllEntries), "");
}

// A job that cannot be spooled is refused with the reason, and reaches no queue.
TEST_F(CupsPrintTest, AJobThatCannotBeSpooledIsRefusedAndReachesNoQueue) {
    prepareCertificate();
    addSet("Ramka", {10, 20, 200, 290, 12, 15, 198, 280});
    // A temporary folder where no one, not even root, can make a folder.
    qputenv("TMPDIR", "/proc");
    EXPECT_TRUE(printStaysOpen(1));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    const std::wstring start = W("Nie można rozpocząć wydruku na drukarce:\n") + cups->queue.toStdWString() +
                               W("\n\nNie można utworzyć folderu wydruku w folderze tymczasowym:\n/proc\n");
    EXPECT_EQ(dialogs.shown[0].text.rfind(start, 0), 0u) << QString::fromStdWString(dialogs.shown[0].text).toStdString();
    EXPECT_EQ(jobs(true, true), 0);
    QThread::msleep(500);
    EXPECT_TRUE(cups->outputs().isEmpty());

    // A temporary folder that is not there: the system's /tmp, as everywhere.
    // (Without a temporary folder the queue's PPD cannot be read: no duplex.)
    qputenv("TMPDIR", QFile::encodeName(tmp + "/brak"));
    dialogs.clear();
    EXPECT_FALSE(printStaysOpen(0));
    EXPECT_EQ(alerts(), 1);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(printtest::pdfPages(awaitOutput()), 1);
}

TEST_F(CupsPrintTest, TheSetUpDialogSetsUpAndOnlyCopiesAndThePrintersOwnOptionsReachTheJob) {
    prepareCertificate();
    addSet("Ramka", {10, 20, 200, 290, 12, 15, 198, 280});
    dlg->show();
    render::setCurrentPrinterName(cups->queue);
    dlg->FormShow();
    // The real set-up dialog: its accept button sets up, it does not print.
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* setup = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!setup) return;
        for (QDialogButtonBox* box : setup->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
        setup->accept();
    });
    dlg->BitBtn1Click();
    EXPECT_TRUE(buttons.contains("OK")) << buttons.join(", ").toStdString();
    for (const QString& b : buttons) EXPECT_FALSE(b.contains("Wydrukuj") || b.contains("Print")) << b.toStdString();
    EXPECT_EQ(jobs(true), 0) << "the set-up dialog prints nothing";
    EXPECT_TRUE(dlg->DuplexComboBox->isEnabled()) << "the queue prints both sides";
    EXPECT_TRUE(dlg->cbRotateSecondPage->isEnabled());
    dlg->hide();

    // What the set-up dialog leaves on the printer: copies, the tray, and page-moving choices.
    QPrinter& program = render::programPrinter();
    program.setCopyCount(2);
    program.setPageOrientation(QPageLayout::Landscape);
    program.setPageSize(QPageSize(QPageSize::Letter));
    program.setPrintRange(QPrinter::PageRange);
    program.setFromTo(2, 2);
    program.printEngine()->setProperty(QPrintEngine::PrintEnginePropertyKey(0xfe00),
                                       QStringList({"number-up", "4", "page-ranges", "2", "fit-to-page", "true",
                                                    "landscape", "", "InputSlot", "Tray2", "print-quality", "5"}));
    EXPECT_FALSE(printStaysOpen(1));
    EXPECT_TRUE(dialogs.shown.empty());
    const std::string pdf = awaitOutput();
    auto job = lastJobAttributes();
    EXPECT_EQ(job["copies"], "2");
    EXPECT_EQ(job["InputSlot"], "Tray2");
    EXPECT_EQ(job["print-quality"], "high");
    EXPECT_EQ(job["number-up"], "1");
    EXPECT_EQ(job["orientation-requested"], "portrait");
    EXPECT_EQ(job["print-scaling"], "none");
    EXPECT_EQ(job.count("page-ranges"), 0u);
    EXPECT_EQ(job.count("fit-to-page"), 0u);
    EXPECT_EQ(job.count("landscape"), 0u);
    // Every page of the certificate, A4 portrait, the frame in its 1:1 place.
    ASSERT_GE(printtest::pdfPages(pdf), 2);
    QImage page2 = printtest::pdfPage(pdf, 2, 150, home.path("o2"));
    EXPECT_NEAR(page2.width(), 1240, 2);
    EXPECT_NEAR(page2.height(), 1754, 2);
    QRectF frame = inkMm(page2, 150, QRectF(0, 0, 210, 297));
    EXPECT_NEAR(frame.left(), 12, 0.5);
    EXPECT_NEAR(frame.top(), 15, 0.5);
}

}  // namespace
