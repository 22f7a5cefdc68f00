#include "desktop/curl_library.h"

#include <dlfcn.h>

namespace {

// The name Debian's libcurl4 gives its run-time library (the soname).
constexpr char kLibraryName[] = "libcurl.so.4";

struct Loaded {
    CurlLibrary library{};
    bool ok = false;
    std::string why;
};

Loaded load() {
    Loaded loaded;
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        loaded.why = error != nullptr ? error : kLibraryName;
        return loaded;
    }
    CurlLibrary& l = loaded.library;
    // Written through void** as POSIX's dlsym asks of function pointers.
    const struct {
        const char* name;
        void** slot;
    } symbols[] = {
        {"curl_global_init", reinterpret_cast<void**>(&l.global_init)},
        {"curl_easy_init", reinterpret_cast<void**>(&l.easy_init)},
        {"curl_easy_setopt", reinterpret_cast<void**>(&l.easy_setopt)},
        {"curl_easy_getinfo", reinterpret_cast<void**>(&l.easy_getinfo)},
        {"curl_easy_strerror", reinterpret_cast<void**>(&l.easy_strerror)},
        {"curl_easy_cleanup", reinterpret_cast<void**>(&l.easy_cleanup)},
        {"curl_multi_init", reinterpret_cast<void**>(&l.multi_init)},
        {"curl_multi_add_handle", reinterpret_cast<void**>(&l.multi_add_handle)},
        {"curl_multi_remove_handle", reinterpret_cast<void**>(&l.multi_remove_handle)},
        {"curl_multi_perform", reinterpret_cast<void**>(&l.multi_perform)},
        {"curl_multi_info_read", reinterpret_cast<void**>(&l.multi_info_read)},
        {"curl_multi_poll", reinterpret_cast<void**>(&l.multi_poll)},
        {"curl_multi_wakeup", reinterpret_cast<void**>(&l.multi_wakeup)},
        {"curl_multi_cleanup", reinterpret_cast<void**>(&l.multi_cleanup)},
    };
    // The library stays loaded to the end: its resolver threads may outlive a transfer.
    for (const auto& symbol : symbols) {
        *symbol.slot = dlsym(handle, symbol.name);
        if (*symbol.slot == nullptr) {
            loaded.why = std::string(kLibraryName) + " has no " + symbol.name;
            return loaded;
        }
    }
    // curl_global_init is not thread-safe: it runs here, once, before any client.
    if (l.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.why = "libcurl could not start";
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

}  // namespace

const CurlLibrary* curl_library(std::string* why) {
    static const Loaded loaded = load();
    if (!loaded.ok) *why = loaded.why;
    return loaded.ok ? &loaded.library : nullptr;
}
