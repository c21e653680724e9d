// A seam for the install tests: the test program's own memfd_create and pread
// are linked in before the C library's, so a case can have the system refuse
// an in-memory file, or act at a given read of a file, for any user.
#pragma once

#include <functional>

namespace uptest {

// While error is not 0, memfd_create answers -1 with errno set to it.
void vFunRefuseMemoryFiles(int error);
// Called on the reading thread before each pread while set (an empty
// function: none). Reads made by the hook itself are not handed to it.
void vFunOnRead(std::function<void(int fd)> hook);

}  // namespace uptest
