#include "host/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    const int fd = open(lock_name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::fprintf(stderr, "%s: cannot make the lock file %s here (%s); running without it\n",
                     program_invocation_short_name, lock_name, std::strerror(errno));
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return false;
    std::fprintf(stderr, "%s: cannot lock %s (%s); running without it\n", program_invocation_short_name, lock_name,
                 std::strerror(error));
    return true;
}
