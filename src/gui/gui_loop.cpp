// The event loop: passes of keyboard and mouse polling, the modal loop of
// the current dialog, hit tests and dispatch by class.
#include <algorithm>
#include <cstdlib>

#include "base/tok.h"
#include "gui/gui.h"
#include "gui/guimenu.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/console.h"

int32_t acc = 0;
int32_t ActEditor = 0;
int32_t SuperClassID = 0;

namespace {

int32_t terminat = 0;
void (*IntervalFunc)() = nullptr;
IntervalOutlook (*interval_outlook)() = nullptr;
// One pass per interval call until the configuration says otherwise.
int32_t GUI_Loop_main = 1;
// The pass of the current cycle that runs, counted from 0.
int32_t pass_in_cycle = 0;

void (*close_func)() = nullptr;
bool close_requested = false;

void serve_close_request() {
    if (!close_requested) return;
    close_requested = false;
    if (close_func != nullptr) close_func();
}

bool takes_press(int32_t klass) {
    switch (klass) {
    case kClassButton:
    case kClassList:
    case kClassScroll:
    case kClassDrawButton:
    case kClassLineEdit:
    case kClassDialog:
    case kClassMenuItem:
        return true;
    default:
        return false;
    }
}

// A waiting key for the tree under `root`: the active editor takes every
// key; otherwise the key is a shortcut or nothing.
void serve_key(int root) {
    if (ActEditor != 0) {
        GIN_LineEdit(ActEditor, 2);
        return;
    }
    acc = 0;
    const int key = getkey();
    G_HanteiKey(root, key);
    if (acc != 0) G_ExecuteKey(acc);
}

// The quiet calls of a settled outlook, cut where the screen changes by
// itself: the call after them is the first poll to come at or after that
// moment, reckoned in passes of kPollPacingUs from now, the first of them
// this pass, then `passes_to_call` more before the first call.
int64_t settled_calls(const IntervalOutlook& next, int64_t passes_to_call) {
    if (next.settled_change_us == UINT64_MAX) return next.settled_quiet_calls;
    const uint64_t now = clock_now_us();
    if (next.settled_change_us <= now) return next.quiet_calls;
    const int64_t passes_to_change = int64_t((next.settled_change_us - now + kPollPacingUs - 1) / kPollPacingUs);
    const int64_t short_of = passes_to_change - 1 - passes_to_call;  // passes the calls must still cover
    int64_t calls = short_of <= 0 ? 0 : (short_of + GUI_Loop_main - 1) / GUI_Loop_main;
    const int64_t per_poll = std::max(1, next.calls_per_poll);
    calls = next.quiet_calls + std::max<int64_t>(0, (calls - next.quiet_calls + per_poll - 1) / per_poll) * per_poll;
    return std::min<int64_t>(calls, next.settled_quiet_calls);
}

// How far the mouse poll of a main pass may wait: through the passes up to
// the next interval call that can change the screen, and, while the drive's
// answers hold, through the polls that would find nothing new. Without an
// interval function only input changes it; a blinking cursor wants each
// timer tick.
PassPlan main_pass_plan() {
    PassPlan plan;
    plan.wake_at_tick = ActEditor != 0;
    if (IntervalFunc == nullptr) {
        plan.quiet_passes = kMostQuietPasses;
        return plan;
    }
    const int64_t passes_to_call = GUI_Loop_main - 1 - pass_in_cycle;
    plan.quiet_passes = passes_to_call;
    if (interval_outlook != nullptr) {
        const IntervalOutlook next = interval_outlook();
        plan.quiet_passes += int64_t(next.quiet_calls) * GUI_Loop_main;
        plan.until_frame = next.frame_paced;
        if (next.settled_quiet_calls > next.quiet_calls) {
            const int64_t calls = settled_calls(next, passes_to_call);
            if (calls > next.quiet_calls) plan.settled_quiet_passes = passes_to_call + calls * GUI_Loop_main;
        }
    }
    return plan;
}

// A modal dialog's passes call no interval function.
PassPlan modal_pass_plan() {
    PassPlan plan;
    plan.quiet_passes = kMostQuietPasses;
    plan.wake_at_tick = ActEditor != 0;
    return plan;
}

// The left button held over the tree under `root` goes to the object below it.
void serve_mouse(int root, const PassPlan& plan) {
    int x = 0;
    int y = 0;
    console_plan_pass(plan);
    const int down = MouseWait(&x, &y);
    acc = 0;
    if (down == 0) return;
    G_Hantei(root, x, y);
    if (acc != 0) {
        G_Execute(acc);
        acc = 0;
    }
}

}  // namespace

