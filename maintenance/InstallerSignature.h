// The installer's signature: Ed25519ph (libsodium's multi-part crypto_sign_init /
// update / final), so that a file of any size is signed and checked in pieces
// read from its descriptor. The program checks with it, and the publisher's
// tool tools/welsign signs with it: one scheme, one source.
// No Qt here.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace update {

constexpr std::size_t kPublicKeyBytes = 32;  // crypto_sign_PUBLICKEYBYTES
constexpr std::size_t kSecretKeyBytes = 64;  // crypto_sign_SECRETKEYBYTES
constexpr std::size_t kSignatureBytes = 64;  // crypto_sign_BYTES

enum class KeyRead {
    Ok,
    Missing,    // no such file, or it cannot be read
    Unsafe,     // not a regular file, writable by the group or others, or owned by neither the user nor root
    Malformed,  // not the expected number of hex digits
};

// Reads a key file: the key's bytes as hex digits, one line. The file must be
// a regular file that neither the group nor others can write, owned by the
// user or by root; anything else is refused before a byte of it is used.
KeyRead keyFunReadKeyFile(const std::string& path, unsigned char* key, std::size_t keyBytes);

enum class SignatureCheck { Valid, Invalid, ReadError, Stopped };

// Checks the detached Ed25519ph signature of the whole content of fd (read
// with pread from offset 0 to the end that fstat gives). stop, when given, is
// looked at between the pieces.
SignatureCheck checkFunVerifyDescriptor(int fd, const std::string& signature, const unsigned char* publicKey,
                                        const std::atomic<bool>* stop = nullptr);

enum class CopyEnd { Made, ReadError, NoCopy, ExecRefused, Stopped };

// Copies the content of the regular file open at fd (its length when the copy
// starts) into a new in-memory file and seals that copy against any change:
// no write, no change of its length, no seal taken off. Returns the copy's
// descriptor (close-on-exec), or -1 with *end telling why: NoCopy (no memory,
// or the system refused the file or its seals) leaves errno set; ExecRefused:
// the system lets no in-memory file be executed (vm.memfd_noexec=2), so no
// copy is made at all.
int iFunSealedCopy(int fd, const std::atomic<bool>* stop, CopyEnd* end);

// Signs the whole content of fd; false when it cannot be read.
bool bFunSignDescriptor(int fd, const unsigned char* secretKey, unsigned char* signature);

// Lower-case hex of bytes, and its reverse (false unless exactly bytes digits pairs).
std::string strFunHex(const unsigned char* bytes, std::size_t n);
bool bFunFromHex(const std::string& hex, unsigned char* bytes, std::size_t n);

}  // namespace update
