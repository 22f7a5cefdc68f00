#include "pc/dosfs.h"
#include "pc/dosfs_testing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "pc/bios.h"
#include "base/regular_file.h"

namespace {

// --- names -----------------------------------------------------------------

// DOS/V keeps the two bytes of a Shift-JIS character together: a trail byte
// may be 5Ch ("\") or a letter, and is neither a separator nor upper-cased.
bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The components of a DOS path. Empty components fall away, so a leading
// "\" names the same place as none: the current directory stands in for the
// root of the drive.
std::vector<std::string> split_components(const std::string& path) {
    std::vector<std::string> components;
    std::string current;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (is_lead_byte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
            current += c;
            current += path[++i];
        } else if (is_separator(c)) {
            if (!current.empty()) components.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) components.push_back(current);
    return components;
}

// A name as the DOS file system compares it: single-byte letters in upper case.
// A UTF-8 name has no lead bytes to step over: every other byte is >= 80h.
std::string dos_fold(const std::string& name, bool utf8 = false) {
    std::string folded = name;
    for (size_t i = 0; i < folded.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(folded[i]);
        if (!utf8 && is_lead_byte(c)) ++i;
        else if (c >= 'a' && c <= 'z') folded[i] = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

std::string join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; }

bool entry_exists(const std::string& host_path) {
    struct stat info;
    return lstat(host_path.c_str(), &info) == 0;
}

// The entry of `dir` that DOS would take for `name`. Several case variants
// can coexist on a POSIX disk; the first in byte order is taken, so the
// choice does not depend on the order the directory lists them in.
std::optional<std::string> find_case_variant(const std::string& dir, const std::string& name, bool utf8 = false) {
    DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
    if (listing == nullptr) return std::nullopt;
    const std::string wanted = dos_fold(name, utf8);
    std::vector<std::string> variants;
    while (const dirent* entry = readdir(listing)) {
        if (dos_fold(entry->d_name, utf8) == wanted) variants.emplace_back(entry->d_name);
    }
    closedir(listing);
    if (variants.empty()) return std::nullopt;
    return *std::min_element(variants.begin(), variants.end());
}

// A name as stored (Shift-JIS) and, failing that, as every Linux tool
// spells it: in UTF-8. Each without regard to case.
std::optional<std::string> find_entry(const std::string& dir, const std::string& name) {
    if (auto variant = find_case_variant(dir, name)) return variant;
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (plain) return std::nullopt;
    const std::string utf8 = sjis_to_utf8(name);
    if (utf8.find("\xEF\xBF\xBD") != std::string::npos) return std::nullopt;  // not Shift-JIS: no such name
    if (entry_exists(join(dir, utf8))) return utf8;
    return find_case_variant(dir, utf8, true);
}

// --- text mode -------------------------------------------------------------

// An open text file: the host file and the raw bytes read ahead of the
// translation. A CR is translated only once the byte after it is known, so
// a CR that ends the raw buffer is carried to the front of the next fill.
constexpr size_t kRawBytes = 4096;
struct TextFile {
    int fd = -1;
    FILE* stream = nullptr;
    char raw[kRawBytes];
    size_t pos = 0;
    size_t len = 0;
    bool at_end = false;  // the last fill found the end of the host file
};

// Text streams by FILE, for the file length: a cookie stream has no fileno.
// Never destroyed, so a stream may still be closed while the program exits.
std::unordered_map<FILE*, TextFile*>& text_files() {
    static auto* files = new std::unordered_map<FILE*, TextFile*>;
    return *files;
}

// Reads more raw bytes after the unread ones (moved to the front).
// Returns false at the end of the file or on an error (errno set).
bool refill(TextFile& file, bool& failed) {
    const size_t kept = file.len - file.pos;
    std::memmove(file.raw, file.raw + file.pos, kept);
    file.pos = 0;
    file.len = kept;
    ssize_t got;
    do got = read(file.fd, file.raw + kept, kRawBytes - kept);
    while (got < 0 && errno == EINTR);
    failed = got < 0;
    file.at_end = got == 0;
    if (got <= 0) return false;
    file.len += static_cast<size_t>(got);
    return true;
}

ssize_t text_read(void* cookie, char* buffer, size_t size) {
    TextFile& file = *static_cast<TextFile*>(cookie);
    file.at_end = false;  // the file may have grown since the last end
    size_t out = 0;
    bool failed = false;
    while (out < size) {
        if (file.pos == file.len) {
            if (out > 0) break;  // hand over what is there rather than wait
            if (!refill(file, failed)) break;
        }
        const char c = file.raw[file.pos];
        if (c == '\r') {
            if (file.pos + 1 == file.len && !file.at_end) {
                if (refill(file, failed)) continue;
                if (failed) break;  // the CR waits for the next read
            }
            if (file.pos + 1 < file.len && file.raw[file.pos + 1] == '\n') {
                buffer[out++] = '\n';
                file.pos += 2;
                continue;
            }
        }
        buffer[out++] = c;
        ++file.pos;
    }
    if (failed && out == 0) return -1;
    return static_cast<ssize_t>(out);
}

bool write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t done = write(fd, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        count -= static_cast<size_t>(done);
    }
    return true;
}

ssize_t text_write(void* cookie, const char* buffer, size_t size) {
    TextFile& file = *static_cast<TextFile*>(cookie);
    char translated[2 * kRawBytes];
    size_t used = 0;
    for (size_t i = 0; i < size; ++i) {
        if (buffer[i] == '\n') translated[used++] = '\r';
        translated[used++] = buffer[i];
        if (used + 2 > sizeof translated || i + 1 == size) {
            if (!write_all(file.fd, translated, used)) return 0;  // stdio's sign of an error
            used = 0;
        }
    }
    return static_cast<ssize_t>(size);
}

// A text stream has no byte position to go back to: it behaves like a pipe.
// ESPIPE is what stdio expects of an unseekable file, so fflush of a
// half-read stream, which tries to give back its read-ahead, still succeeds.
int text_seek(void*, off64_t*, int) {
    errno = ESPIPE;
    return -1;
}

int text_close(void* cookie) {
    TextFile* file = static_cast<TextFile*>(cookie);
    text_files().erase(file->stream);
    const int result = close(file->fd);
    delete file;
    return result;
}

struct OpenMode {
    int flags = 0;
    bool binary = false;
    std::string stdio;  // the mode for the text stream, without "b"/"t"
};

// The C library's mode text: "r", "w" or "a", then any of "+", "b", "t", "x".
std::optional<OpenMode> parse_mode(const char* mode) {
    OpenMode parsed;
    switch (mode[0]) {
        case 'r': parsed.flags = O_RDONLY; break;
        case 'w': parsed.flags = O_WRONLY | O_CREAT | O_TRUNC; break;
        case 'a': parsed.flags = O_WRONLY | O_CREAT | O_APPEND; break;
        default: return std::nullopt;
    }
    parsed.stdio = mode[0];
    for (const char* flag = mode + 1; *flag != '\0'; ++flag) {
        if (*flag == '+') {
            parsed.flags = (parsed.flags & ~O_ACCMODE) | O_RDWR;
            parsed.stdio += '+';
        } else if (*flag == 'b') {
            parsed.binary = true;
        } else if (*flag == 'x') {
            parsed.flags |= O_EXCL | O_NOFOLLOW;  // a link at the name is never written through
        }
    }
    return parsed;
}

FILE* open_text(int fd, const OpenMode& mode) {
    TextFile* file = new TextFile;
    file->fd = fd;
    const cookie_io_functions_t functions{text_read, text_write, text_seek, text_close};
    FILE* stream = fopencookie(file, mode.stdio.c_str(), functions);
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        delete file;
        errno = error;
        return nullptr;
    }
    file->stream = stream;
    text_files()[stream] = file;
    return stream;
}

