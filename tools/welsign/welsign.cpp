// welsign: the publisher's tool for signed updates. It makes a key pair, signs
// an installer with the scheme the program checks (Ed25519ph, see
// maintenance/InstallerSignature.h), checks a signature the way the program
// does, and writes the version file the update check reads. Built with the
// project, never shipped; the secret key it makes never belongs in the
// repository.
#include <sodium.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "maintenance/InstallerSignature.h"

namespace {

// Prints the four subcommands and returns 2, the status main also gives for an unknown subcommand
// or a wrong argument count.
int usage() {
    std::fprintf(stderr,
                 "Usage:\n"
                 "  welsign keygen SECRET_KEY_FILE PUBLIC_KEY_FILE\n"
                 "      makes a key pair: the secret key (a new file, mode 0600) and the public key\n"
                 "      (64 hex digits, the content of resources/aktualizacja.pub)\n"
                 "  welsign sign SECRET_KEY_FILE INSTALLER [SIGNATURE_FILE]\n"
                 "      writes the installer's 64-byte signature (default: INSTALLER.sig)\n"
                 "  welsign verify PUBLIC_KEY_FILE INSTALLER [SIGNATURE_FILE]\n"
                 "      checks a signature as the program does; exit status 0 when valid\n"
                 "  welsign version MAJOR MINOR BUILD OUTPUT\n"
                 "      writes the 12-byte version file (wel_wersja.bin)\n");
    return 2;
}

// Prints the message on stderr and returns 1; the default code takes errno at the call, so a
// caller whose failure set no errno passes 0 and the ": reason" part is left out.
int fail(const std::string& what, int code = errno) {
    std::fprintf(stderr, "welsign: %s%s%s\n", what.c_str(), code ? ": " : "", code ? std::strerror(code) : "");
    return 1;
}

// Loops because write may store fewer bytes than asked; EINTR is retried, while any other error or
// a zero-byte write ends with false.
bool writeAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// A new file only (never over an existing one, never through a link).
bool writeNewFile(const std::string& path, const std::string& data, mode_t mode) {
    // O_EXCL makes open fail when path already exists, and O_NOFOLLOW when its last part is a
    // symbolic link, so an existing key is never overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;
    // fchmod sets the mode exactly, since the mode given to open is reduced by the umask; fsync
    // puts the bytes on disk before success is reported.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    // errno is saved here because close and unlink below may change it, and the caller's fail
    // prints it.
    int code = errno;
    ok = ::close(fd) == 0 && ok;
    // On any failure the partial file is removed, so a later run, which needs a new file, can try
    // again.
    if (!ok) {
        ::unlink(path.c_str());
        errno = code;
    }
    return ok;
}

// Replaces path through a temporary file beside it.
bool replaceFile(const std::string& path, const std::string& data, mode_t mode) {
    // The temporary lies beside path so rename stays in one directory; a leftover one is unlinked
    // first, because writeNewFile refuses an existing file.
    std::string tmp = path + ".welsign-tmp";
    ::unlink(tmp.c_str());
    if (!writeNewFile(tmp, data, mode)) return false;
    // rename replaces the target in one step, so a reader sees either the old content or the whole
    // new one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(tmp.c_str());
        errno = code;
        return false;
    }
    return true;
}

int keygen(const std::string& secretFile, const std::string& publicFile) {
    unsigned char pk[update::kPublicKeyBytes], sk[update::kSecretKeyBytes];
    // The raw secret key is wiped as soon as its hex copy exists, and the hex text is wiped right
    // after the write, whether it worked or not.
    crypto_sign_keypair(pk, sk);
    std::string secretHex = update::strFunHex(sk, sizeof sk) + "\n";
    sodium_memzero(sk, sizeof sk);
    // The secret key must go to a new file, while the public key replaces any file already there.
    bool ok = writeNewFile(secretFile, secretHex, 0600);
    sodium_memzero(&secretHex[0], secretHex.size());
    if (!ok) return fail("cannot write the secret key " + secretFile + " (it must be a new file)");
    if (!replaceFile(publicFile, update::strFunHex(pk, sizeof pk) + "\n", 0644))
        return fail("cannot write the public key " + publicFile);
    std::printf("secret key: %s (keep it off the repository and off the update server)\n"
                "public key: %s (copy it over resources/aktualizacja.pub)\n",
                secretFile.c_str(), publicFile.c_str());
    return 0;
}

