#include "maintenance/UpdateCheck.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/GlownaUnit.h"
#include "maintenance/AktualizacjaUnit.h"
#include "maintenance/InstallerSignature.h"
#include "maintenance/WorkerThread.h"
#include "platform/core/Busy.h"
#include "platform/core/Dialogs.h"
#include "platform/core/LibraryLoader.h"
#include "storage/TextCodec.h"

namespace update {

const char* const kAddressKey = "update_server_url";
const char* const kVersionPath = "/korvani/welminenia/program/sql/wel_wersja.bin";
const char* const kInstallerPath = "/korvani/welminenia/program/sql/welsetup.run";
const char* const kSignatureSuffix = ".sig";
const char* const kPublicKeyFile = "aktualizacja.pub";
const char* const kDownloadDir = "aktualizacja";
const char* const kDownloadFile = "nowy.run";
const char* const kSizeLimitKey = "update_installer_limit_mb";

namespace {
std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

const char* const kUserAgent = "UPDATE CHECK";
const long kConnectTimeout = 15;    // seconds
const long kCheckTimeout = 30;      // the whole version request
const long kDownloadTimeout = 3600; // the whole installer
const int32_t kLargestVersionNumber = 9999;
// How soon an outcome put off by a store operation or a modal window is tried again.
const int kOutcomeRetryMs = 500;
}  // namespace

std::string strFunVersionText(const Version& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build);
}

bool bFunIsNewer(const Version& s, const Version& p) {
    if (s.major != p.major) return s.major > p.major;
    if (s.minor != p.minor) return s.minor > p.minor;
    return s.build > p.build;
}

Version programVersion() { return Version{iVersionMajor, iVersionMinor, iVersionBuild}; }

// --- network --------------------------------------------------------------------------------

namespace {

// libcurl and its many dependencies are loaded on the first transfer, not at
// start-up.
struct Curl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    std::string file;
    std::string error;  // empty when loaded
};

std::mutex curlMutex;
std::string curlFile = "libcurl.so.4";

// The current library, loaded and initialised by whichever thread comes first.
const Curl& curl() {
    static std::map<std::string, std::unique_ptr<Curl>> loaded;
    std::lock_guard<std::mutex> lock(curlMutex);
    std::unique_ptr<Curl>& c = loaded[curlFile];
    if (!c) {
        c = std::make_unique<Curl>();
        c->file = curlFile;
        platform::LibraryLoader lib(curlFile.c_str());
        lib.bind(c->global_init, "curl_global_init");
        lib.bind(c->easy_init, "curl_easy_init");
        lib.bind(c->easy_setopt, "curl_easy_setopt");
        lib.bind(c->easy_perform, "curl_easy_perform");
        lib.bind(c->easy_getinfo, "curl_easy_getinfo");
        lib.bind(c->easy_cleanup, "curl_easy_cleanup");
        lib.bind(c->easy_strerror, "curl_easy_strerror");
        c->error = lib.error();
        if (c->error.empty()) c->global_init(CURL_GLOBAL_DEFAULT);
    }
    return *c;
}

int onProgress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

