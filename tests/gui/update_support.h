// Support of the update tests: an HTTP server of the test's own on 127.0.0.1
// (one thread, one connection at a time, stopping by itself; answers large,
// slow, trickling or redirecting), little-endian version files, a signing key
// pair, and the main window with the update dialog.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <sodium.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MainWinFixture.h"
#include "maintenance/AktualizacjaUnit.h"
#include "maintenance/UpdateCheck.h"

namespace uptest {

class TestHttpServer {
public:
    enum class Mode { Length, Chunked, CutHalf };
    struct Reply {
        int status = 200;
        std::string body;
        Mode mode = Mode::Length;
        int pauseMs = 0;  // between pieces: a slow line
        int delayMs = 0;  // before the answer: a slow server
        long long size = -1;        // >= 0: a body of this many bytes made on the fly (generatedByte)
        size_t piece = 16384;       // bytes per piece when pauseMs is set
        std::string headers{};      // more header lines, each ending in "\r\n" (e.g. a Location)
        long long holdAfter = -1;   // >= 0: after this many body bytes nothing more is sent
                                    // until the client goes away (or the server stops)
    };
    // Byte i of a body made on the fly.
    static char generatedByte(long long i) { return char((i * 131 + (i >> 11) * 7) & 0xff); }
    static std::string generated(long long n) {
        std::string s(size_t(n), '\0');
        for (long long i = 0; i < n; ++i) s[size_t(i)] = generatedByte(i);
        return s;
    }
    struct Request {
        std::string path;
        std::string userAgent;
    };

