// The machine's side of the backend face: what the host presents and where
// its input goes, and the pacing of polling loops on the machine's clock.
#include "pc/console.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "host/backend.h"
#include "host/host.h"
#include "host/script.h"
#include "pc/bios.h"
#include "pc/cdrom.h"
#include "pc/clock.h"
#include "pc/console_testing.h"
#include "pc/grx.h"

namespace {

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
    const uint64_t wait = host_present_wait_us();
    return wait == UINT64_MAX ? UINT64_MAX : now + wait;
}

// Waits until the host's clock reaches `until_us` (a lead is slept off), or
// until a window event or a wake (a remote command, a signal) comes.
void wait_on_host_until(uint64_t until_us) {
    const uint64_t host_us = clock_host_wait_us(until_us);
    if (host_us == 0) return;
    if (!host_wait_for_event(host_us)) clock_sleep_until_us(until_us);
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
    console_wait_event(max_wait_us);
    return host_pump();
}

int mouse_button_bit(HostButton button) {
    switch (button) {
        case HostButton::left: return M_LEFT;
        case HostButton::right: return M_RIGHT;
        case HostButton::middle: return M_MIDDLE;
    }
    return 0;
}

}  // namespace

void console_init(const char* window_title) {
    host_init(window_title);
    host_set_screen({grx_framebuffer, grx_dac, grx_pointer_image, grx_take_drawn_rows, grx_change_count});
    host_set_input({bios_key_push, mouse_host_move,
                    [](HostButton button, bool down) { mouse_host_button(mouse_button_bit(button), down); },
                    mouse_poll_count});
    host_set_clock(clock_now_us);
    bios_set_video_mode_listener(on_video_mode);
    bios_set_key_source(deliver_input);
}

void console_shutdown() { host_shutdown(); }

bool console_pump() { return host_pump(); }

// Waits no longer than the script's next command: it is input too. A wait
// within the clock's lead costs the host nothing.
void console_wait_event(uint64_t max_us) {
    const uint64_t now = clock_now_us();
    const uint64_t until = std::max(now, std::min(now + max_us, script_next_due_us()));
    if (!clock_run_ahead_to(until)) wait_on_host_until(until);
    script_pump();
    paced_at_us = clock_now_us();
}

void console_plan_pass(const PassPlan& plan) { planned = plan; }

PassPlan console_take_pass_plan() {
    if (recording_plans) plan_record.push_back(planned);
    return std::exchange(planned, PassPlan{});
}

void console_record_pass_plans(bool on) {
    if (on && !recording_plans) plan_record.clear();
    recording_plans = on;
}

const std::vector<PassPlan>& console_pass_plan_record() { return plan_record; }

// The real clock: waits as the plan allows until this pass's time is over,
// input comes, or (for a blinking cursor) the timer ticks; presenting or a
// script's wait on the way goes on waiting.
void console_pace_pass(const PassPlan& loop_plan) {
    if (clock_is_virtual()) {
        console_wait_event(kPollPacingUs);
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
            host_present();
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
void console_present_maybe() {
    if (paced_at_us != UINT64_MAX && clock_now_us() - paced_at_us < kFrameUs) return;
    host_present();
}

void console_set_close_handler(ConsoleCloseHandler handler) { host_set_close_handler(handler); }
