#pragma once
// libcurl, loaded at the first look-up rather than linked: the TLS, Kerberos
// and LDAP libraries it brings (about 5 MB resident) stay out of a player
// that never looks a disc up. Its header still gives the types.
#include <curl/curl.h>

#include <string>

struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_cleanup) multi_cleanup;
};

// The library, loaded and initialised once, from any thread; nullptr when it
// cannot be loaded, with the reason in `*why`.
const CurlLibrary* curl_library(std::string* why);
