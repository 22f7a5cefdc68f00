#pragma once
// Ends the host's wait from anywhere: from another thread (a command from
// the session bus) or from a signal handler (a request to close). A wake
// posted while no wait runs ends the next wait at once.
#include <cstdint>

// Posts a wake. Async-signal-safe.
void wake_post();
// Waits at most `us` microseconds for a wake; true when one came (it is taken).
bool wake_wait_us(uint64_t us);
// A descriptor that is readable while a wake is pending, for a wait that
// polls descriptors of its own beside it; wake_take() takes the wake.
int wake_fd();
bool wake_take();
// The host's next wait ends at once, as by a wake that no pump before it
// takes: a close asked for in the middle of a pass is served at the next
// one, which is not to wait out its quiet passes first. Main thread only.
void wake_end_next_wait();
// True, once, after wake_end_next_wait().
bool wake_next_wait_ends();
