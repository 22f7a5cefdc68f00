// The display of the virtual PC and the host side of its input: settings,
// the event pump, waits for window events.
#include "host/host.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/exit_signals.h"
#include "host/host_window.h"
#include "host/main_thread.h"
#include "host/script.h"
#include "host/wake.h"

namespace {

constexpr int kLargestScale = 4;

struct Settings {
    bool headless = true;  // until host_init has read the environment
    int scale = 0;         // 0: as large as fits the desktop
    std::string title;
    bool window_shown = false;  // the window shows the screen (graphics mode)
};

Settings settings;

[[noreturn]] void bad_setting(const char* name, const char* value, const char* expected) {
    std::fprintf(stderr, "%s: %s=\"%s\": expected %s\n", program_invocation_short_name, name, value, expected);
    std::exit(1);
}

bool read_headless() {
    const char* value = std::getenv("VELCORA_DISPLAY");
    if (!value || !*value || std::strcmp(value, "window") == 0) return false;
    if (std::strcmp(value, "headless") == 0) return true;
    bad_setting("VELCORA_DISPLAY", value, "window or headless");
}

int read_scale() {
    const char* value = std::getenv("VELCORA_SCALE");
    if (!value || !*value) return 0;
    if (value[1] == '\0' && value[0] >= '1' && value[0] <= '0' + kLargestScale) return value[0] - '0';
    bad_setting("VELCORA_SCALE", value, "a window scale from 1 to 4");
}

}  // namespace

void host_init(const char* window_title) {
    window_close();
    window_set_hints();
    settings.headless = read_headless();
    settings.scale = read_scale();
    settings.title = window_title ? window_title : "";
}

void host_shutdown() { window_close(); }

void host_raise() { window_raise(); }

bool host_headless() { return settings.headless; }

bool host_pump() {
    // A wake (a remote command, a signal) is input: a wait through quiet
    // passes ends, and the program serves it now.
    bool input = wake_take();
    exit_signals_serve();
    main_thread_serve();
    input |= script_pump();
    input |= window_poll_events();
    window_present_maybe();
    return input;
}

bool host_wait_for_event(uint64_t host_us) {
    if (wake_next_wait_ends()) {
        wake_post();  // the pump that follows takes it as input
        return true;
    }
    if (window_is_open()) {
        window_wait_event(host_us);
    } else if (wake_wait_us(host_us)) {
        wake_post();  // the pump that follows takes it as input
    }
    return true;
}

uint64_t host_present_wait_us() {
    if (!settings.window_shown || !window_has_unshown_change()) return UINT64_MAX;
    return window_present_wait_us();
}

void host_present() { window_present_maybe(); }

void host_show_screen(bool graphics) {
    if (settings.headless) return;
    window_show(graphics, settings.title.c_str(), settings.scale);
    settings.window_shown = graphics;
}

void host_warp_pointer(int x, int y) { window_warp_pointer(x, y); }