int openInstaller(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on a FIFO or device, which the S_ISREG check then rejects
    // with EINVAL; when open itself fails, -1 comes back with open's errno.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

int sign(const std::string& secretFile, const std::string& installer, const std::string& sigFile) {
    struct stat st;
    // A secret key with any group or other permission bit is refused before it is read; a missing
    // file passes here and is reported by the read below.
    if (::stat(secretFile.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
        return fail("the secret key " + secretFile + " may be read by others; make it 0600 first", 0);
    unsigned char sk[update::kSecretKeyBytes];
    // Only Missing keeps errno in its message; the other outcomes print the message alone.
    switch (update::keyFunReadKeyFile(secretFile, sk, sizeof sk)) {
        case update::KeyRead::Ok: break;
        case update::KeyRead::Missing: return fail("cannot read the secret key " + secretFile);
        case update::KeyRead::Unsafe: return fail("the secret key " + secretFile + " is not a file of yours", 0);
        case update::KeyRead::Malformed: return fail(secretFile + " holds no secret key", 0);
    }
    int fd = openInstaller(installer);
    if (fd < 0) {
        sodium_memzero(sk, sizeof sk);
        return fail("cannot read " + installer);
    }
    unsigned char sig[update::kSignatureBytes];
    // sk is wiped whether signing worked or not, before any error is reported.
    bool ok = update::bFunSignDescriptor(fd, sk, sig);
    sodium_memzero(sk, sizeof sk);
    ::close(fd);
    if (!ok) return fail("cannot read " + installer);
    // The signature is stored as raw bytes, kSignatureBytes long, replacing any earlier file.
    if (!replaceFile(sigFile, std::string(reinterpret_cast<char*>(sig), sizeof sig), 0644))
        return fail("cannot write " + sigFile);
    std::printf("%s\n", sigFile.c_str());
    return 0;
}

int verify(const std::string& publicFile, const std::string& installer, const std::string& sigFile) {
    unsigned char pk[update::kPublicKeyBytes];
    switch (update::keyFunReadKeyFile(publicFile, pk, sizeof pk)) {
        case update::KeyRead::Ok: break;
        case update::KeyRead::Missing: return fail("cannot read the public key " + publicFile);
        case update::KeyRead::Unsafe:
            return fail("the public key " + publicFile + " may be changed by others (the program refuses it)", 0);
        case update::KeyRead::Malformed: return fail(publicFile + " holds no public key", 0);
    }
    std::string sig;
    int sfd = ::open(sigFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (sfd < 0) return fail("cannot read " + sigFile);
    // One byte more than a signature is asked for, so a longer file gives n above kSignatureBytes
    // and is rejected like a shorter one or a read error.
    char buf[update::kSignatureBytes + 1];
    ssize_t n = ::read(sfd, buf, sizeof buf);
    ::close(sfd);
    if (n != ssize_t(update::kSignatureBytes)) return fail(sigFile + " is no signature (64 bytes)", 0);
    sig.assign(buf, size_t(n));
    int fd = openInstaller(installer);
    if (fd < 0) return fail("cannot read " + installer);
    update::SignatureCheck c = update::checkFunVerifyDescriptor(fd, sig, pk);
    ::close(fd);
    if (c == update::SignatureCheck::Valid) {
        std::printf("valid\n");
        return 0;
    }
    // Any result other than Valid and ReadError is reported as an invalid signature, with exit
    // status 1.
    return fail(c == update::SignatureCheck::ReadError ? "cannot read " + installer : std::string("INVALID signature"),
                0);
}

bool number(const char* text, int32_t* out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // Overflow sets errno, trailing characters leave *end nonzero and an empty text leaves end at
    // text; all of these fail, as does a value outside 0 to 9999.
    if (errno || !end || *end || end == text || v < 0 || v > 9999) return false;
    *out = int32_t(v);
    return true;
}

int version(char** argv) {
    int32_t v[3];
    for (int i = 0; i < 3; ++i)
        if (!number(argv[i], &v[i])) return fail(std::string("not a version number 0 to 9999: ") + argv[i], 0);
    std::string out;
    for (int32_t n : v)
        for (int b = 0; b < 4; ++b) out.push_back(char((uint32_t(n) >> (8 * b)) & 0xff));
    if (!replaceFile(argv[3], out, 0644)) return fail(std::string("cannot write ") + argv[3]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // sodium_init must succeed before any key or signing call, so it runs even before the
    // arguments are checked.
    if (sodium_init() < 0) return fail("libsodium cannot start", 0);
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    if (cmd == "keygen" && argc == 4) return keygen(argv[2], argv[3]);
    if ((cmd == "sign" || cmd == "verify") && (argc == 4 || argc == 5)) {
        // Without SIGNATURE_FILE the signature path is the installer path plus ".sig", e.g.
        // setup.exe gives setup.exe.sig.
        std::string sigFile = argc == 5 ? argv[4] : std::string(argv[3]) + ".sig";
        return cmd == "sign" ? sign(argv[2], argv[3], sigFile) : verify(argv[2], argv[3], sigFile);
    }
    // version gets argv from MAJOR on, so its argv[3] is OUTPUT.
    if (cmd == "version" && argc == 6) return version(argv + 2);
    return usage();
}
