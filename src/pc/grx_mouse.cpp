// The graphics library's mouse layer on the machine's pointing device: the
// driver's position and buttons, the events a poll reports, and the software
// pointer (a shape the display composites over the screen when it presents).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "pc/clock.h"
#include "pc/grx.h"
#include "pc/grx_internal.h"
#include "host/host.h"
#include "pc/console.h"
#include "host/script.h"

struct GrCursor {
    int width, height;
    int hot_x, hot_y;
    std::vector<int16_t> pixels;  // palette indices, -1 transparent
};

namespace {

constexpr int kLargestCursor = 64;
constexpr int kButtonBits = M_LEFT | M_RIGHT | M_MIDDLE;
// Host changes a poll has not reported yet; beyond this the oldest go.
constexpr size_t kPendingLimit = 64;
// The wait of an empty poll while a button is held.
constexpr uint64_t kPressPacingUs = 1000;

// The default arrow: X in the background colour, o in the foreground colour.
constexpr int kArrowWidth = 10;
constexpr const char* kArrow[] = {
    "X.........", "XX........", "XoX.......", "XooX......", "XoooX.....", "XooooX....",
    "XoooooX...", "XooooooX..", "XoooooooX.", "XooooooooX", "XoooooXXXX", "XooXooX...",
    "XoX.XooX..", "XX..XooX..", "X....XooX.", ".....XXX..",
};
constexpr int kArrowHeight = int(sizeof kArrow / sizeof kArrow[0]);
// White on black until the program sets its colours.
constexpr int kDefaultForeground = 15;
constexpr int kDefaultBackground = 0;

GrCursor arrow_cursor(int foreground, int background) {
    GrCursor arrow{kArrowWidth, kArrowHeight, 0, 0, std::vector<int16_t>(kArrowWidth * kArrowHeight, -1)};
    for (int row = 0; row < kArrowHeight; ++row) {
        for (int column = 0; column < kArrowWidth; ++column) {
            const char c = kArrow[row][column];
            if (c != '.') arrow.pixels[row * kArrowWidth + column] = int16_t(c == 'o' ? foreground : background);
        }
    }
    return arrow;
}

// The driver's view of the device at one moment.
struct DeviceState {
    int x = kScreenWidth / 2, y = kScreenHeight / 2;
    int buttons = 0;
};

// A host change waiting to be reported: motions, then at most one press or
// release, which ends the entry, so it is reported where it happened and no
// quick click is lost between two polls.
struct PendingChange {
    DeviceState state;
    bool button_change;
};

struct Limits {
    int x1 = 0, y1 = 0, x2 = kScreenWidth - 1, y2 = kScreenHeight - 1;
};

struct Mouse {
    DeviceState reported;  // as the last poll reported it; where the pointer is drawn
    std::deque<PendingChange> pending;
    Limits limits;
    bool active = false;  // between MouseInit and MouseUnInit
    int hide_level = 1;   // the pointer shows at 0
    GrCursor cursor = arrow_cursor(kDefaultForeground, kDefaultBackground);  // a copy: the program may destroy its own
    bool default_cursor = true;
    int foreground = kDefaultForeground, background = kDefaultBackground;
    uint64_t polls = 0;
};

Mouse mouse;

const DeviceState& latest() { return mouse.pending.empty() ? mouse.reported : mouse.pending.back().state; }

void clamp_to_limits(DeviceState& state) {
    state.x = std::clamp(state.x, mouse.limits.x1, mouse.limits.x2);
    state.y = std::clamp(state.y, mouse.limits.y1, mouse.limits.y2);
}

void add_pending(const DeviceState& state, bool button_change) {
    if (!mouse.pending.empty() && !mouse.pending.back().button_change) {
        mouse.pending.back() = {state, button_change};
        return;
    }
    if (mouse.pending.size() == kPendingLimit) mouse.pending.pop_front();
    mouse.pending.push_back({state, button_change});
}

void install_default_cursor() {
    mouse.cursor = arrow_cursor(mouse.foreground, mouse.background);
    mouse.default_cursor = true;
    grx_mark_changed();
}

int change_flags(const DeviceState& before, const DeviceState& after) {
    int flags = 0;
    if (before.x != after.x || before.y != after.y) flags |= M_MOTION;
    const int went_down = after.buttons & ~before.buttons;
    const int went_up = before.buttons & ~after.buttons;
    if (went_down & M_LEFT) flags |= M_LEFT_DOWN;
    if (went_up & M_LEFT) flags |= M_LEFT_UP;
    if (went_down & M_RIGHT) flags |= M_RIGHT_DOWN;
    if (went_up & M_RIGHT) flags |= M_RIGHT_UP;
    if (went_down & M_MIDDLE) flags |= M_MIDDLE_DOWN;
    if (went_up & M_MIDDLE) flags |= M_MIDDLE_UP;
    return flags;
}

// Takes the oldest unreported change as the driver's state; returns what
// changed, or 0 when nothing was pending.
int take_pending() {
    if (mouse.pending.empty()) return 0;
    const DeviceState next = mouse.pending.front().state;
    mouse.pending.pop_front();
    const int flags = change_flags(mouse.reported, next);
    mouse.reported = next;
    if (flags & M_MOTION) grx_mark_changed();
    return flags;
}

void fill_event(MouseEvent* event, int flags) {
    event->flags = flags;
    event->x = mouse.reported.x;
    event->y = mouse.reported.y;
    event->buttons = mouse.reported.buttons;
    // Keyboard reporting stays off: keys are left in the BIOS buffer.
    event->key = 0;
    event->kbstat = 0;
    event->time = long(clock_now_us() / 1000);
}

}  // namespace

