// Looking for a newer program version on the update server, fetching the
// installer and checking its signature. The network routines block and run on
// worker threads; everything that shows or changes a window runs on the GUI
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class TFGlowna;

namespace update {

// Settings key of the server's base address ("https://host:port"); empty: no check.
extern const char* const kAddressKey;
// Paths below the base address.
extern const char* const kVersionPath;
extern const char* const kInstallerPath;
// The installer's detached signature lies beside it under this suffix.
extern const char* const kSignatureSuffix;
// The publisher's public key, in the program folder.
extern const char* const kPublicKeyFile;
// Where the installer is saved, in the data folder.
extern const char* const kDownloadDir;
extern const char* const kDownloadFile;

struct Version {
    int32_t major = 0, minor = 0, build = 0;
};
std::string strFunVersionText(const Version& v);
bool bFunIsNewer(const Version& server, const Version& program);
Version programVersion();

// --- network (worker threads) ---------------------------------------------------------------
// libcurl is loaded by the first transfer. A library that is missing, lacks a
// function or refuses a transfer option makes no transfer, and says why.

// Why the network library made no transfer; empty when it was not the library.
struct NetworkFault {
    std::string headline;  // what is wrong, naming the library (Polish, UTF-8)
    std::string reason;    // in the system's or the library's own words
    bool empty() const { return headline.empty(); }
};
// The network library's file: "libcurl.so.4" unless a test names another (a
// missing one, one without the functions, a shim). Each file is loaded once,
// by its first transfer, and never closed.
void vFunSetNetworkLibrary(const std::string& file);

enum class CheckOutcome {
    NoAnswer,   // no connection, or an answer that is not a version file
    Quiet,      // the server says the file is missing or broken (404, 500)
    Found,      // a version file: status 200, exactly 12 bytes, each number 0 to 9999
    NoLibrary,  // the network library made no transfer: see fault
};
struct CheckResult {
    CheckOutcome outcome = CheckOutcome::NoAnswer;
    Version version;
    NetworkFault fault;
};
CheckResult resultFunFetchVersion(const std::string& url, const std::atomic<bool>& stop);

enum class DownloadEnd { Complete, ConnectError, ReadError, WriteError, TooLarge, NoLibrary, Stopped };
struct DownloadReport {
    std::function<void(long long length)> started;      // the file is open, the length known
    std::function<void(long long received)> progress;
};
// Saves the answer at url into a new file at path (never an existing one, never
// through a link). Complete only with status 200, an announced length of at
// most maxBytes and every announced byte received, flushed and closed; the
// file is then handed over open for reading in *readFd (the very file that was
// written, whatever lies at path by then). Any other end leaves no file: what
// was written is removed, and nothing is written for an answer above maxBytes.
// NoLibrary fills *fault.
DownloadEnd endFunDownload(const std::string& url, const std::string& path, long long maxBytes,
                           const std::atomic<bool>& stop, const DownloadReport& report, int* readFd,
                           NetworkFault* fault);
// A small answer with status 200 and at most maxBytes; false otherwise.
bool bFunFetchSmall(const std::string& url, size_t maxBytes, const std::atomic<bool>& stop, std::string* body);

// NoExecFromMemory: the system lets no program run from memory
// (vm.memfd_noexec=2), so no copy is made and nothing is checked or started.
enum class VerifyEnd { Valid, KeyMissing, KeyUnsafe, Invalid, NoCopy, NoExecFromMemory, Stopped };
enum class StartEnd {
    Started,
    Failed,        // nothing runs: errno tells why
    ScriptHidden,  // a script whose interpreter could not open the copy as /dev/fd/N (no /proc): nothing runs
};

class VerifiedInstaller;
// Checks the installer open at fd: a regular file of the user's that neither
// the group nor others can write, copied whole into a sealed in-memory file
// (see iFunSealedCopy) whose detached signature (see InstallerSignature.h)
// verifies against the public key in keyFile. Reads in pieces; meant for a
// worker thread. Valid fills *installer with that very copy; NoCopy (the copy
// could not be made) leaves errno set. The file itself is then made
// executable for its owner only.
VerifyEnd endFunVerifyInstaller(int fd, const std::string& signature, const std::string& keyFile,
                                VerifiedInstaller* installer, const std::atomic<bool>* stop = nullptr);

// The bytes whose signature checked out, sealed in memory: nobody can change
// them, whatever happens to the downloaded file. Only endFunVerifyInstaller
// fills one, and only a filled one can be started.
class VerifiedInstaller {
public:
    VerifiedInstaller() = default;
    VerifiedInstaller(VerifiedInstaller&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    VerifiedInstaller& operator=(VerifiedInstaller&& other) noexcept;
    VerifiedInstaller(const VerifiedInstaller&) = delete;
    VerifiedInstaller& operator=(const VerifiedInstaller&) = delete;
    ~VerifiedInstaller();
    bool empty() const { return fd_ < 0; }

private:
    friend VerifyEnd endFunVerifyInstaller(int, const std::string&, const std::string&, VerifiedInstaller*,
                                           const std::atomic<bool>*);
    friend StartEnd endFunStartInstaller(const VerifiedInstaller&, const std::string&);
    int fd_ = -1;
};

// Starts the verified copy, detached, with no shell (fexecve of the sealed
// file; a script's interpreter reads it through /dev/fd/N, so a script starts
// only where that name opens this very copy). shownName is its argv[0].
StartEnd endFunStartInstaller(const VerifiedInstaller& installer, const std::string& shownName);

// Settings key of the largest installer accepted, in MB; 0, a missing key or
// a value below 1 means kDefaultInstallerLimitMb.
extern const char* const kSizeLimitKey;
constexpr int kDefaultInstallerLimitMb = 512;

// --- GUI thread ------------------------------------------------------------------------------
// Tells a fault of the network library in a box: the headline, then the reason.
void vFunShowNetworkFault(const NetworkFault& fault);
// The update server's base address without a trailing "/", "" when none is set.
std::string strFunUpdateAddress(TFGlowna* main);
// Starts a check on a worker thread: mode 0 asks from the menu (every outcome is
// told), any other mode is the silent check at start-up. One check runs at a
// time; a request from the menu during a running check makes it tell its outcome.
void vFunStartUpdateCheck(TFGlowna* main, int mode);
// A check is running (its outcome has not been handled yet; an outcome waits
// while a store operation runs or a modal window is open).
bool bFunUpdateCheckBusy(TFGlowna* main);
// The check's network part has not returned yet: until then its outcome is
// not queued for the GUI thread.
bool bFunUpdateCheckFetching(TFGlowna* main);
// The largest installer accepted, in bytes, from the settings file.
long long iFunInstallerLimit(TFGlowna* main);

}  // namespace update
