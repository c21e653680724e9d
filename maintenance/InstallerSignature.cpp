#include "maintenance/InstallerSignature.h"

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

namespace update {

static_assert(kPublicKeyBytes == crypto_sign_PUBLICKEYBYTES, "public key size");
static_assert(kSecretKeyBytes == crypto_sign_SECRETKEYBYTES, "secret key size");
static_assert(kSignatureBytes == crypto_sign_BYTES, "signature size");

namespace {

const std::size_t kPiece = 64 * 1024;

// Hands the first size bytes of fd to piece, in order, read with pread. False
// when fd ends before them, a read or piece fails, or stop is set (*stopped).
bool bFunReadPieces(int fd, off_t size, const std::atomic<bool>* stop, bool* stopped,
                    const std::function<bool(const unsigned char*, std::size_t)>& piece) {
    std::vector<unsigned char> buf(kPiece);
    for (off_t at = 0; at < size;) {
        if (stop && stop->load()) {
            *stopped = true;
            return false;
        }
        ssize_t n = ::pread(fd, buf.data(), std::size_t(std::min<off_t>(off_t(buf.size()), size - at)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !piece(buf.data(), std::size_t(n))) return false;
        at += n;
    }
    return true;
}

// Feeds the whole content of fd to the state, piece by piece.
bool feed(int fd, crypto_sign_state* state, const std::atomic<bool>* stop, bool* stopped) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (!bFunReadPieces(fd, st.st_size, stop, stopped, [state](const unsigned char* p, std::size_t n) {
            crypto_sign_update(state, p, n);
            return true;
        }))
        return false;
    // A file that changed its length while it was read is not the file that was signed.
    struct stat after;
    return ::fstat(fd, &after) == 0 && after.st_size == st.st_size;
}

bool bFunWriteAll(int fd, const unsigned char* p, std::size_t n) {
    for (std::size_t done = 0; done < n;) {
        ssize_t w = ::write(fd, p + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = ENOSPC;
            return false;
        }
        done += std::size_t(w);
    }
    return true;
}

// An in-memory file that can be sealed and, where the kernel asks to be told, executed.
int iFunSealableMemoryFile(const char* name) {
    int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING | MFD_EXEC);
    // Kernels before the exec flag refuse it; their in-memory files are executable anyway.
    if (fd < 0 && errno == EINVAL) fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    return fd;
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

int iFunSealedCopy(int fd, const std::atomic<bool>* stop, CopyEnd* end) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *end = CopyEnd::ReadError;
        return -1;
    }
    int copy = iFunSealableMemoryFile("instalator");
    if (copy < 0) {
        // Only the exec flag is refused with EACCES; a copy that could never run is not made.
        *end = errno == EACCES ? CopyEnd::ExecRefused : CopyEnd::NoCopy;
        return -1;
    }
    bool stopped = false, written = true;
    bool read = bFunReadPieces(fd, st.st_size, stop, &stopped, [&](const unsigned char* p, std::size_t n) {
        return written = bFunWriteAll(copy, p, n);
    });
    int code = errno;
    // Sealed before anyone reads it: no write, no change of length, no seal taken off.
    if (read && ::fcntl(copy, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) == 0) {
        *end = CopyEnd::Made;
        return copy;
    }
    if (read) code = errno;
    ::close(copy);
    *end = stopped ? CopyEnd::Stopped : (read || !written) ? CopyEnd::NoCopy : CopyEnd::ReadError;
    errno = code;
    return -1;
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
