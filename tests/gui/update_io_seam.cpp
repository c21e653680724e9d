/*
 * Replaces memfd_create and pread: memfd_create fails with the stored errno while refusal is
 * nonzero, else calls the kernel directly; pread first runs any set hook under a mutex, then reads
 * by raw syscall.
 */
#include "update_io_seam.h"

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace {
std::atomic<int> refusal{0};
std::atomic<bool> hooked{false};
std::mutex hookMutex;
std::function<void(int)> readHook;
// Per thread, so the hook's own preads skip it rather than relocking the held mutex.
thread_local bool inHook = false;
}  // namespace

namespace uptest {

void vFunRefuseMemoryFiles(int error) { refusal = error; }

void vFunOnRead(std::function<void(int fd)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    readHook = std::move(hook);
    hooked = bool(readHook);
}

}  // namespace uptest

extern "C" {

int memfd_create(const char* name, unsigned int flags) noexcept {
    if (int error = refusal.load()) {
        errno = error;
        return -1;
    }
    return int(::syscall(SYS_memfd_create, name, flags));
}

ssize_t pread(int fd, void* buf, size_t n, off_t at) {
    // The flag spares reads the mutex when no hook is set.
    if (hooked.load() && !inHook) {
        std::lock_guard<std::mutex> lock(hookMutex);
        if (readHook) {
            inHook = true;
            readHook(fd);
            inHook = false;
        }
    }
    return ::syscall(SYS_pread64, fd, buf, n, at);
}

}  // extern "C"
