// Marks the time a store operation runs on the working file. Progress windows
// let the event loop run to paint themselves; timers and handlers that would
// touch the working file (the backup copy) check storeBusy() and stay away.
#pragma once

namespace platform {

bool storeBusy();

class StoreBusyGuard {
public:
    StoreBusyGuard();
    ~StoreBusyGuard();
    StoreBusyGuard(const StoreBusyGuard&) = delete;
    StoreBusyGuard& operator=(const StoreBusyGuard&) = delete;
};

}  // namespace platform