void GUI_Main() {
    for (;;) {
        for (pass_in_cycle = 0; pass_in_cycle < GUI_Loop_main; ++pass_in_cycle) ___GUI_Main();
        if (IntervalFunc != nullptr) IntervalFunc();
        if (terminat >= 1) return;
    }
}

void ___GUI_Main() {
    serve_close_request();
    SuperClassMain();
    if (kbhit()) serve_key(1);
    serve_mouse(1, main_pass_plan());
    if (ActEditor != 0) te_brank(ActEditor);
}

void SuperClassMain() {
    while (SuperClassID != 0) {
        serve_close_request();
        if (SuperClassID == 0) break;
        acc = 0;
        if (ActEditor != 0) te_brank(ActEditor);
        if (kbhit()) serve_key(SuperClassID);
        // A key that closed the last dialog ends the loop here: a hit test
        // of handle 0 would reach the objects attached to nothing, closed
        // dialogs among them.
        if (SuperClassID == 0) break;
        serve_mouse(SuperClassID, modal_pass_plan());
    }
}

void GUI_Terminat() { ++terminat; }

void GUI_IntervalFunc(void (*function)()) { IntervalFunc = function; }

void GUI_SetIntervalOutlook(IntervalOutlook (*function)()) { interval_outlook = function; }

void GUI_SetGUILoop() {
    char value[kTextBytes] = {};
    TokGet("GUILOOP", value);
    // Below 1 no pass would run and the window would never take input.
    GUI_Loop_main = std::max(1, std::atoi(value));
}

void GUI_SetCloseFunc(void (*function)()) {
    close_func = function;
    console_set_close_handler(function != nullptr ? GUI_CloseRequest : nullptr);
}

// The window manager's close arrives in the middle of a poll; the request
// is only noted there and served at the start of the next pass.
void GUI_CloseRequest() { close_requested = true; }

int MouseWait(int* x, int* y) {
    // Keyboard reporting stays off, so keys remain in the BIOS buffer.
    constexpr int kFlags = (M_EVENT & ~M_KEYPRESS) | M_POLL | M_NOPAINT;
    MouseEvent event{};
    MouseGetEvent(kFlags, &event);
    *x = event.x;
    *y = event.y;
    return (event.buttons & M_LEFT) != 0 ? 1 : 0;
}

void G_Hantei(int m, int x, int y) {
    const GuiObject& o = obj[m];
    if (takes_press(o.klass) && o.x1 <= x && x <= o.x2 && o.y1 <= y && y <= o.y2) acc = m;
    gui_for_each_child(m, [x, y](int child) { G_Hantei(child, x, y); });
}

void G_HanteiKey(int m, int key) {
    const GuiObject& o = obj[m];
    if ((o.klass == kClassButton || o.klass == kClassDrawButton) && o.key == key) acc = m;
    gui_for_each_child(m, [key](int child) { G_HanteiKey(child, key); });
}

void G_Execute(int handle) {
    switch (obj[handle].klass) {
    case kClassButton: GIN_Bottum(handle, 2); break;
    case kClassList: GIN_List(handle, 2); break;
    case kClassScroll: GIN_Scroll(handle, 2); break;
    case kClassDrawButton: GIN_Drawbutton(handle, 2); break;
    case kClassLineEdit: GIN_LineEdit(handle, 200); break;
    case kClassDialog: GIN_DIALOG(handle, 2); break;
    case kClassMenuItem: GIN_MenuItem(handle, 2); break;
    default: break;
    }
}

void G_ExecuteKey(int handle) {
    switch (obj[handle].klass) {
    case kClassButton: GIN_Bottum(handle, 3); break;
    case kClassDrawButton: GIN_Drawbutton(handle, 3); break;
    default: break;
    }
}
