/*
 * Opens, reads and creates files on the host, and judges by owner whether symbolic links may be
 * followed. Reading goes through the opener, which refuses anything but a regular file. The link
 * checks only answer; the caller must make them before opening.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int open_regular_file(const std::string& host_path, bool* not_regular) {
    *not_regular = false;
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait here.
    const int fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    const bool stated = fstat(fd, &info) == 0;
    if (!stated || !S_ISREG(info.st_mode)) {
        // close() may change errno, so the value from a failed fstat is kept for the caller.
        const int error = errno;
        *not_regular = stated;
        close(fd);
        errno = error;
        return -1;
    }
    // Reads of the file may wait on the disk as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool read_regular_file(const std::string& host_path, size_t most_bytes, std::string* text, std::string* problem) {
    bool not_regular = false;
    const int fd = open_regular_file(host_path, &not_regular);
    if (fd < 0) {
        *problem = not_regular ? "not a regular file" : std::strerror(errno);
        return false;
    }
    // An empty problem is the sign of success at the end, so old text must go.
    problem->clear();
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) *problem = std::strerror(errno);
        if (got <= 0) break;
        text->append(buffer, size_t(got));
        // Text is appended, so whatever the caller left in it counts towards the limit.
        if (text->size() > most_bytes) {
            *problem = "larger than " + std::to_string(most_bytes) + " bytes";
            break;
        }
    }
    close(fd);
    return problem->empty();
}

int create_new_file(const std::string& host_path, unsigned mode) {
    return open(host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

bool trusted_owner(unsigned uid) { return uid == geteuid() || uid == 0; }

bool link_may_be_followed(const std::string& host_path) {
    struct stat info;
    return lstat(host_path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || trusted_owner(info.st_uid);
}

bool links_on_path_may_be_followed(const std::string& host_path) {
    // The search starts at 1 to pass over the root's slash: "/a/b/c" tests "/a", "/a/b", then the
    // whole path.
    for (size_t slash = host_path.find('/', 1); slash != std::string::npos; slash = host_path.find('/', slash + 1)) {
        if (!link_may_be_followed(host_path.substr(0, slash))) return false;
    }
    return link_may_be_followed(host_path);
}
