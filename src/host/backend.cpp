// The machine's registrations with the host (backend.h).
#include "host/backend_links.h"

namespace {

// Until host_set_screen runs, every function pointer in here is null; the same goes for input.
HostScreen screen{};
HostInput input{};
MediaKeyHandler media_keys = nullptr;
MachineClock clock_now = nullptr;

}  // namespace

void host_set_screen(const HostScreen& registered) { screen = registered; }
void host_set_input(const HostInput& registered) { input = registered; }
void host_set_media_key_handler(MediaKeyHandler handler) { media_keys = handler; }
void host_set_clock(MachineClock now_us) { clock_now = now_us; }

const HostScreen& host_screen() { return screen; }
const HostInput& host_input() { return input; }
MediaKeyHandler host_media_key_handler() { return media_keys; }
// Calls the registered pointer unchecked, so host_set_clock must have been given a clock before
// anyone asks the time.
uint64_t host_machine_now_us() { return clock_now(); }
