/*
 * Opens the library with lazy, local binding and never closes it. It keeps only the first error
 * seen, whether from opening or from a symbol lookup.
 */
#include "platform/core/LibraryLoader.h"

#include <dlfcn.h>

namespace platform {

LibraryLoader::LibraryLoader(const char* soname) : handle_(::dlopen(soname, RTLD_LAZY | RTLD_LOCAL)) {
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : std::string(soname) + ": cannot be opened";
    }
}

void* LibraryLoader::symbol(const char* name) {
    if (!handle_) return nullptr;
    ::dlerror();
    // The preceding dlerror() call clears any stale message, so the one read below belongs to this
    // lookup.
    void* p = ::dlsym(handle_, name);
    // Later missing symbols still return null but leave the first error in place.
    if (!p && error_.empty()) {
        const char* why = ::dlerror();
        error_ = why ? why : std::string("undefined symbol: ") + name;
    }
    return p;
}

}  // namespace platform