// One transfer's handle. The proxy comes from the environment (http_proxy,
// https_proxy, no_proxy), the system's settings on this platform. A library
// that is missing, or refuses an option, makes no transfer: fault says why.
class Transfer {
public:
    Transfer(const std::string& url, const std::atomic<bool>& stop, long totalTimeout) : api(curl()) {
        if (!api.error.empty()) {
            fault = {"Brak biblioteki połączeń internetowych (" + api.file + ")", api.error};
            return;
        }
        h = api.easy_init();
        if (!h) return;
        // Each value has the exact type its option takes (long, string, pointer): the call is variadic.
        set(CURLOPT_URL, "CURLOPT_URL", url.c_str());
        set(CURLOPT_USERAGENT, "CURLOPT_USERAGENT", kUserAgent);
        set(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
        set(CURLOPT_CONNECTTIMEOUT, "CURLOPT_CONNECTTIMEOUT", kConnectTimeout);
        set(CURLOPT_TIMEOUT, "CURLOPT_TIMEOUT", totalTimeout);
        set(CURLOPT_LOW_SPEED_LIMIT, "CURLOPT_LOW_SPEED_LIMIT", 1L);
        set(CURLOPT_LOW_SPEED_TIME, "CURLOPT_LOW_SPEED_TIME", 60L);
        set(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "http,https");
        // A redirect never lowers the scheme: from https only to https.
        bool https = url.size() >= 8 && ::strncasecmp(url.c_str(), "https://", 8) == 0;
        set(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", https ? "https" : "http,https");
        set(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L);
        set(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", 5L);
        set(CURLOPT_NOPROGRESS, "CURLOPT_NOPROGRESS", 0L);
        set(CURLOPT_XFERINFOFUNCTION, "CURLOPT_XFERINFOFUNCTION", onProgress);
        set(CURLOPT_XFERINFODATA, "CURLOPT_XFERINFODATA", const_cast<std::atomic<bool>*>(&stop));
    }
    ~Transfer() {
        if (h) api.easy_cleanup(h);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    template <typename Sink>
    CURLcode run(Sink* sink, size_t (*write)(char*, size_t, size_t, void*)) {
        if (!h || !fault.empty()) return CURLE_FAILED_INIT;
        set(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", write);
        set(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", sink);
        if (!fault.empty()) return CURLE_FAILED_INIT;
        return api.easy_perform(h);
    }
    long status() const {
        long code = 0;
        if (h) api.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
    long long length() const {
        curl_off_t n = -1;
        if (h) api.easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &n);
        return n;
    }

    const Curl& api;
    CURL* h = nullptr;
    NetworkFault fault;

private:
    // An option the library does not take fails the transfer: skipped, it
    // could leave a limit (the protocols) unset.
    template <typename T>
    void set(CURLoption option, const char* name, T value) {
        if (!fault.empty()) return;
        CURLcode rc = api.easy_setopt(h, option, value);
        if (rc != CURLE_OK)
            fault = {"Biblioteka połączeń internetowych (" + api.file + ") nie przyjęła ustawienia " + name,
                     api.easy_strerror(rc)};
    }
};

// A body kept in memory up to a limit; more than that stops the transfer.
struct SmallBody {
    size_t limit;
    std::string data;
    bool tooLong = false;
};

size_t onSmallData(char* p, size_t size, size_t n, void* user) {
    SmallBody& b = *static_cast<SmallBody*>(user);
    size_t len = size * n;
    if (b.data.size() + len > b.limit) {
        b.tooLong = true;
        return 0;
    }
    b.data.append(p, len);
    return len;
}

int32_t le32(const std::string& s, size_t at) {
    uint32_t v = uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
                 uint32_t(uint8_t(s[at + 3])) << 24;
    return int32_t(v);
}

}  // namespace

CheckResult resultFunFetchVersion(const std::string& url, const std::atomic<bool>& stop) {
    CheckResult r;
    Transfer t(url, stop, kCheckTimeout);
    SmallBody body{12, {}};
    CURLcode rc = t.run(&body, onSmallData);
    long status = t.status();
    if (!t.fault.empty()) {
        r.outcome = CheckOutcome::NoLibrary;
        r.fault = t.fault;
    } else if (status == 404 || status == 500) {
        r.outcome = CheckOutcome::Quiet;
    } else if (rc == CURLE_OK && status == 200 && body.data.size() == 12) {
        // Anything else (an error page, a short body, a captive portal) tells
        // nothing; so do twelve bytes that are no version numbers (the start
        // of a page read as numbers).
        Version v{le32(body.data, 0), le32(body.data, 4), le32(body.data, 8)};
        bool plausible = true;
        for (int32_t n : {v.major, v.minor, v.build}) plausible = plausible && n >= 0 && n <= kLargestVersionNumber;
        if (plausible) {
            r.outcome = CheckOutcome::Found;
            r.version = v;
        }
    }
    return r;
}

bool bFunFetchSmall(const std::string& url, size_t maxBytes, const std::atomic<bool>& stop, std::string* out) {
    Transfer t(url, stop, kCheckTimeout);
    SmallBody body{maxBytes, {}};
    CURLcode rc = t.run(&body, onSmallData);
    if (rc != CURLE_OK || t.status() != 200) return false;
    *out = body.data;
    return true;
}

namespace {

struct FileSink {
    Transfer* transfer;
    const std::string* path;
    const DownloadReport* report;
    long long maxBytes;
    int fd = -1;
    long long length = -1;
    long long received = 0;
    DownloadEnd failure = DownloadEnd::ReadError;
    bool failed = false;

    size_t fail(DownloadEnd why) {
        failure = why;
        failed = true;
        return 0;  // stops the transfer
    }
};

size_t onFileData(char* p, size_t size, size_t n, void* user) {
    FileSink& s = *static_cast<FileSink*>(user);
    size_t len = size * n;
    if (s.fd < 0) {
        // The first bytes of the body: the status and the length are known now.
        if (s.transfer->status() != 200) return s.fail(DownloadEnd::ReadError);
        s.length = s.transfer->length();
        if (s.length <= 0) return s.fail(DownloadEnd::ReadError);
        // Too large an answer is refused before a byte of it is written.
        if (s.length > s.maxBytes) return s.fail(DownloadEnd::TooLarge);
        // A new file only: whatever lies at the path (a link included) stops the download.
        s.fd = ::open(s.path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (s.fd < 0) return s.fail(DownloadEnd::WriteError);
        if (s.report->started) s.report->started(s.length);
    }
    if (s.received + (long long)len > s.maxBytes) return s.fail(DownloadEnd::TooLarge);
    if (s.received + (long long)len > s.length) return s.fail(DownloadEnd::ReadError);
    for (size_t done = 0; done < len;) {
        ssize_t w = ::write(s.fd, p + done, len - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return s.fail(DownloadEnd::WriteError);
        done += size_t(w);
    }
    s.received += (long long)len;
    if (s.report->progress) s.report->progress(s.received);
    return len;
}

// Opens the file that fd writes once more, for reading: by its path, but only
// when the path still leads to that very file. -1 otherwise.
int reopenForReading(int fd, const std::string& path) {
    int rfd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (rfd < 0) return -1;
    struct stat w, r;
    if (::fstat(fd, &w) != 0 || ::fstat(rfd, &r) != 0 || w.st_dev != r.st_dev || w.st_ino != r.st_ino) {
        ::close(rfd);
        return -1;
    }
    return rfd;
}

}  // namespace

DownloadEnd endFunDownload(const std::string& url, const std::string& path, long long maxBytes,
                           const std::atomic<bool>& stop, const DownloadReport& report, int* readFd,
                           NetworkFault* fault) {
    *readFd = -1;
    Transfer t(url, stop, kDownloadTimeout);
    FileSink sink{&t, &path, &report, maxBytes};
    CURLcode rc = t.run(&sink, onFileData);
    DownloadEnd end = DownloadEnd::Complete;
    *fault = t.fault;
    if (!t.fault.empty()) end = DownloadEnd::NoLibrary;
    else if (stop.load()) end = DownloadEnd::Stopped;
    else if (sink.failed) end = sink.failure;
    else if (t.status() == 0) end = DownloadEnd::ConnectError;
    else if (rc != CURLE_OK || sink.fd < 0 || sink.received != sink.length) end = DownloadEnd::ReadError;
    if (sink.fd >= 0) {
        bool flushed = ::fsync(sink.fd) == 0;
        // The reader is opened while the writer still holds the file: it is the file that was written.
        if (end == DownloadEnd::Complete && flushed) *readFd = reopenForReading(sink.fd, path);
        bool closed = ::close(sink.fd) == 0;
        if (end == DownloadEnd::Complete && !(flushed && closed && *readFd >= 0)) end = DownloadEnd::WriteError;
        if (end != DownloadEnd::Complete) {
            if (*readFd >= 0) ::close(*readFd);
            *readFd = -1;
            ::unlink(path.c_str());
        }
    }
    return end;
}

// --- signature and start -------------------------------------------------------------------

VerifiedInstaller& VerifiedInstaller::operator=(VerifiedInstaller&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

VerifiedInstaller::~VerifiedInstaller() {
    if (fd_ >= 0) ::close(fd_);
}

VerifyEnd endFunVerifyInstaller(int fd, const std::string& signature, const std::string& keyFile,
                                VerifiedInstaller* installer, const std::atomic<bool>* stop) {
    *installer = VerifiedInstaller();
    // A regular file of ours that nobody else can change.
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || st.st_nlink > 1)
        return VerifyEnd::Invalid;
    unsigned char key[kPublicKeyBytes];
    switch (keyFunReadKeyFile(keyFile, key, sizeof key)) {
        case KeyRead::Ok: break;
        case KeyRead::Unsafe: return VerifyEnd::KeyUnsafe;
        case KeyRead::Missing:
        case KeyRead::Malformed: return VerifyEnd::KeyMissing;
    }
    // What is checked and what runs is one sealed copy: the file can be
    // rewritten in place by any process of the user's, during the check or after it.
    VerifiedInstaller copy;
    CopyEnd made = CopyEnd::Made;
    copy.fd_ = iFunSealedCopy(fd, stop, &made);
    switch (made) {
        case CopyEnd::Made: break;
        case CopyEnd::Stopped: return VerifyEnd::Stopped;
        case CopyEnd::ReadError: return VerifyEnd::Invalid;
        case CopyEnd::NoCopy: return VerifyEnd::NoCopy;
        case CopyEnd::ExecRefused: return VerifyEnd::NoExecFromMemory;
    }
    switch (checkFunVerifyDescriptor(copy.fd_, signature, key, stop)) {
        case SignatureCheck::Valid: break;
        case SignatureCheck::Stopped: return VerifyEnd::Stopped;
        case SignatureCheck::Invalid:
        case SignatureCheck::ReadError: return VerifyEnd::Invalid;
    }
    // The downloaded file is left executable for its owner only; what runs is the copy.
    if (::fchmod(fd, 0700) != 0) return VerifyEnd::Invalid;
    *installer = std::move(copy);
    return VerifyEnd::Valid;
}

namespace {
// The kernel hands a script's interpreter the name /dev/fd/N of the copy.
// Where that name opens nothing, or another file (no /proc), the exec would
// succeed and the interpreter fail after the program has ended: false then.
// A program file is not opened again and needs no name.
bool bFunInterpreterReaches(int fd) {
    char head[2];
    ssize_t n;
    while ((n = ::pread(fd, head, sizeof head, 0)) < 0 && errno == EINTR) {
    }
    if (n != ssize_t(sizeof head) || head[0] != '#' || head[1] != '!') return true;
    int again = ::open(("/dev/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    if (again < 0) return false;
    struct stat copy, named;
    bool same = ::fstat(fd, &copy) == 0 && ::fstat(again, &named) == 0 && copy.st_dev == named.st_dev &&
                copy.st_ino == named.st_ino;
    ::close(again);
    return same;
}
}  // namespace

StartEnd endFunStartInstaller(const VerifiedInstaller& installer, const std::string& shownName) {
    const int fd = installer.fd_;
    if (fd < 0) {
        errno = EBADF;
        return StartEnd::Failed;
    }
    if (!bFunInterpreterReaches(fd)) return StartEnd::ScriptHidden;
    // Everything the children need is made before the fork: after it, in a
    // program with threads, only async-signal-safe calls are made.
    std::string name = shownName;
    char* argv[] = {&name[0], nullptr};
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return StartEnd::Failed;
    pid_t child = ::fork();
    if (child < 0) {
        int code = errno;
        ::close(report[0]);
        ::close(report[1]);
        errno = code;
        return StartEnd::Failed;
    }
    if (child == 0) {
        // Detached: a session of its own, and the grandchild is nobody's child here.
        ::close(report[0]);
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                int code = errno;
                (void)!::write(report[1], &code, sizeof code);
            }
            ::_exit(0);
        }
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A script's interpreter reads it through /dev/fd/N: the sealed copy
        // stays open across the exec (the report pipe does not).
        int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0) ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
        ::fexecve(fd, argv, environ);
        int code = errno;
        (void)!::write(report[1], &code, sizeof code);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // End of file: the exec closed the pipe; a number: the reason it failed.
    int code = 0;
    ssize_t n;
    while ((n = ::read(report[0], &code, sizeof code)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n > 0) {
        errno = code ? code : EIO;
        return StartEnd::Failed;
    }
    return StartEnd::Started;
}

// --- the check, GUI side ------------------------------------------------------------------------

namespace {

class UpdateChecker;
void vFunCheckUpdateThread(Channel& channel, std::string url, UpdateChecker* checker);

// One per main window: the check's worker and whether its outcome is to be told.
class UpdateChecker : public QObject {
public:
    explicit UpdateChecker(TFGlowna* main) : QObject(main), main_(main), worker_(this) {
        setObjectName("UpdateChecker");
    }

    static UpdateChecker* of(TFGlowna* main) {
        if (auto* c = main->findChild<QObject*>("UpdateChecker", Qt::FindDirectChildrenOnly))
            return static_cast<UpdateChecker*>(c);
        return new UpdateChecker(main);
    }

    void start(int mode) {
        std::string base = strFunUpdateAddress(main_);
        if (base.empty()) return;  // no address: no traffic
        if (running_) {
            if (mode == 0) interactive_ = true;
            return;
        }
        running_ = true;
        interactive_ = mode == 0;
        std::string url = base + kVersionPath;
        worker_.start([url, this](Channel& ch) { vFunCheckUpdateThread(ch, url, this); });
    }

    bool running() const { return running_; }
    bool fetching() const { return worker_.busy(); }

    // The outcome on the GUI thread: the questions and the hand-over to the update dialog.
    void vFunCheckOutcome(const CheckResult& r) {
        // A store operation runs (its progress window lets queued calls
        // through) or a modal window is open: the outcome waits for both to end.
        if (platform::storeBusy() || QApplication::activeModalWidget()) {
            pending_ = r;
            if (!retry_) {
                retry_ = new QTimer(this);
                retry_->setObjectName("UpdateOutcomeRetry");
                retry_->setSingleShot(true);
                retry_->setInterval(kOutcomeRetryMs);
                connect(retry_, &QTimer::timeout, this, [this] { vFunCheckOutcome(pending_); });
            }
            if (!retry_->isActive()) retry_->start();
            return;
        }
        running_ = false;
        bool silent = !interactive_;
        if (r.outcome == CheckOutcome::Quiet) return;
        if (r.outcome == CheckOutcome::NoAnswer) {
            if (!silent) platform::showWarning(W("Błąd podczas próby połączenia z internetem"), W("Aktualizacja"));
            return;
        }
        if (r.outcome == CheckOutcome::NoLibrary) {
            if (!silent) vFunShowNetworkFault(r.fault);
            return;
        }
        Version program = programVersion();
        std::wstring versions = W("Aktualna wersja programu to: ") + W(strFunVersionText(program).c_str()) + L"\n" +
                                W("Wersja dostępna na serwerze to: ") + W(strFunVersionText(r.version).c_str()) +
                                L"\n\n";
        if (!bFunIsNewer(r.version, program)) {
            if (!silent)
                platform::dialogs().message(versions + W("Brak nowej wersji do pobrania."), L"", platform::Icon::None,
                                            platform::Buttons::Ok);
            return;
        }
        if (platform::dialogs().message(versions + W("Czy chcesz pobrać nową wersje programu ?"), W("Nowa wersja"),
                                        platform::Icon::Question, platform::Buttons::YesNo) != platform::Answer::Yes)
            return;
        if (formOnUse(FAktualizacja)) {
            FAktualizacja->AWersjaLabel->setText(QString::fromStdString(strFunVersionText(program)));
            FAktualizacja->NWersjaLabel->setText(QString::fromStdString(strFunVersionText(r.version)));
        }
        if (main_->bModified) {
            // The bell is sounded, not printed: a box shows a control character as a stray glyph.
            QApplication::beep();
            platform::dialogs().message(W("Przed aktualizacją programu zapisz dane a następnie uruchom "
                                          "aktualizację.\nPomoc->Sprawdź czy jest nowa wersja"),
                                        W("Zapisz dane"), platform::Icon::None, platform::Buttons::Ok);
            return;
        }
        main_->AktualizacjaTimer->start();
    }

private:
    TFGlowna* main_;
    bool running_ = false;
    bool interactive_ = false;
    CheckResult pending_;
    QTimer* retry_ = nullptr;
    WorkerThread worker_;  // last: stopped before the rest goes
};

// The network part of a check. It touches no window: its outcome goes to the GUI thread.
void vFunCheckUpdateThread(Channel& channel, std::string url, UpdateChecker* checker) {
    CheckResult r = resultFunFetchVersion(url, channel.stopFlag());
    if (!channel.stopping()) channel.post([checker, r] { checker->vFunCheckOutcome(r); });
}

}  // namespace

void vFunSetNetworkLibrary(const std::string& file) {
    std::lock_guard<std::mutex> lock(curlMutex);
    curlFile = file;
}

void vFunShowNetworkFault(const NetworkFault& fault) {
    platform::showWarning(W((fault.headline + ":\n").c_str()) + QString::fromLocal8Bit(fault.reason.c_str()).toStdWString(),
                          W("Aktualizacja"));
}

std::string strFunUpdateAddress(TFGlowna* main) {
    if (!main) return "";
    QUrl url = main->urlFunWebAddress(kAddressKey);
    if (url.isEmpty()) return "";
    std::string base = url.toString(QUrl::FullyEncoded).toStdString();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

void vFunStartUpdateCheck(TFGlowna* main, int mode) { UpdateChecker::of(main)->start(mode); }

bool bFunUpdateCheckBusy(TFGlowna* main) {
    auto* c = main->findChild<QObject*>("UpdateChecker", Qt::FindDirectChildrenOnly);
    return c && static_cast<UpdateChecker*>(c)->running();
}

bool bFunUpdateCheckFetching(TFGlowna* main) {
    auto* c = main->findChild<QObject*>("UpdateChecker", Qt::FindDirectChildrenOnly);
    return c && static_cast<UpdateChecker*>(c)->fetching();
}

long long iFunInstallerLimit(TFGlowna* main) {
    int mb = 0;
    if (!main || !main->objFunction.bFunSqlGetSettingsValue(kSizeLimitKey, &mb) || mb < 1)
        mb = kDefaultInstallerLimitMb;
    return (long long)mb * 1024 * 1024;
}

}  // namespace update

// --- the main window's two handlers ---------------------------------------------------------------

void TFGlowna::Sprawdczyjestnowawersja1Click() { update::vFunStartUpdateCheck(this, 0); }

void TFGlowna::AktualizacjaTimerTimer() {
    // Another dialog is open (a form, a question) or a store operation runs:
    // the offer waits for them.
    if (QApplication::activeModalWidget() || platform::storeBusy()) return;
    AktualizacjaTimer->stop();
    if (!formOnUse(FAktualizacja)) return;
    FAktualizacja->exec();
    if (bCloseWithoutAsking) close();
}
