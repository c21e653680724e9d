// Opens a shared library at run time and resolves the functions the program
// calls from it. Large libraries used by one command only (the network, the
// print system) are loaded on their first use rather than at start-up, when
// the dynamic loader would map them and their dependencies before main().
#pragma once

#include <string>

namespace platform {

class LibraryLoader {
public:
    // By the library's run-time name ("libcurl.so.4"); it is never closed.
    explicit LibraryLoader(const char* soname);

    // Fills fn with the function called name, or null when it is missing.
    template <typename F>
    void bind(F*& fn, const char* name) {
        fn = reinterpret_cast<F*>(symbol(name));
    }

    // True when the library opened and every function bound so far was found.
    bool ok() const { return error_.empty(); }
    // The first failure as the system tells it (it names the library or the function).
    const std::string& error() const { return error_; }

private:
    void* symbol(const char* name);

    void* handle_;
    std::string error_;
};

}  // namespace platform