    explicit TestHttpServer(int lifetimeSeconds = 60) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, (sockaddr*)&a, sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, (sockaddr*)&a, &len) != 0)
            throw std::runtime_error("test server: no socket");
        port_ = ntohs(a.sin_port);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(lifetimeSeconds);
        thread_ = std::thread([this, deadline] { loop(deadline); });
    }
    ~TestHttpServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }

    void route(const std::string& path, Reply r) {
        std::lock_guard<std::mutex> l(m_);
        routes_[path] = std::move(r);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Request> requests() {
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }
    // Body bytes sent so far, over every answer; and whether the client went
    // away before an answer was whole.
    long long bodySent() const { return sent_.load(); }
    bool clientLeft() const { return left_.load(); }
    // An answer is held back as its Reply asks (holdAfter).
    bool holding() const { return holding_.load(); }

    // A port on 127.0.0.1 where nobody listens.
    static int closedPort() {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(s, (sockaddr*)&a, sizeof a);
        ::getsockname(s, (sockaddr*)&a, &len);
        ::close(s);
        return ntohs(a.sin_port);
    }

private:
    void loop(std::chrono::steady_clock::time_point deadline) {
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            serve(c);
            ::close(c);
        }
    }

    void serve(int c) {
        std::string head;
        char buf[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) return;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            head.append(buf, size_t(n));
        }
        Request req;
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        req.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t ua = head.find("\r\nUser-Agent: ");
        if (ua != std::string::npos) {
            size_t from = ua + 14;
            req.userAgent = head.substr(from, head.find("\r\n", from) - from);
        }
        Reply r;
        {
            std::lock_guard<std::mutex> l(m_);
            requests_.push_back(req);
            auto it = routes_.find(req.path);
            if (it != routes_.end()) r = it->second;
            else r = Reply{404, "<html><body>Nie ma</body></html>"};
        }
        for (int waited = 0; waited < r.delayMs && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n";
        out += "Content-Type: application/octet-stream\r\n" + r.headers;
        if (r.size >= 0) {
            out += "Content-Length: " + std::to_string(r.size) + "\r\n\r\n";
            if (!sendAll(c, out, 0)) return;
            sendGenerated(c, r);
            return;
        }
        if (r.mode == Mode::Chunked) {
            out += "Transfer-Encoding: chunked\r\n\r\n";
            for (size_t at = 0; at < r.body.size(); at += 1000) {
                std::string piece = r.body.substr(at, 1000);
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
                out += size + piece + "\r\n";
            }
            out += "0\r\n\r\n";
            sendAll(c, out, 0);
            return;
        }
        out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n";
        if (!sendAll(c, out, 0)) return;
        std::string body = r.mode == Mode::CutHalf ? r.body.substr(0, r.body.size() / 2) : r.body;
        if (!sendAll(c, body, r.pauseMs, r.piece, true)) left_ = true;
    }

    // A body made piece by piece: a large answer never sits in memory whole.
    void sendGenerated(int c, const Reply& r) {
        const size_t piece = r.pauseMs ? r.piece : 65536;
        std::string buf;
        for (long long at = 0; at < r.size;) {
            if (r.holdAfter >= 0 && at >= r.holdAfter) {
                hold(c);
                return;
            }
            size_t n = size_t(std::min<long long>(piece, r.size - at));
            if (r.holdAfter >= 0) n = size_t(std::min<long long>((long long)n, r.holdAfter - at));
            buf.resize(n);
            for (size_t i = 0; i < n; ++i) buf[i] = generatedByte(at + (long long)i);
            if (!sendAll(c, buf, 0, n, true)) {
                left_ = true;
                return;
            }
            at += (long long)n;
            sleepUnlessStopped(r.pauseMs);
        }
    }

    // Sends nothing more; ends when the client closes its side or the server stops.
    void hold(int c) {
        holding_ = true;
        char buf[256];
        while (!stop_) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            if (::recv(c, buf, sizeof buf, 0) <= 0) {
                left_ = true;
                break;
            }
        }
        holding_ = false;
    }

    void sleepUnlessStopped(int ms) {
        for (int waited = 0; waited < ms && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, ms - waited)));
    }

    bool sendAll(int c, const std::string& data, int pauseMs, size_t pieceBytes = 16384, bool body = false) {
        const size_t piece = pauseMs ? pieceBytes : std::max<size_t>(data.size(), 1);
        for (size_t at = 0; at < data.size();) {
            if (stop_) return false;
            size_t n = std::min(piece, data.size() - at);
            ssize_t w = ::send(c, data.data() + at, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            at += size_t(w);
            if (body) sent_ += w;
            if (pauseMs) sleepUnlessStopped(pauseMs);
        }
        return true;
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long long> sent_{0};
    std::atomic<bool> left_{false};
    std::atomic<bool> holding_{false};
    std::mutex m_;
    std::map<std::string, Reply> routes_;
    std::vector<Request> requests_;
    std::thread thread_;
};

// The version file: three signed 32-bit little-endian numbers.
inline std::string versionFile(int32_t a, int32_t b, int32_t c) {
    std::string out;
    for (int32_t v : {a, b, c})
        for (int i = 0; i < 4; ++i) out.push_back(char((uint32_t(v) >> (8 * i)) & 0xff));
    return out;
}

// A publisher's key pair of the test's own.
struct KeyPair {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    KeyPair() {
        if (sodium_init() < 0) throw std::runtime_error("sodium");
        crypto_sign_keypair(pk, sk);
    }
    std::string publicHex() const {
        char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
        return std::string(sodium_bin2hex(hex, sizeof hex, pk, sizeof pk)) + "\n";
    }
    // The scheme of the program's check and of tools/welsign: Ed25519ph.
    std::string sign(const std::string& data) const {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_state st;
        crypto_sign_init(&st);
        crypto_sign_update(&st, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        crypto_sign_final_create(&st, sig, nullptr, sk);
        return std::string(reinterpret_cast<char*>(sig), sizeof sig);
    }
};

inline const char* kVersionUrlPath = "/korvani/welminenia/program/sql/wel_wersja.bin";
inline const char* kInstallerUrlPath = "/korvani/welminenia/program/sql/welsetup.run";

// The main window started on a fresh data folder, the update dialog, and the
// server's address in the settings.
class UpdateTest : public mwtest::MainWindowTest {
protected:
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<TFAktualizacja> dialog;

    void SetUp() override {
        // The test's server is reached directly, whatever proxy the machine names.
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        MainWindowTest::SetUp();
        mwtest::qapp().setQuitOnLastWindowClosed(false);
        dialog = std::make_unique<TFAktualizacja>();
        FAktualizacja = dialog.get();
        ASSERT_TRUE(start());
        dialogs.clear();  // the start's one-time notice
        server = std::make_unique<TestHttpServer>();
        setAddress(server->base());
        bDownloadComplete = false;
        strInstallerPath.clear();
    }
    void TearDown() override {
        dialog.reset();
        MainWindowTest::TearDown();
        server.reset();
    }

    void setAddress(const std::string& base) {
        ASSERT_TRUE(main->objFunction.bFunSqlSettingWriteValue(update::kAddressKey, base));
    }
    void setLimitMb(int mb) { ASSERT_TRUE(main->objFunction.bFunSqlSettingWriteValue(update::kSizeLimitKey, mb)); }

    // Runs the event loop until cond holds; the time is only a bound for a
    // test that would otherwise hang.
    static bool waitFor(const std::function<bool()>& cond, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (!cond()) {
            if (t.elapsed() > ms) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    }

    // One check in the given mode, waited for until its outcome is handled.
    void check(int mode) {
        update::vFunStartUpdateCheck(main.get(), mode);
        ASSERT_TRUE(waitFor([this] { return !update::bFunUpdateCheckBusy(main.get()); }));
    }

    std::string downloadPath() { return dataDir() + "/aktualizacja/nowy.run"; }

    // Shows the dialog (not modally) and waits for its download to end.
    void download() {
        dialog->show();
        ASSERT_TRUE(waitFor([this] { return !dialog->bDownloading(); }));
    }
};

}  // namespace uptest
