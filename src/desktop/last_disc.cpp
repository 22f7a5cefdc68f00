/*
 * Holds the path of the last disc in memory and as the one line of a file in the chosen folder.
 * last_disc_keep_in has to come first: it sets the file name and loads the line, and until then
 * last_disc_remember returns at once.
 */
#include "desktop/last_disc.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/regular_file.h"
#include "desktop/file_commit.h"

namespace {

constexpr char kFileName[] = "velcora.last";

std::string kept_file;  // "" until a folder is named
std::string remembered;

// A path's worth of a regular file (never a FIFO that would hold the start)
// that no other user planted; its first line.
constexpr size_t kMostBytes = 8192;

std::string read_kept() {
    std::string text, problem;
    struct stat info;
    if (!links_on_path_may_be_followed(kept_file) || lstat(kept_file.c_str(), &info) != 0 ||
        !trusted_owner(info.st_uid) || !read_regular_file(kept_file, kMostBytes, &text, &problem)) {
        return {};
    }
    return text.substr(0, text.find('\n'));
}

}  // namespace

void last_disc_keep_in(const char* folder) {
    kept_file = std::string(folder) + "/" + kFileName;
    remembered = read_kept();
}

void last_disc_remember(const char* path) {
    // A path already remembered is skipped, which spares a write to disk at each load of the same
    // disc.
    if (kept_file.empty() || path[0] != '/' || remembered == path) return;
    const std::string line = std::string(path) + "\n";
    const bool written = replace_file(kept_file.c_str(), nullptr, [&line](FILE* out) {
        return std::fwrite(line.data(), 1, line.size(), out) == line.size();
    });
    if (!written) {
        std::fprintf(stderr, "%s: cannot keep the last disc in %s: %s\n", program_invocation_short_name,
                     kept_file.c_str(), std::strerror(errno));
        return;
    }
    // Set only after the write has succeeded, so a failed one is tried again the next time.
    remembered = path;
}

std::string last_disc_recall() {
    struct stat info;
    if (remembered.empty() || remembered[0] != '/' || stat(remembered.c_str(), &info) != 0) return {};
    return remembered;
}
