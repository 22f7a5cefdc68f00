// The display of the virtual PC and the host side of its input: settings,
// the event pump, the pacing of polling loops.
#include "host/host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "pc/bios.h"
#include "pc/cdrom.h"
#include "pc/clock.h"
#include "host/exit_signals.h"
#include "pc/grx.h"
#include "host/host_window.h"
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
PassPlan planned;
PassPacing pacing;
bool recording_plans = false;
std::vector<PassPlan> plan_record;
// When a polling loop last paced a pass (UINT64_MAX: none has yet).
uint64_t paced_at_us = UINT64_MAX;
// Passes that an earlier wait covered are running.
bool covering_passes = false;

// When the window can show the screen's latest change, on the machine's
// clock; UINT64_MAX when it has nothing new to show, or shows nothing.
uint64_t next_present_us(uint64_t now) {
    if (!settings.window_shown || !window_has_unshown_change()) return UINT64_MAX;
    return now + window_present_wait_us();
}

// Waits until the host's clock reaches `until_us` (a lead is slept off), or
// until a window event or a wake (host_wake, a signal) comes.
void wait_on_host_until(uint64_t until_us) {
    const uint64_t host_us = clock_host_wait_us(until_us);
    if (host_us == 0) return;
    if (window_is_open()) {
        window_wait_event(host_us);
    } else if (wake_wait_us(host_us)) {
        wake_post();  // the pump that follows takes it as input
    }
}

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
    // A wake (a remote command, a signal) is input: a wait through quiet
    // passes ends, and the program serves it now.
    bool input = wake_take();
    exit_signals_serve();
    input |= script_pump();
    input |= window_poll_events();
    window_present_maybe();
    return input;
}

// Waits no longer than the script's next command: it is input too. A wait
// within the clock's lead costs the host nothing.
void host_wait_event(uint64_t max_us) {
    const uint64_t now = clock_now_us();
    const uint64_t until = std::max(now, std::min(now + max_us, script_next_due_us()));
    if (!clock_run_ahead_to(until)) wait_on_host_until(until);
    script_pump();
    paced_at_us = clock_now_us();
}

void host_plan_pass(const PassPlan& plan) { planned = plan; }

PassPlan host_take_pass_plan() {
    if (recording_plans) plan_record.push_back(planned);
    return std::exchange(planned, PassPlan{});
}

void host_record_pass_plans(bool on) {
    if (on && !recording_plans) plan_record.clear();
    recording_plans = on;
}

const std::vector<PassPlan>& host_pass_plan_record() { return plan_record; }

// The real clock: waits as the plan allows until this pass's time is over,
// input comes, or (for a blinking cursor) the timer ticks; presenting or a
// script's wait on the way goes on waiting.
void host_pace_pass(const PassPlan& loop_plan) {
    if (clock_is_virtual()) {
        host_wait_event(kPollPacingUs);
        return;
    }
    // Polls that would find nothing new are waited through while only a
    // request or a host event can change the drive's answers.
    PassPlan plan = loop_plan;
    if (plan.settled_quiet_passes > plan.quiet_passes && cdrom_answers_hold()) plan.quiet_passes = plan.settled_quiet_passes;
    // The covered passes' device waits may run the clock ahead by as much as
    // the whole run of them stands for, until the next pass waits again.
    const uint64_t covering = pacing.covered_us();
    if (pacing.take_covered_pass()) {
        if (!covering_passes) clock_cover_passes_us(covering);
        covering_passes = true;
    } else {
        covering_passes = false;
        clock_cover_passes_us(0);
        for (;;) {
            // A frame the window may show now is shown before the wait, not
            // after a sleep off the clock's lead.
            window_present_maybe();
            const uint64_t start = clock_now_us();
            const PassLimits limits{script_next_due_us(), next_present_us(start), bios_next_tick_us(start)};
            wait_on_host_until(pacing.wait_until(plan, limits, start));
            const bool input = host_pump();
            const uint64_t now = clock_now_us();
            const bool ticked = plan.wake_at_tick && now >= limits.next_tick_us;
            if (pacing.waited(now - start, input || ticked)) break;
        }
    }
    paced_at_us = clock_now_us();
}

// A loop that paces its passes shows each frame whole at a pass's wait, not
// half drawn with the rest a frame later; a program busy without passes (a
// fade) shows its frames as it draws them.
void host_present_maybe() {
    if (paced_at_us != UINT64_MAX && clock_now_us() - paced_at_us < kFrameUs) return;
    window_present_maybe();
}

void host_show_screen(bool graphics) {
    if (settings.headless) return;
    window_show(graphics, settings.title.c_str(), settings.scale);
    settings.window_shown = graphics;
}

void host_warp_pointer(int x, int y) { window_warp_pointer(x, y); }
