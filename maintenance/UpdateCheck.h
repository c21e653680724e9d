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
// libcurl is loaded by the first transfer; without it a transfer fails as one with no connection.

enum class CheckOutcome {
    NoAnswer,  // no connection, or an answer that is not a version file
    Quiet,     // the server says the file is missing or broken (404, 500)
    Found,     // a version file: status 200, exactly 12 bytes, each number 0 to 9999
};
struct CheckResult {
    CheckOutcome outcome = CheckOutcome::NoAnswer;
    Version version;
};
CheckResult resultFunFetchVersion(const std::string& url, const std::atomic<bool>& stop);

enum class DownloadEnd { Complete, ConnectError, ReadError, WriteError, TooLarge, Stopped };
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
DownloadEnd endFunDownload(const std::string& url, const std::string& path, long long maxBytes,
                           const std::atomic<bool>& stop, const DownloadReport& report, int* readFd);
// A small answer with status 200 and at most maxBytes; false otherwise.
bool bFunFetchSmall(const std::string& url, size_t maxBytes, const std::atomic<bool>& stop, std::string* body);

enum class VerifyEnd { Valid, KeyMissing, KeyUnsafe, Invalid, Stopped };
// Checks the installer open at fd: a regular file of the user's that neither
// the group nor others can write, whose detached signature (see
// InstallerSignature.h) verifies against the public key in keyFile. Reads it
// in pieces, never whole; meant for a worker thread. When valid, the very
// file is made executable for its owner only.
VerifyEnd endFunVerifyInstaller(int fd, const std::string& signature, const std::string& keyFile,
                                const std::atomic<bool>* stop = nullptr);
// Starts the installer open at fd, detached, with no shell: exactly the file
// behind the descriptor runs (fexecve), whatever lies at its path by then.
// shownName is its argv[0]. False with errno set when it could not be started.
bool bFunStartInstaller(int fd, const std::string& shownName);

// Settings key of the largest installer accepted, in MB; 0, a missing key or
// a value below 1 means kDefaultInstallerLimitMb.
extern const char* const kSizeLimitKey;
constexpr int kDefaultInstallerLimitMb = 512;

// --- GUI thread ------------------------------------------------------------------------------
// The update server's base address without a trailing "/", "" when none is set.
std::string strFunUpdateAddress(TFGlowna* main);
// Starts a check on a worker thread: mode 0 asks from the menu (every outcome is
// told), any other mode is the silent check at start-up. One check runs at a
// time; a request from the menu during a running check makes it tell its outcome.
void vFunStartUpdateCheck(TFGlowna* main, int mode);
// A check is running (its outcome has not been handled yet; an outcome waits
// while a store operation runs or a modal window is open).
bool bFunUpdateCheckBusy(TFGlowna* main);
// The largest installer accepted, in bytes, from the settings file.
long long iFunInstallerLimit(TFGlowna* main);

}  // namespace update
