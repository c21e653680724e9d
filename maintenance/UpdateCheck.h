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
// Called once on the GUI thread before the first transfer.
void vFunInitNetwork();

enum class CheckOutcome {
    NoAnswer,  // no connection, or an answer that is not a version file
    Quiet,     // the server says the file is missing or broken (404, 500)
    Found,     // a version file: status 200 and exactly 12 bytes
};
struct CheckResult {
    CheckOutcome outcome = CheckOutcome::NoAnswer;
    Version version;
};
CheckResult resultFunFetchVersion(const std::string& url, const std::atomic<bool>& stop);

enum class DownloadEnd { Complete, ConnectError, ReadError, WriteError, Stopped };
struct DownloadReport {
    std::function<void(long long length)> started;      // the file is open, the length known
    std::function<void(long long received)> progress;
};
// Saves the answer at url into a new file at path (never an existing one, never
// through a link). Complete only with status 200 and every announced byte
// received, flushed and closed; any other end removes what was written.
DownloadEnd endFunDownload(const std::string& url, const std::string& path, const std::atomic<bool>& stop,
                           const DownloadReport& report);
// A small answer with status 200 and at most maxBytes; false otherwise.
bool bFunFetchSmall(const std::string& url, size_t maxBytes, const std::atomic<bool>& stop, std::string* body);

// True when the file at path is a regular file of ours whose detached Ed25519
// signature verifies against the public key in keyFile (hex); the file is then
// made executable for its owner only.
bool bFunVerifyInstaller(const std::string& path, const std::string& signature, const std::string& keyFile);

// --- GUI thread ------------------------------------------------------------------------------
// The update server's base address without a trailing "/", "" when none is set.
std::string strFunUpdateAddress(TFGlowna* main);
// Starts a check on a worker thread: mode 0 asks from the menu (every outcome is
// told), any other mode is the silent check at start-up. One check runs at a
// time; a request from the menu during a running check makes it tell its outcome.
void vFunStartUpdateCheck(TFGlowna* main, int mode);
// A check is running (its outcome has not been handled yet).
bool bFunUpdateCheckBusy(TFGlowna* main);

}  // namespace update
