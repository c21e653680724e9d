// Opening a local file with the desktop's program for it.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Hands the file to xdg-open (an argument list, no shell) and returns at once.
// When nothing opens it (xdg-open missing, or it finds no program for the
// file), failed runs on the GUI thread, once no store operation is running.
void openLocalFile(const std::string& path, std::function<void()> failed);

}  // namespace platform