int MouseDetect() {
    const char* setting = std::getenv("VELCORA_MOUSE");
    return setting && std::strcmp(setting, "off") == 0 ? 0 : 1;
}

// A driver reset: whole-screen limits, pointer hidden, the default arrow.
// The position stays where the device is.
void MouseInit() {
    mouse.active = true;
    mouse.limits = Limits{};
    mouse.hide_level = 1;
    install_default_cursor();
}

void MouseUnInit() {
    mouse.active = false;
    mouse.pending.clear();
    grx_mark_changed();
}

// With M_POLL the call never blocks, but a poll that finds nothing waits for
// the host (the pass pacing, as far as the event loop's plan for this poll
// allows), so a polling loop does not burn a core.
// While a button is held the program is following a press (a held button, a
// drag, an arrow's auto-repeat), timed by its own short delays: there the wait
// is kept short, so those loops keep their pace and still let time pass.
// Without M_POLL it waits until a requested event happens; a headless machine
// without a script has no pointing input at all, so there it answers at once.
void MouseGetEvent(int flags, MouseEvent* event) {
    const int wanted = flags & M_EVENT;
    const bool may_wait = !(flags & M_POLL) && !(host_headless() && !script_active());
    const PassPlan plan = console_take_pass_plan();
    int changed = 0;
    for (;;) {
        const bool input = host_pump();
        if (mouse.pending.empty() && !input) {
            if (mouse.reported.buttons) {
                console_wait_event(kPressPacingUs);
            } else {
                console_pace_pass(plan);
            }
            host_pump();
        }
        changed = take_pending();
        if (!may_wait || (changed & wanted)) break;
    }
    ++mouse.polls;
    if (event) fill_event(event, changed & wanted);
}

void MouseSetColors(GrColor foreground, GrColor background) {
    mouse.foreground = int(foreground & 0xFF);
    mouse.background = int(background & 0xFF);
    if (mouse.default_cursor) install_default_cursor();
}

GrCursor* GrBuildCursor(char* pixels, int width, int height, int xoffset, int yoffset,
                        const GrColorTableP colors) {
    if (!pixels || !colors || width <= 0 || height <= 0 || width > kLargestCursor || height > kLargestCursor) {
        return nullptr;
    }
    auto* cursor = new (std::nothrow) GrCursor{width, height, xoffset, yoffset, {}};
    if (!cursor) return nullptr;
    cursor->pixels.assign(size_t(width * height), -1);
    // A value beyond the table's count of colours is drawn as transparent.
    const long count = colors[0];
    for (int i = 0; i < width * height; ++i) {
        const int value = static_cast<unsigned char>(pixels[i]);
        if (value >= 1 && value <= count) cursor->pixels[i] = int16_t(colors[value] & 0xFF);
    }
    return cursor;
}

void GrDestroyCursor(GrCursor* cursor) { delete cursor; }

void MouseSetCursor(GrCursor* cursor) {
    if (!cursor) return;
    mouse.cursor = *cursor;
    mouse.default_cursor = false;
    grx_mark_changed();
}

void MouseDisplayCursor() {
    if (mouse.hide_level > 0 && --mouse.hide_level == 0) grx_mark_changed();
}

void MouseEraseCursor() {
    if (mouse.hide_level++ == 0) grx_mark_changed();
}

// The pointer, and every change not yet reported, is kept inside the limits.
void MouseSetLimits(int x1, int y1, int x2, int y2) {
    Limits limits{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    limits.x1 = std::clamp(limits.x1, 0, kScreenWidth - 1);
    limits.x2 = std::clamp(limits.x2, 0, kScreenWidth - 1);
    limits.y1 = std::clamp(limits.y1, 0, kScreenHeight - 1);
    limits.y2 = std::clamp(limits.y2, 0, kScreenHeight - 1);
    mouse.limits = limits;
    for (PendingChange& change : mouse.pending) clamp_to_limits(change.state);
    DeviceState clamped = latest();
    clamp_to_limits(clamped);
    if (clamped.x != latest().x || clamped.y != latest().y) add_pending(clamped, false);
}

// The program moves the pointer itself: no motion is reported for it, and
// changes still waiting take the new place.
void MouseWarp(int x, int y) {
    DeviceState warped = mouse.reported;
    warped.x = x;
    warped.y = y;
    clamp_to_limits(warped);
    mouse.reported.x = warped.x;
    mouse.reported.y = warped.y;
    for (PendingChange& change : mouse.pending) {
        change.state.x = warped.x;
        change.state.y = warped.y;
    }
    grx_mark_changed();
    host_warp_pointer(warped.x, warped.y);
}

PointerImage grx_pointer_image() {
    const GrCursor& shape = mouse.cursor;
    return {mouse.active && mouse.hide_level == 0 && grx_in_graphics_mode(),
            mouse.reported.x - shape.hot_x,
            mouse.reported.y - shape.hot_y,
            shape.width,
            shape.height,
            shape.pixels.data()};
}

void mouse_host_move(int x, int y) {
    DeviceState moved = latest();
    moved.x = x;
    moved.y = y;
    clamp_to_limits(moved);
    if (moved.x == latest().x && moved.y == latest().y) return;
    add_pending(moved, false);
}

void mouse_host_button(int button, bool down) {
    DeviceState pressed = latest();
    pressed.buttons = down ? pressed.buttons | (button & kButtonBits) : pressed.buttons & ~(button & kButtonBits);
    if (pressed.buttons == latest().buttons) return;
    add_pending(pressed, true);
}

uint64_t mouse_poll_count() { return mouse.polls; }
