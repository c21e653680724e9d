#include "render/PrintSystem.h"

#include <cups/cups.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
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

// --- the spool folder ---------------------------------------------------------------------------

// The names the program gives its spool folders (mkdtemp's six characters
// follow the prefix) and its spool file.
const char kSpoolPrefix[] = "wydruk-";
const char kSpoolFile[] = "zadanie.prn";

bool isSpoolFolderName(const char* name) {
    const size_t prefix = sizeof kSpoolPrefix - 1;
    if (std::strncmp(name, kSpoolPrefix, prefix) != 0 || std::strlen(name) != prefix + 6) return false;
    for (const char* c = name + prefix; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
    return true;
}

// A folder only the user reaches: a directory of the user's, mode exactly 0700.
bool privateFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

// The folder at path, opened when the name itself (not a link) is a private
// folder of the user's; -1 otherwise. The look is made on the open folder,
// so nothing can swap it between the look and its use.
int openPrivateFolder(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) == 0 && privateFolder(st)) return fd;
    ::close(fd);
    return -1;
}

// Removes the spool file from the open folder, only a regular file of that name.
void removeSpoolFile(int folder) {
    struct stat st;
    if (::fstatat(folder, kSpoolFile, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        ::unlinkat(folder, kSpoolFile, 0);
}

// True when the open folder holds nothing but the program's regular spool file.
bool holdsOnlySpoolFile(int folder) {
    const int fd = ::dup(folder);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    bool only = true;
    while (const dirent* e = ::readdir(dir)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        struct stat st;
        if (std::strcmp(e->d_name, kSpoolFile) != 0 || ::fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            only = false;
    }
    ::closedir(dir);
    return only;
}

// Where spool folders are made: the user's runtime folder when it is the
// user's alone, else the temporary folder.
QByteArray runtimeBase() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (!dir || dir[0] != '/' || ::lstat(dir, &st) != 0 || !privateFolder(st)) return {};
    return dir;
}
QByteArray tempBase() {
    // Qt names no folder at all for a TMPDIR that is not there (the root, for a
    // template); the system's own rule then takes /tmp.
    const QString temp = QDir::tempPath().isEmpty() ? QStringLiteral("/tmp") : QDir::tempPath();
    return QFile::encodeName(temp);
}

// The folder the jobs are spooled in. It is held open and locked for as long
// as it is the program's, so that another copy's start leaves it alone; before
// every job it is looked at again under its name, and one that fails the look
// is forgotten, never written into nor removed.
class SpoolFolder {
public:
    // A new spool file in a folder that passed the look; the path Qt writes it by.
    bool newFile(QString* file, QString* reason) {
        if (!stillOurs() && !make(reason)) return false;
        // A leftover of our name in our folder goes first: unlinking follows no link.
        ::unlinkat(fd, kSpoolFile, 0);
        const int f = ::openat(fd, kSpoolFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (f < 0) {
            const int error = errno;
            if (reason)
                *reason = QStringLiteral("Nie można utworzyć pliku wydruku:\n%1/%2\nKod błędu: %3")
                              .arg(QFile::decodeName(path), QLatin1String(kSpoolFile))
                              .arg(error);
            return false;
        }
        ::close(f);
        // Through the open folder: Qt and CUPS reach our file even if the name is taken over meanwhile.
        // Without /proc, the name the folder has just been looked at under.
        const QByteArray viaFd = "/proc/self/fd/" + QByteArray::number(fd);
        struct stat held, seen;
        const bool reachable = ::fstat(fd, &held) == 0 && ::stat(viaFd.constData(), &seen) == 0 &&
                               held.st_dev == seen.st_dev && held.st_ino == seen.st_ino;
        *file = QFile::decodeName(reachable ? viaFd : path) + QLatin1Char('/') + QLatin1String(kSpoolFile);
        return true;
    }
    void removeFile() {
        if (fd >= 0) removeSpoolFile(fd);
    }
    // The program's end: the folder goes with its spool file, and only when it is still ours.
    void remove() {
        if (stillOurs()) {
            removeSpoolFile(fd);
            ::rmdir(path.constData());
        }
        forget();
    }

private:
    int fd = -1;  // the folder, open and locked
    QByteArray path;

    bool stillOurs() const {
        if (fd < 0) return false;
        const int now = openPrivateFolder(path);
        if (now < 0) return false;
        struct stat held, named;
        const bool same = ::fstat(fd, &held) == 0 && ::fstat(now, &named) == 0 && held.st_dev == named.st_dev &&
                          held.st_ino == named.st_ino;
        ::close(now);
        return same;
    }
    void forget() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        path.clear();
    }
    bool make(QString* reason) {
        forget();
        QByteArray base = runtimeBase();
        if (base.isEmpty()) base = tempBase();
        QByteArray name = base + "/" + kSpoolPrefix + "XXXXXX";
        errno = 0;
        if (::mkdtemp(name.data())) {
            fd = openPrivateFolder(name);
            path = name;
            // Ours only once locked and still found under its name: what is
            // there otherwise is left as it is.
            if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillOurs()) forget();
        }
        if (fd >= 0) return true;
        const int error = errno ? errno : EACCES;
        if (reason)
            *reason = QStringLiteral("Nie można utworzyć folderu wydruku w folderze tymczasowym:\n%1\nKod błędu: %2")
                          .arg(QFile::decodeName(base))
                          .arg(error);
        return false;
    }
};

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
        // Without a spool file the printer object would print by itself, on whatever queue it kept.
        if (!spool.newFile(&spoolFile, reason)) return false;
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
        if (!spoolFile.isEmpty()) spool.removeFile();
        spoolFile.clear();
    }
    void removeSpool() {
        spoolFile.clear();
        spool.remove();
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
    SpoolFolder spool;  // the jobs hold the learners' data
    QString spoolFile;  // the job's, while it lasts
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

void removeLeftSpoolFolders() {
    for (const QByteArray& base : {runtimeBase(), tempBase()}) {
        if (base.isEmpty()) continue;
        DIR* dir = ::opendir(base.constData());
        if (!dir) continue;
        while (const dirent* e = ::readdir(dir)) {
            if (!isSpoolFolderName(e->d_name)) continue;
            const QByteArray folder = base + "/" + e->d_name;
            const int fd = openPrivateFolder(folder);
            if (fd < 0) continue;
            // A folder whose lock another copy holds is that copy's, in use.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && holdsOnlySpoolFile(fd)) {
                removeSpoolFile(fd);
                ::rmdir(folder.constData());
            }
            ::close(fd);
        }
        ::closedir(dir);
    }
}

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
