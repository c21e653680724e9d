// Redirects of an https update server: never down to plain http (the version
// check and the installer download alike), while https to https and http up
// to https are followed. The test runs an https server of its own on
// 127.0.0.1 with a certificate authority of its own, which the program's
// libcurl trusts in this test program only: before any thread runs, the
// program enters a private mount namespace in which a folder holding that
// authority lies over /etc/ssl/certs. Only root may do that; elsewhere the
// tests are skipped. Nothing outside the test's temporary folder is written.
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "update_support.h"

using namespace uptest;
using platform::Answer;

namespace {

std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

// The test's certificate authority, which is also the server's certificate (for 127.0.0.1).
struct Trust {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::string dir;
    std::string why;  // empty when trusted
};

Trust makeTrust() {
    Trust t;
    if (::geteuid() != 0) {
        t.why = "only root may make a mount namespace";
        return t;
    }
    struct stat st;
    if (::stat("/etc/ssl/certs", &st) != 0 || !S_ISDIR(st.st_mode)) {
        t.why = "no /etc/ssl/certs";
        return t;
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "welt-tls.XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        t.why = "mkdtemp";
        return t;
    }
    t.dir = buf.data();
    static char made[4096];
    std::snprintf(made, sizeof made, "%s", t.dir.c_str());
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
    t.key = EVP_EC_gen("P-256");
    t.cert = X509_new();
    X509_set_version(t.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(t.cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(t.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(t.cert), 86400);
    X509_set_pubkey(t.cert, t.key);
    X509_NAME* name = X509_get_subject_name(t.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(t.cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, t.cert, t.cert, nullptr, nullptr, 0);
    const std::pair<int, const char*> exts[] = {{NID_basic_constraints, "critical,CA:TRUE"},
                                                {NID_subject_alt_name, "IP:127.0.0.1"}};
    for (auto& e : exts) {
        X509_EXTENSION* x = X509V3_EXT_conf_nid(nullptr, &ctx, e.first, e.second);
        X509_add_ext(t.cert, x, -1);
        X509_EXTENSION_free(x);
    }
    X509_sign(t.cert, t.key, EVP_sha256());
    std::string certs = t.dir + "/certs";
    ::mkdir(certs.c_str(), 0755);
    std::string bundle = certs + "/ca-certificates.crt";
    FILE* f = std::fopen(bundle.c_str(), "w");
    if (!f || !PEM_write_X509(f, t.cert)) {
        if (f) std::fclose(f);
        t.why = "cannot write the authority";
        return t;
    }
    std::fclose(f);
    ::chmod(t.dir.c_str(), 0755);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(certs.c_str(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) != 0) {
        t.why = std::string("no private mount namespace: ") + std::strerror(errno);
        return t;
    }
    return t;
}

Trust& trust() {
    static Trust t = makeTrust();
    return t;
}
// Made when the program loads, while it has one thread (a namespace cannot be
// entered later).
const bool kTrustMade = (trust(), true);

// An https server on 127.0.0.1: one thread, one connection at a time; each
// path answers with a whole HTTP answer given by the test. It stops by itself.
class TlsServer {
public:
    TlsServer() {
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx_, trust().cert);
        SSL_CTX_use_PrivateKey(ctx_, trust().key);
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, (sockaddr*)&a, sizeof a) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, (sockaddr*)&a, &len) != 0)
            throw std::runtime_error("tls server: no socket");
        port_ = ntohs(a.sin_port);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        thread_ = std::thread([this, deadline] {
            while (!stop_ && std::chrono::steady_clock::now() < deadline) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) continue;
                timeval tv{5, 0};
                ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                serve(c);
                ::close(c);
            }
        });
    }
    ~TlsServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
        SSL_CTX_free(ctx_);
    }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    void route(const std::string& path, const std::string& answer) {
        std::lock_guard<std::mutex> l(m_);
        routes_[path] = answer;
    }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> l(m_);
        return requests_;
    }

    static std::string redirect(const std::string& to) {
        return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    static std::string ok(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void serve(int c) {
        SSL* ssl = SSL_new(ctx_);
        SSL_set_fd(ssl, c);
        if (SSL_accept(ssl) == 1) {
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                int n = SSL_read(ssl, buf, sizeof buf);
                if (n <= 0) break;
                head.append(buf, size_t(n));
            }
            size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
            if (sp1 != std::string::npos && sp2 != std::string::npos) {
                std::string path = head.substr(sp1 + 1, sp2 - sp1 - 1), answer;
                {
                    std::lock_guard<std::mutex> l(m_);
                    requests_.push_back(path);
                    auto it = routes_.find(path);
                    answer = it != routes_.end() ? it->second : "HTTP/1.1 404 X\r\nContent-Length: 0\r\n\r\n";
                }
                SSL_write(ssl, answer.data(), int(answer.size()));
                SSL_shutdown(ssl);
            }
        }
        SSL_free(ssl);
        ERR_clear_error();
    }

    SSL_CTX* ctx_ = nullptr;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::map<std::string, std::string> routes_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

class UpdateTlsTest : public UpdateTest {
protected:
    std::unique_ptr<TlsServer> tls;
    void SetUp() override {
        ASSERT_TRUE(kTrustMade);
        if (!trust().why.empty()) GTEST_SKIP() << trust().why;
        UpdateTest::SetUp();
        tls = std::make_unique<TlsServer>();
    }
    void TearDown() override {
        tls.reset();
        if (trust().why.empty()) UpdateTest::TearDown();
    }
    // The one box of an interactive check.
    std::wstring checkAndTell() {
        dialogs.clear();
        check(0);
        EXPECT_EQ(dialogs.shown.size(), 1u);
        return dialogs.shown.empty() ? L"" : dialogs.shown[0].caption + L"|" + dialogs.shown[0].text;
    }
};

const std::wstring kNoAnswer = W("Aktualizacja|Błąd podczas próby połączenia z internetem");
const std::wstring kOffer = W("Nowa wersja|Aktualna wersja programu to: 1.2.4\nWersja dostępna na serwerze to: "
                              "1.3.0\n\nCzy chcesz pobrać nową wersje programu ?");

TEST_F(UpdateTlsTest, VersionCheckNeverFollowsARedirectFromHttpsToHttp) {
    // The http server would offer 1.3.0.
    server->route(kVersionUrlPath, {200, versionFile(1, 3, 0)});
    tls->route(kVersionUrlPath, TlsServer::redirect(server->base() + kVersionUrlPath));
    setAddress(tls->base());
    EXPECT_EQ(checkAndTell(), kNoAnswer);
    EXPECT_EQ(tls->requests().size(), 1u);
    EXPECT_TRUE(server->requests().empty()) << "the plain http address was asked";

    // The https server's own answer, and a redirect to https, are taken: the
    // certificate is trusted, so the refusal above is the redirect's.
    tls->route(kVersionUrlPath, TlsServer::redirect(tls->base() + "/inna/wersja.bin"));
    tls->route("/inna/wersja.bin", TlsServer::ok(versionFile(1, 3, 0)));
    EXPECT_EQ(checkAndTell(), kOffer);
    // From plain http up to https is followed too.
    server->route(kVersionUrlPath, {302, "", TestHttpServer::Mode::Length, 0, 0, -1, 16384,
                                    "Location: " + tls->base() + "/inna/wersja.bin\r\n"});
    setAddress(server->base());
    EXPECT_EQ(checkAndTell(), kOffer);
}

TEST_F(UpdateTlsTest, InstallerDownloadNeverFollowsARedirectFromHttpsToHttp) {
    const std::string body(5000, 'i');
    server->route(kInstallerUrlPath, {200, body});
    tls->route(kInstallerUrlPath, TlsServer::redirect(server->base() + kInstallerUrlPath));
    setAddress(tls->base());
    download();
    EXPECT_FALSE(bDownloadComplete);
    EXPECT_EQ(dialog->btnClose->text(), "Zamknij");
    EXPECT_EQ(dialog->editStatus->text(), QString::fromUtf8("Błąd podczas próby czytania pliku..."));
    EXPECT_FALSE(testenv::exists(downloadPath()));
    EXPECT_TRUE(server->requests().empty()) << "the plain http address was asked";
    dialog->hide();

    // The same file straight from the https server arrives.
    tls->route(kInstallerUrlPath, TlsServer::ok(body));
    download();
    EXPECT_TRUE(bDownloadComplete);
    EXPECT_EQ(testenv::readFile(downloadPath()), body);
}

}  // namespace
