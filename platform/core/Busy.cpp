#include "platform/core/Busy.h"

namespace platform {

namespace {
int busyDepth = 0;  // GUI thread only
}

bool storeBusy() { return busyDepth > 0; }

StoreBusyGuard::StoreBusyGuard() { ++busyDepth; }
StoreBusyGuard::~StoreBusyGuard() { --busyDepth; }

}  // namespace platform
