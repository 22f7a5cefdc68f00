// The display of the virtual PC and the host side of its input: settings,
// the event pump, the pacing of polling loops.
#include "platform/host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/exit_signals.h"
#include "platform/grx.h"
#include "platform/host_window.h"
#include "platform/script.h"

namespace {

constexpr int kLargestScale = 4;

struct Settings {
    bool headless = true;  // until host_init has read the environment
    int scale = 0;         // 0: as large as fits the desktop
    std::string title;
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

bool is_text_mode(int mode) { return mode <= 3 || mode == 7; }

// A text mode set through the video BIOS (the program restoring the mode it
// saved) leaves graphics as the graphics library's own text mode set does.
// A graphics mode set through the BIOS gives no 640 x 480 screen here and
// changes nothing.
void on_video_mode(int mode) {
    if (is_text_mode(mode) && grx_in_graphics_mode()) GrSetMode(GR_default_text);
}

// The BIOS keyboard's source of host input: a read of an empty buffer pumps
// the window and the script, and a blocking read waits here.
bool deliver_input(uint64_t max_wait_us) {
    if (host_pump()) return true;
    if (max_wait_us == 0) return false;
    host_wait_event(max_wait_us);
    return host_pump();
}

}  // namespace

void host_init(const char* window_title) {
    window_close();
    window_set_hints();
    settings.headless = read_headless();
    settings.scale = read_scale();
    settings.title = window_title ? window_title : "";
    bios_set_video_mode_listener(on_video_mode);
    bios_set_key_source(deliver_input);
}

void host_shutdown() { window_close(); }

bool host_headless() { return settings.headless; }

bool host_pump() {
    exit_signals_serve();
    bool input = script_pump();
    input |= window_poll_events();
    window_present_maybe();
    return input;
}

// Waits no longer than the script's next command: it is input too.
void host_wait_event(uint64_t max_us) {
    uint64_t wait = max_us;
    const uint64_t due = script_next_due_us();
    const uint64_t now = clock_now_us();
    if (due != UINT64_MAX) wait = std::min(wait, due > now ? due - now : 0);
    if (!clock_is_virtual() && window_is_open()) {
        window_wait_event(wait);
    } else {
        clock_sleep_us(wait);
    }
    script_pump();
}

void host_present_maybe() { window_present_maybe(); }

void host_show_screen(bool graphics) {
    if (settings.headless) return;
    window_show(graphics, settings.title.c_str(), settings.scale);
}

void host_warp_pointer(int x, int y) { window_warp_pointer(x, y); }