// A file the program reads is only read when it is a regular file; the
// program then goes on as if it were missing.
int open_input(const char* dos_path, const std::string& host_path) {
    bool not_regular = false;
    const int fd = open_regular_file(host_path, &not_regular);
    if (not_regular) {
        std::fprintf(stderr, "%s: %s is not a regular file; it is not read\n", program_invocation_short_name, dos_path);
        errno = ENOENT;
    }
    return fd;
}

}  // namespace

std::string dosfs_host_path(const char* dos_path) {
    const std::string path = dos_path;
    if (path.starts_with('/')) return path;  // already a host path
    std::string resolved;
    bool missing = false;  // below a missing component nothing can match
    for (const std::string& component : split_components(path)) {
        std::string candidate = join(resolved, component);
        if (!missing && component != "." && component != ".." && !entry_exists(candidate)) {
            if (const auto found = find_entry(resolved, component)) candidate = join(resolved, *found);
            else missing = true;
        }
        resolved = std::move(candidate);
    }
    if (!resolved.empty() && is_separator(path.back())) resolved += '/';
    return resolved;
}

FILE* dos_fopen(const char* dos_path, const char* mode) {
    const auto parsed = parse_mode(mode);
    if (!parsed) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string host_path = dosfs_host_path(dos_path);
    // A link that another user planted (in a shared folder) is neither read
    // nor written through.
    if (!links_on_path_may_be_followed(host_path)) {
        std::fprintf(stderr, "%s: %s is a link made by another user; it is not followed\n",
                     program_invocation_short_name, dos_path);
        errno = EACCES;
        return nullptr;
    }
    const int fd = parsed->flags == O_RDONLY ? open_input(dos_path, host_path)
                                             : open(host_path.c_str(), parsed->flags | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* stream = parsed->binary ? fdopen(fd, mode) : open_text(fd, *parsed);
    if (stream == nullptr && parsed->binary) {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return stream;
}

long dos_filelength(FILE* file) {
    int fd = fileno(file);
    if (fd < 0) {
        const auto text = text_files().find(file);
        if (text == text_files().end()) return -1;
        fd = text->second->fd;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) return -1;
    return static_cast<long>(info.st_size);
}

int dos_remove(const char* dos_path) { return remove(dosfs_host_path(dos_path).c_str()); }

int dos_mkdir(const char* dos_path) { return mkdir(dosfs_host_path(dos_path).c_str(), 0777); }

int dos_rename(const char* from, const char* to) {
    return rename(dosfs_host_path(from).c_str(), dosfs_host_path(to).c_str());
}

bool dos_exists(const char* dos_path) {
    struct stat info;
    return stat(dosfs_host_path(dos_path).c_str(), &info) == 0;
}
