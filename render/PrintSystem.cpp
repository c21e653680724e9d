#include "render/PrintSystem.h"

#include <cups/cups.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/LibraryLoader.h"

namespace render {

namespace {

const char* const kCupsLibrary = "libcups.so.2";

// libcups and its dependencies are loaded when a job or a queue's state is
// first asked for, not at start-up.
struct Cups {
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
    decltype(&::cupsPrintFile2) printFile2 = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsDoRequest) doRequest = nullptr;
    decltype(&::httpAssembleURIf) httpAssembleURIf = nullptr;
    decltype(&::ippPort) ippPort = nullptr;
    decltype(&::ippNewRequest) ippNewRequest = nullptr;
    decltype(&::ippAddString) ippAddString = nullptr;
    decltype(&::ippAddStrings) ippAddStrings = nullptr;
    decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
    decltype(&::ippGetBoolean) ippGetBoolean = nullptr;
    decltype(&::ippGetInteger) ippGetInteger = nullptr;
    decltype(&::ippGetString) ippGetString = nullptr;
    decltype(&::ippGetStatusCode) ippGetStatusCode = nullptr;
    decltype(&::ippDelete) ippDelete = nullptr;
    std::string error;  // empty when loaded
};

const Cups& cups() {
    static const Cups api = [] {
        Cups c;
        platform::LibraryLoader lib(kCupsLibrary);
        lib.bind(c.addOption, "cupsAddOption");
        lib.bind(c.freeOptions, "cupsFreeOptions");
        lib.bind(c.printFile2, "cupsPrintFile2");
        lib.bind(c.lastErrorString, "cupsLastErrorString");
        lib.bind(c.doRequest, "cupsDoRequest");
        lib.bind(c.httpAssembleURIf, "httpAssembleURIf");
        lib.bind(c.ippPort, "ippPort");
        lib.bind(c.ippNewRequest, "ippNewRequest");
        lib.bind(c.ippAddString, "ippAddString");
        lib.bind(c.ippAddStrings, "ippAddStrings");
        lib.bind(c.ippFindAttribute, "ippFindAttribute");
        lib.bind(c.ippGetBoolean, "ippGetBoolean");
        lib.bind(c.ippGetInteger, "ippGetInteger");
        lib.bind(c.ippGetString, "ippGetString");
        lib.bind(c.ippGetStatusCode, "ippGetStatusCode");
        lib.bind(c.ippDelete, "ippDelete");
        c.error = lib.error();
        return c;
    }();
    return api;
}

// The CUPS options the set-up dialog leaves on the printer (Qt keeps them as
// an engine property of its own: name, value, name, value ...).
const QPrintEngine::PrintEnginePropertyKey kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Options that would move, scale, turn or thin out the page: a certificate
// always goes A4, portrait, 1:1, one page per sheet, all pages.
bool movesThePage(const QString& name) {
    static const std::set<QString> names = {
        "number-up", "number-up-layout", "page-border", "page-set", "page-ranges", "fit-to-page", "fitplot",
        "fill", "crop-to-fit", "scaling", "natural-scaling", "print-scaling", "ppi", "orientation-requested",
        "landscape", "media", "PageSize", "PageRegion", "mirror", "position"};
    return names.count(name) > 0;
}

// A queue's own name: Qt lists instances as "queue/instance".
QByteArray queueOf(const QString& printer) { return printer.section(QLatin1Char('/'), 0, 0).toUtf8(); }

// CUPS's own words for a queue it does not have do not say what happened.
QString unknownQueue() {
    return QStringLiteral("Drukarka nie istnieje w systemie drukowania (mogła zostać usunięta).");
}

class SystemPrinters : public PrintSystem {
public:
    QStringList printerNames() override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultPrinterName() override { return QPrinterInfo::defaultPrinterName(); }
    DuplexCaps duplexCaps(const QString& printer) override {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        // A queue the system no longer has (removed meanwhile) prints on neither side.
        if (info.isNull()) return DuplexCaps::None;
        const QList<QPrinter::DuplexMode> modes = info.supportedDuplexModes();
        if (modes.isEmpty()) return DuplexCaps::Unknown;
        for (QPrinter::DuplexMode m : modes)
            if (m != QPrinter::DuplexNone) return DuplexCaps::Supported;
        return DuplexCaps::None;
    }
    void targetJob(QPrinter& printer, const QString& name) override {
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
    }
    // The job is written to a spool file of our own and handed to CUPS by
    // jobEnded, so that its acceptance and its options are ours to know.
    bool jobStarting(QPrinter& printer, int duplex, QString* reason) override {
        jobDuplex = duplex;
        // Qt names no folder at all for a TMPDIR that is not there (the root, for
        // a template); the system's own rule then takes /tmp.
        const QString temp = QDir::tempPath().isEmpty() ? QStringLiteral("/tmp") : QDir::tempPath();
        if (!spool || !spool->isValid())
            spool = std::make_unique<QTemporaryDir>(temp + QStringLiteral("/wydruk-XXXXXX"));
        // Without a spool file the printer object would print by itself, on whatever queue it kept.
        if (!spool->isValid()) {
            if (reason)
                *reason = QStringLiteral("Nie można utworzyć folderu wydruku w folderze tymczasowym:\n%1\n%2")
                              .arg(temp, spool->errorString());
            return false;
        }
        spoolFile = spool->filePath(QStringLiteral("zadanie.prn"));
        QFile::remove(spoolFile);
        // A name without ".pdf" keeps the printer's own engine, which then writes the file instead of printing.
        printer.setOutputFileName(spoolFile);
        return true;
    }
    bool jobEnded(QPrinter& printer, const QString& queue, QString* reason) override {
        const QString file = spoolFile;
        const Cups& cups = render::cups();
        if (!cups.error.empty()) {
            if (reason)
                *reason = QStringLiteral("Brak biblioteki systemu drukowania CUPS (%1):\n%2")
                              .arg(QLatin1String(kCupsLibrary), QString::fromLocal8Bit(cups.error.c_str()));
            return false;
        }
        std::vector<std::pair<QByteArray, QByteArray>> named = {
            {"media", "A4"}, {"orientation-requested", "3"}, {"number-up", "1"}, {"print-scaling", "none"}};
        named.push_back({"sides", jobDuplex == QPrinter::DuplexLongSide    ? "two-sided-long-edge"
                                  : jobDuplex == QPrinter::DuplexShortSide ? "two-sided-short-edge"
                                                                           : "one-sided"});
        if (printer.copyCount() > 1) {
            named.push_back({"copies", QByteArray::number(printer.copyCount())});
            if (printer.collateCopies()) named.push_back({"Collate", "True"});
        }
        // The printer's own options from the set-up dialog (tray, quality ...).
        const QStringList chosen = printer.printEngine()->property(kCupsOptions).toStringList();
        for (int i = 0; i + 1 < chosen.size(); i += 2)
            if (!movesThePage(chosen[i])) named.push_back({chosen[i].toUtf8(), chosen[i + 1].toUtf8()});
        cups_option_t* options = nullptr;
        int count = 0;
        for (const auto& o : named) count = cups.addOption(o.first.constData(), o.second.constData(), count, &options);
        // The queue the job was made for: Qt may have dropped a name it does not know.
        const int job = file.isEmpty() ? 0
                                       : cups.printFile2(CUPS_HTTP_DEFAULT, queueOf(queue).constData(),
                                                        QFile::encodeName(file).constData(),
                                                        printer.docName().toUtf8().constData(), count, options);
        cups.freeOptions(count, options);
        if (job > 0) return true;
        if (reason) {
            *reason = QString::fromUtf8(cups.lastErrorString());
            // CUPS words a queue it does not have as a failure of its own.
            if (!queueState(queue).known) *reason = unknownQueue();
        }
        return false;
    }
    void jobClosed(QPrinter& printer) override {
        printer.setOutputFileName(QString());
        if (!spoolFile.isEmpty()) QFile::remove(spoolFile);
        spoolFile.clear();
    }
    void removeSpool() {
        spoolFile.clear();
        spool.reset();
    }
    QueueState queueState(const QString& printer) override {
        QueueState state;
        // Without the library the job itself reports it.
        const Cups& cups = render::cups();
        if (!cups.error.empty()) return state;
        char uri[HTTP_MAX_URI];
        cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups.ippPort(),
                              "/printers/%s", queueOf(printer).constData());
        ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state", "printer-state-message"};
        cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
        ipp_t* response = cups.doRequest(CUPS_HTTP_DEFAULT, request, "/");
        // A scheduler that does not answer is left to the job itself to report.
        if (!response) return state;
        if (cups.ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND) {
            cups.ippDelete(response);
            state.known = false;
            state.reason = unknownQueue();
            return state;
        }
        if (ipp_attribute_t* a = cups.ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            state.accepting = cups.ippGetBoolean(a, 0) != 0;
        if (ipp_attribute_t* a = cups.ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            state.stopped = cups.ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
        if (ipp_attribute_t* a = cups.ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            state.reason = QString::fromUtf8(cups.ippGetString(a, 0, nullptr));
        cups.ippDelete(response);
        return state;
    }
    bool setupDialog(QPrinter& printer, QWidget* parent, QString* chosen, int* duplex) override {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        // It sets the printer up; the print dialog's own button prints.
        for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
        if (dialog.exec() != QDialog::Accepted) return false;
        *chosen = printer.printerName();
        *duplex = printer.duplex();
        return true;
    }

private:
    int jobDuplex = QPrinter::DuplexNone;
    std::unique_ptr<QTemporaryDir> spool;  // 0700: the job holds the learner's data
    QString spoolFile;                     // the job's, while it lasts
};

SystemPrinters systemPrinters;
PrintSystem* installed = nullptr;
QPrinter* standIn = nullptr;
QString current;
bool currentChosen = false;

}  // namespace

PrintSystem& printSystem() { return installed ? *installed : systemPrinters; }

void setPrintSystem(PrintSystem* system) {
    installed = system;
    current.clear();
    currentChosen = false;
}

QPrinter& programPrinter() {
    if (standIn) return *standIn;
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

void setProgramPrinter(QPrinter* printer) { standIn = printer; }

void removeSpoolFolder() { systemPrinters.removeSpool(); }

PrintJob::PrintJob(QPrinter& printer, const QString& queue) : system(printSystem()), printer(printer), name(queue) {
    system.targetJob(printer, name);
}

PrintJob::~PrintJob() { system.jobClosed(printer); }

bool PrintJob::starting(int duplex, QString* reason) { return system.jobStarting(printer, duplex, reason); }

bool PrintJob::handOver(QString* reason) { return system.jobEnded(printer, name, reason); }

QString currentPrinterName() {
    if (!currentChosen) {
        current = printSystem().defaultPrinterName();
        currentChosen = true;
    }
    return current;
}

void setCurrentPrinterName(const QString& name) {
    current = name;
    currentChosen = true;
}

}  // namespace render
