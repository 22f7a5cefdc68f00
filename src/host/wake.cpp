#include "host/wake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

namespace {

// Made before main, so a signal handler never finds it missing.
const int wake_descriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
// Set with every post, so that taking no wake costs no system call.
std::atomic<bool> posted{false};
bool end_next_wait = false;
static_assert(std::atomic<bool>::is_always_lock_free, "posted from signal handlers");

}  // namespace

void wake_post() {
    if (wake_descriptor < 0) return;
    const int saved = errno;  // a signal handler leaves errno as it found it
    posted = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_descriptor, &one, sizeof one);
    errno = saved;
}

int wake_fd() { return wake_descriptor; }

bool wake_take() {
    if (!posted.exchange(false)) return false;
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(wake_descriptor, &count, sizeof count);
    return true;
}

bool wake_wait_us(uint64_t us) {
    if (wake_descriptor < 0) {
        usleep(useconds_t(std::min<uint64_t>(us, 1000000)));
        return false;
    }
    pollfd fd{wake_descriptor, POLLIN, 0};
    // poll waits in milliseconds: a wait under one rounds up, so it still waits.
    const int ms = int(std::min<uint64_t>((us + 999) / 1000, INT_MAX));
    poll(&fd, 1, ms);
    return wake_take();
}

void wake_end_next_wait() { end_next_wait = true; }

bool wake_next_wait_ends() {
    const bool ends = end_next_wait;
    end_next_wait = false;
    return ends;
}
