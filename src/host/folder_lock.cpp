#include "host/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

void folder_lock_say_taken(const char* lock_name) {
    std::fprintf(stderr, "%s: another %s runs in this folder (it holds %s)\n", program_invocation_short_name,
                 program_invocation_short_name, lock_name);
}

bool folder_lock_take(const char* lock_name) {
    if (folder_lock_take_quietly(lock_name)) return true;
    folder_lock_say_taken(lock_name);
    return false;
}

bool folder_lock_take_quietly(const char* lock_name) {
    // Never through a link, and never handed to a child: the lock is this
    // process's alone. The descriptor stays open to the end on purpose.
    int fd = open(lock_name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat info;
    if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (info.st_uid != geteuid() && info.st_uid != 0))) {
        // Another user's file, or no file, at the name: not this lock's.
        close(fd);
        fd = -1;
        errno = EACCES;
    }
    if (fd < 0) {
        // A read-only folder, or something planted at the name: the folder
        // itself is locked instead, which nothing can be planted over.
        std::fprintf(stderr, "%s: cannot use the lock file %s here (%s); the folder itself is locked\n",
                     program_invocation_short_name, lock_name, std::strerror(errno));
        const char* slash = std::strrchr(lock_name, '/');
        const std::string folder = slash == nullptr ? "." : slash == lock_name ? "/" : std::string(lock_name, slash);
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return false;
    std::fprintf(stderr, "%s: cannot lock %s (%s); running without it\n", program_invocation_short_name, lock_name,
                 std::strerror(error));
    return true;
}
