#include "maintenance/InstallerSignature.h"

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace update {

static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES, "public key size");
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES, "secret key size");
static_assert(kSignatureBytes == crypto_sign_BYTES, "signature size");

namespace {

const std::size_t kPiece = 64 * 1024;

// Feeds the whole content of fd to the state, piece by piece.
bool feed(int fd, crypto_sign_state* state, const std::atomic<bool>* stop, bool* stopped) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::vector<unsigned char> buf(kPiece);
    off_t at = 0;
    for (;;) {
        if (stop && stop->load()) {
            *stopped = true;
            return false;
        }
        ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        crypto_sign_update(state, buf.data(), size_t(n));
        at += n;
    }
    // A file that changed its length while it was read is not the file that was signed.
    struct stat after;
    return ::fstat(fd, &after) == 0 && after.st_size == at && at == st.st_size;
}

}  // namespace

std::string strFunHex(const unsigned char* bytes, std::size_t n) {
    std::vector<char> hex(2 * n + 1);
    sodium_bin2hex(hex.data(), hex.size(), bytes, n);
    return std::string(hex.data(), 2 * n);
}

bool bFunFromHex(const std::string& hex, unsigned char* bytes, std::size_t n) {
    size_t len = 0;
    return hex.size() == 2 * n && sodium_hex2bin(bytes, n, hex.data(), hex.size(), nullptr, &len, nullptr) == 0 &&
           len == n;
}

KeyRead keyFunReadKeyFile(const std::string& path, unsigned char* key, std::size_t keyBytes) {
    if (sodium_init() < 0) return KeyRead::Missing;
    // Never waits on a FIFO: the kind of file is looked at on the open descriptor.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return KeyRead::Missing;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return KeyRead::Missing;
    }
    bool safe = S_ISREG(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
                (st.st_uid == ::geteuid() || st.st_uid == 0);
    if (!safe) {
        ::close(fd);
        return KeyRead::Unsafe;
    }
    char buf[512];
    size_t got = 0;
    for (;;) {
        ssize_t n = ::read(fd, buf + got, sizeof buf - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return KeyRead::Missing;
        }
        if (n == 0 || (got += size_t(n)) == sizeof buf) break;
    }
    ::close(fd);
    if (got == sizeof buf) return KeyRead::Malformed;
    std::string hex(buf, got);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
    bool ok = bFunFromHex(hex, key, keyBytes);
    sodium_memzero(buf, sizeof buf);
    sodium_memzero(&hex[0], hex.size());
    return ok ? KeyRead::Ok : KeyRead::Malformed;
}

SignatureCheck checkFunVerifyDescriptor(int fd, const std::string& signature, const unsigned char* publicKey,
                                        const std::atomic<bool>* stop) {
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES) return SignatureCheck::Invalid;
    crypto_sign_state state;
    crypto_sign_init(&state);
    bool stopped = false;
    if (!feed(fd, &state, stop, &stopped)) return stopped ? SignatureCheck::Stopped : SignatureCheck::ReadError;
    std::string sig = signature;  // final_verify takes a non-const pointer
    return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(&sig[0]), publicKey) == 0
               ? SignatureCheck::Valid
               : SignatureCheck::Invalid;
}

bool bFunSignDescriptor(int fd, const unsigned char* secretKey, unsigned char* signature) {
    if (sodium_init() < 0) return false;
    crypto_sign_state state;
    crypto_sign_init(&state);
    bool stopped = false;
    if (!feed(fd, &state, nullptr, &stopped)) return false;
    return crypto_sign_final_create(&state, signature, nullptr, secretKey) == 0;
}

}  // namespace update
