#include "desktop/disc_uri.h"

#include <cctype>
#include <filesystem>

namespace {

// Arrays rather than pointers, as `sizeof - 1` gives the length of the prefix to cut off.
constexpr char kFileScheme[] = "file://";
constexpr char kCddaScheme[] = "cdda://";
constexpr char kDefaultDrive[] = "/dev/cdrom";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in one pass, so no escape is decoded twice: "%2541" gives "%41". An escaped NUL is
// refused since it would end the path early as a C string. `*decoded` counts only when the answer
// is true.
bool percent_decode(const std::string& text, std::string* decoded) {
    decoded->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded->push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return false;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        decoded->push_back(char(high * 16 + low));
        i += 2;
    }
    return true;
}

bool starts_with_scheme(const std::string& name, const char* scheme) {
    const std::string prefix = scheme;
    if (name.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    }
    return true;
}

// "scheme:" of a URI, when `name` starts with one (letters, digits, + - .).
bool has_scheme(const std::string& name) {
    const size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    // The slashes are required, so a file name with a colon, such as "side:1.cue", stays a path.
    return name.compare(colon, 3, "://") == 0;
}

bool from_file_uri(const std::string& rest, std::string* disc, std::string* problem) {
    // The split comes before the decoding: "localhost/a%20b.cue" gives the host "localhost" and
    // the path "/a b.cue".
    const size_t slash = rest.find('/');
    const std::string host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") {
        *problem = "a file on another host (" + host + ") cannot be played";
        return false;
    }
    // The test for npos comes first, as substr(npos) would throw.
    if (slash == std::string::npos || !percent_decode(rest.substr(slash), disc)) {
        *problem = "not a file URI";
        return false;
    }
    return true;
}

// cdda://sr0 is the device /dev/sr0; cdda:///dev/sr0 the same.
bool from_cdda_uri(const std::string& rest, std::string* disc, std::string* problem) {
    std::string decoded;
    if (!percent_decode(rest, &decoded)) {
        *problem = "not a cdda URI";
        return false;
    }
    while (!decoded.empty() && decoded.back() == '/' && decoded.size() > 1) decoded.pop_back();
    if (decoded.empty() || decoded == "/") {
        *disc = kDefaultDrive;
    } else if (decoded.front() == '/') {
        *disc = decoded;
    } else if (decoded.find('/') == std::string::npos && decoded != "." && decoded != "..") {
        *disc = "/dev/" + decoded;
    } else {
        *problem = "not a drive: " + decoded;
        return false;
    }
    return true;
}

}  // namespace

bool disc_from_name(const std::string& name, const std::string& start, std::string* disc, std::string* problem) {
    disc->clear();
    problem->clear();
    if (name.empty()) {
        *problem = "an empty name is no disc";
        return false;
    }
    if (starts_with_scheme(name, kFileScheme)) return from_file_uri(name.substr(sizeof kFileScheme - 1), disc, problem);
    if (starts_with_scheme(name, kCddaScheme)) return from_cdda_uri(name.substr(sizeof kCddaScheme - 1), disc, problem);
    // This must follow the two accepted schemes, which it would match too.
    if (has_scheme(name)) {
        *problem = "only file:// and cdda:// URIs name discs";
        return false;
    }
    *disc = (std::filesystem::path(start) / name).lexically_normal().string();
    return true;
}

std::string percent_encoded(const std::string& text, char also_kept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        // Without the test for NUL, the default `also_kept` would let a NUL byte through
        // unescaped.
        if (unreserved || (also_kept != '\0' && c == also_kept)) {
            out.push_back(c);
        } else {
            out += {'%', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return out;
}

// The path must start with "/"; otherwise its first part would stand where the host does.
std::string file_uri_of(const std::string& absolute_path) {
    return std::string(kFileScheme) + percent_encoded(absolute_path, '/');
}
