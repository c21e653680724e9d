// A network library for the update tests: the system's libcurl, except that
// it refuses the protocol options (as a libcurl older than 7.85 does, which
// does not know them). Every other call goes through to the real library.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

void* real(const char* name) {
    static void* lib = ::dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
    return lib ? ::dlsym(lib, name) : nullptr;
}

template <typename F>
F* fn(F*, const char* name) {
    return reinterpret_cast<F*>(real(name));
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return fn(&curl_global_init, "curl_global_init")(flags); }
CURL* curl_easy_init(void) { return fn(&curl_easy_init, "curl_easy_init")(); }
CURLcode curl_easy_perform(CURL* h) { return fn(&curl_easy_perform, "curl_easy_perform")(h); }
void curl_easy_cleanup(CURL* h) { fn(&curl_easy_cleanup, "curl_easy_cleanup")(h); }
const char* curl_easy_strerror(CURLcode rc) { return fn(&curl_easy_strerror, "curl_easy_strerror")(rc); }

CURLcode curl_easy_getinfo(CURL* h, CURLINFO info, ...) {
    va_list ap;
    va_start(ap, info);
    void* out = va_arg(ap, void*);
    va_end(ap);
    return fn(&curl_easy_getinfo, "curl_easy_getinfo")(h, info, out);
}

CURLcode curl_easy_setopt(CURL* h, CURLoption option, ...) {
    if (option == CURLOPT_PROTOCOLS_STR || option == CURLOPT_REDIR_PROTOCOLS_STR) return CURLE_UNKNOWN_OPTION;
    auto set = fn(&curl_easy_setopt, "curl_easy_setopt");
    va_list ap;
    va_start(ap, option);
    CURLcode rc;
    // The value's type follows from the option's number.
    if (option < CURLOPTTYPE_OBJECTPOINT) rc = set(h, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_OFF_T || option >= CURLOPTTYPE_BLOB) rc = set(h, option, va_arg(ap, void*));
    else rc = set(h, option, va_arg(ap, curl_off_t));
    va_end(ap);
    return rc;
}

}  // extern "C"
