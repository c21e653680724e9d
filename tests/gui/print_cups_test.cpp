// The real print path: a CUPS scheduler of the test's own with a PDF queue
// (cups-pdf) whose PPD offers duplex; a two-page certificate printed through
// the print command comes out as one PDF of two pages with the ink where
// calibration and margin set put it. cups-pdf turns glyphs into 300-dpi
// bitmaps, so the pages are compared as ink, not as text.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinterInfo>
#include <QThread>

#include <cstdlib>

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
    QString pdfConf;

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
        if (!cupsd.waitForStarted(10000)) return fail("cupsd does not start");
        QElapsedTimer t;
        t.start();
        while (!fileThere(socket) && t.elapsed() < 15000 && cupsd.state() == QProcess::Running) QThread::msleep(100);
        if (!fileThere(socket)) return fail("cupsd does not listen: " + QString::fromUtf8(cupsd.readAllStandardError()));

        // The queue: cups-pdf with a copy of its PPD that offers duplex.
        const QString name = "wel" + QString::number(::getpid());
        pdfConf = "/etc/cups/cups-pdf-" + name + ".conf";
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
        QProcess lpadmin;
        lpadmin.start("/usr/sbin/lpadmin", {"-h", socket, "-p", queue, "-v", "cups-pdf:/" + name, "-P",
                                            dir + "/duplex.ppd", "-E"});
        lpadmin.waitForFinished(30000);
        if (lpadmin.exitCode() != 0) return fail("lpadmin: " + QString::fromUtf8(lpadmin.readAllStandardError()));
        return true;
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
    }
    void TearDown() override {
        PrintTestBase::TearDown();
        cups.reset();
        ::unsetenv("CUPS_SERVER");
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

    QElapsedTimer t;
    t.start();
    while (cups->outputs().isEmpty() && t.elapsed() < 90000) QThread::msleep(200);
    const QStringList pdfs = cups->outputs();
    ASSERT_EQ(pdfs.size(), 1) << "log: " << testenv::readFile(home.path("cups/log/error_log"));
    const std::string pdf = pdfs[0].toStdString();
    // cups-pdf writes the file while the back end runs; wait until it is whole.
    while (printtest::pdfPages(pdf) == 0 && t.elapsed() < 90000) QThread::msleep(200);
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

}  // namespace
