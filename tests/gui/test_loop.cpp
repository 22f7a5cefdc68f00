// The event loop: hit and key tests, presses by level, shortcut keys against
// an active editor, the interval function and the modal loop.
#include <cctype>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gui/mopat.h"
#include "gui/support_gui.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/clock_testing.h"
#include "pc/grx.h"
#include "host/host.h"
#include "pc/console_testing.h"

namespace {

using GuiLoop = GuiTest;

// Runs passes of the main window until the clock reaches `until_us`.
void passes_until(uint64_t until_us) {
    while (clock_now_us() < until_us) ___GUI_Main();
}

// Records before it asks for the end, so the call is on record however the loop winds down.
// GUI_Terminat only asks: the running cycle of passes is still finished, as the termination test
// below pins down.
int terminate_now(int handle, int kind) {
    record_call(handle, kind);
    GUI_Terminat();
    return handle;
}

}  // namespace

// G_Hantei walks the tree and a later hit replaces an earlier one, so depth alone does not win. At
// (70,70) the point lies in a, in the small button below a, and in b; b comes after a and its
// subtree, so b is the answer. At (135,135) d wins as b's child, and the text on top of it is
// passed over. The corners (10,10) and (100,100) show that edges count as hits. Over the bare
// plate the answer stays 0.
TEST_F(GuiLoop, TheLastQualifyingObjectOfTheWalkTakesThePress) {
    const int plate = make(kClassPlate, 1, 0, 0, 200, 200);
    const int a = make(kClassButton, plate, 10, 10, 100, 100);
    const int b = make(kClassButton, plate, 50, 50, 150, 150);
    make(kClassButton, a, 60, 60, 80, 80);  // below a: beaten by its later sibling b
    const int d = make(kClassList, b, 130, 130, 140, 140);
    make(kClassText, d, 130, 130, 140, 140);  // texts take no press
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {20, 20, a}, {10, 10, a}, {100, 100, b}, {70, 70, b}, {120, 120, b}, {135, 135, d}, {5, 5, 0}, {199, 5, 0},
    };
    for (const Case& c : cases) {
        // The walk gives its answer through the global acc, so it is zeroed before each case;
        // otherwise a miss could show the handle of the case before.
        acc = 0;
        G_Hantei(1, c.x, c.y);
        EXPECT_EQ(acc, c.expected) << c.x << "," << c.y;
    }
}

// Plate and list are given keys too, yet pressing them finds nothing: the class decides, not just
// the stored key. For 'k' both buttons qualify and the later one in the walk wins, as with the
// pointer.
TEST_F(GuiLoop, ShortcutKeysGoToTheLastButtonOrDrawButtonFound) {
    const int plate = make(kClassPlate, 1, 0, 0, 10, 10);
    const int first = make(kClassButton, plate, 0, 0, 5, 5);
    const int second = make(kClassDrawButton, 1, 0, 0, 5, 5);
    const int list = make(kClassList, 1, 0, 0, 5, 5);
    GUI_SetShortCutKey(plate, 'p');
    GUI_SetShortCutKey(list, 'l');
    GUI_SetShortCutKey(first, 'k');
    GUI_SetShortCutKey(second, 'k');
    struct Case {
        int key, expected;
    };
    for (const Case& c : {Case{'k', second}, Case{'p', 0}, Case{'l', 0}, Case{'z', 0}}) {
        acc = 0;
        G_HanteiKey(1, c.key);
        EXPECT_EQ(acc, c.expected) << char(c.key);
    }
}

// The button goes down before any pass has run, so the loop sees no change from up to down. The
// press must start from the held state itself. One pass is enough, because it follows the button
// through the script's 50 ms and returns after the release.
TEST_F(GuiLoop, AButtonHeldFromBeforeIsPressedByTheFirstPass) {
    const int button = make(kClassButton, 1, 100, 100, 200, 150);
    pointer(150, 120, true);
    script("wait 50\nup\n");
    ___GUI_Main();
    ASSERT_EQ(gui_calls.size(), 1u);
    EXPECT_EQ(gui_calls[0].handle, button);
    EXPECT_EQ(gui_calls[0].kind, kKindActivated);
    EXPECT_GE(gui_calls[0].time_us, 50000u) << "the press follows the button until its release";
}

// At x = 100 the hit test accepts the button, but the following step wants the pointer strictly
// inside and gives up. The pass therefore returns before the scripted move at 50 ms. The further
// passes up to 100 ms cover the slide away and the release, neither of which may call the
// function.
TEST_F(GuiLoop, APressOnAButtonsEdgeIsCancelledAtOnce) {
    make(kClassButton, 1, 100, 100, 200, 150);
    pointer(100, 120, true);  // the left edge: hit inclusively, followed strictly
    script("wait 50\nmove 300 300\nwait 20\nup\n");
    ___GUI_Main();
    EXPECT_LT(clock_now_us(), 50000u) << "the pass returned while the button was still held";
    EXPECT_EQ(pixel(102, 120), 15) << "the raised look is back";
    passes_until(100000);
    EXPECT_TRUE(gui_calls.empty());
}

// The button stays down from 0 to 100 ms while the pointer changes buttons at 50 ms. Leaving the
// first one ends its press without a call, and a later pass takes up the second because the mouse
// button is still held. The call can come only at the release, hence the bound of 100000 us.
TEST_F(GuiLoop, SlidingFromOneButtonToAnotherPressesOnlyTheSecond) {
    make(kClassButton, 1, 10, 10, 60, 40);
    const int b = make(kClassButton, 1, 70, 10, 120, 40);
    pointer(30, 25, true);
    script("wait 50\nmove 90 25\nwait 50\nup\n");
    passes_until(200000);
    ASSERT_EQ(gui_calls.size(), 1u);
    EXPECT_EQ(gui_calls[0].handle, b);
    EXPECT_GE(gui_calls[0].time_us, 100000u);
}

// Esc and Enter are both shortcuts here, so each key shows who got it. While the editor is active,
// 27 is typed into the text instead of pressing the exit button. The first 13 ends the editing and
// is used up by that; the second finds no active editor and presses ok.
TEST_F(GuiLoop, AnActiveEditorTakesEveryKeyUntilEnter) {
    const int editor = make(kClassLineEdit, 1, 10, 10, 200, 30);
    GUI_SetPara(editor, 0, 0, 20, 0);
    const int exit = make(kClassButton, 1, 300, 10, 350, 30);
    const int ok = make(kClassButton, 1, 300, 50, 350, 70);
    GUI_SetShortCutKey(exit, 27);
    GUI_SetShortCutKey(ok, 13);
    GUI_Show(1);
    GUI_ActEdit(editor);
    for (const int key : {27, 9, int('a'), 13, 13}) {
        bios_key_push(key);
        ___GUI_Main();
    }
    // The literal is split in two because a hex escape takes in every hex digit that follows:
    // written together, the letter a would become part of the escape.
    EXPECT_EQ(std::string(obj[editor].text), "\x1b" "a") << "Esc is typed, Tab ignored";
    EXPECT_EQ(ActEditor, 0);
    ASSERT_EQ(gui_calls.size(), 1u);
    EXPECT_EQ(gui_calls[0].handle, ok) << "the second Enter reaches the shortcut";
}

// GUILOOP and the passes run per call of the interval function.
class GuiLoopCount : public GuiTest, public ::testing::WithParamInterface<std::pair<const char*, uint64_t>> {};

namespace {
std::vector<uint64_t> interval_polls;
// Each pass polls the mouse once, so the poll count serves as a count of passes. The third call
// asks for the end, which lets GUI_Main return.
void count_interval() {
    interval_polls.push_back(mouse_poll_count());
    if (interval_polls.size() == 3) GUI_Terminat();
}
}  // namespace

// With GUILOOP=20 the calls are expected 20, 40 and 60 polls after the start. A null setting
// leaves the configuration untouched and so covers the default.
TEST_P(GuiLoopCount, TheIntervalFunctionRunsEveryGuiloopPasses) {
    const auto [setting, passes] = GetParam();
    if (setting != nullptr) set_config(setting);
    GUI_SetGUILoop();
    GUI_IntervalFunc(count_interval);
    const uint64_t start = mouse_poll_count();
    GUI_Main();
    EXPECT_EQ(interval_polls, (std::vector<uint64_t>{start + passes, start + 2 * passes, start + 3 * passes}));
}

// Zero, a negative number, a word and a missing setting all have to end up as one pass per call.
INSTANTIATE_TEST_SUITE_P(Settings, GuiLoopCount,
                         ::testing::Values(std::make_pair("GUILOOP=1", 1u), std::make_pair("GUILOOP=20", 20u),
                                           std::make_pair("GUILOOP=0", 1u), std::make_pair("GUILOOP=-4", 1u),
                                           std::make_pair("GUILOOP=many", 1u),
                                           std::make_pair(static_cast<const char*>(nullptr), 1u)));

// The key is handled in the first of five passes, but the one interval call is recorded at start +
// 5: the cycle runs to its end first. The button asks for the end here, since count_interval does
// so only at its third entry.
TEST_F(GuiLoop, TerminatingFinishesTheCycleAndCallsTheIntervalOnceMore) {
    set_config("GUILOOP=5");
    GUI_SetGUILoop();
    const int exit = make(kClassButton, 1, 0, 0, 10, 10, terminate_now);
    GUI_SetShortCutKey(exit, 27);
    GUI_IntervalFunc(count_interval);
    const uint64_t start = mouse_poll_count();
    bios_key_push(27);
    GUI_Main();
    EXPECT_EQ(gui_calls.size(), 1u);
    EXPECT_EQ(interval_polls, (std::vector<uint64_t>{start + 5}));
}

namespace {
// Kept at file level because close_modal is a plain function and has no other way to learn which
// dialog to close. A test sets it before the dialog can be used.
int ID_modal = 0;
// Detaches the dialog and then erases it, using the stored handle and not the one passed in, which
// is the button's.
int close_modal(int handle, int kind) {
    record_call(handle, kind);
    GUI_Attach(0, ID_modal);
    GUI_Erase(ID_modal);
    return handle;
}
std::vector<uint64_t> interval_times;
void time_interval() { interval_times.push_back(clock_now_us()); }
}  // namespace

// The main window's button lies under the held pointer from the start, but the dialog keeps it
// from being pressed. Esc at 0 ms is dropped too, though the main window has a shortcut for it. At
// 100 ms the key 120, which is 'x', closes the dialog; only then does the main window take up the
// held button, and the release at 150 ms calls its function and ends the loop.
TEST_F(GuiLoop, AModalDialogHoldsOffTheMainWindowAndTheIntervalFunction) {
    const int main_button = make(kClassButton, 1, 10, 10, 100, 60, terminate_now);
    const int exit = make(kClassButton, 1, 300, 300, 310, 310, terminate_now);
    GUI_SetShortCutKey(exit, 27);
    ID_modal = make(kClassDialog, 0, 200, 200, 400, 300, nullptr);
    const int close = make(kClassButton, ID_modal, 220, 240, 260, 260, close_modal);
    GUI_SetShortCutKey(close, 'x');
    GUI_Show(1);
    GUI_Attach(1, ID_modal);
    GUI_Show(ID_modal);
    GUI_IntervalFunc(time_interval);
    pointer(50, 30, true);  // held over the main window's button all along
    script("key 27\nwait 100\nkey 120\nwait 50\nup\n");
    GUI_Main();
    ASSERT_EQ(gui_calls.size(), 2u) << "Esc reached no one while the dialog was open";
    EXPECT_EQ(gui_calls[0].handle, close);
    EXPECT_EQ(gui_calls[1].handle, main_button);
    EXPECT_GE(gui_calls[1].time_us, 150000u);
    EXPECT_EQ(SuperClassID, 0);
    ASSERT_EQ(interval_times.size(), 1u);
    EXPECT_GE(interval_times[0], gui_calls[1].time_us) << "no interval call while the dialog was open";
}

namespace {
IntervalOutlook next_calls;
IntervalOutlook report_next_calls() { return next_calls; }
std::vector<PassPlan> plans_of_passes(const std::function<void()>& run) {
    console_record_pass_plans(true);
    run();
    console_record_pass_plans(false);
    return console_pass_plan_record();
}
}  // namespace

// GoogleTest finds this printer through the type of its argument, which is why it stands outside
// the unnamed namespace. A plan then reads as {8} or {2, until frame} in a failure message.
void PrintTo(const PassPlan& plan, std::ostream* os) {
    *os << "{" << plan.quiet_passes << (plan.until_frame ? ", until frame" : "") << (plan.wake_at_tick ? ", tick" : "")
        << "}";
}

// Each pass tells its mouse poll how many passes after it can change nothing:
// those up to the next interval call, and whole cycles more for every call
// the interval function says will change nothing. On the virtual clock every
// pass still spends its pacing.
struct OutlookCase {
    const char* what;
    // When false, a null outlook is set and `next` plays no part.
    bool outlook;
    IntervalOutlook next;
    std::vector<PassPlan> cycle;  // the plans of one cycle's three passes
};
class GuiLoopPlan : public GuiTest, public ::testing::WithParamInterface<OutlookCase> {};

// count_interval ends the loop at its third call, so with three passes per call exactly nine
// passes run, and the expected record is the case's cycle three times over. Promising quiet passes
// must not shorten the virtual time: all nine still spend their pacing.
TEST_P(GuiLoopPlan, EachPassTellsItsPollHowFarTheQuietPassesReach) {
    const OutlookCase& c = GetParam();
    set_config("GUILOOP=3");
    GUI_SetGUILoop();
    GUI_IntervalFunc(count_interval);
    next_calls = c.next;
    GUI_SetIntervalOutlook(c.outlook ? report_next_calls : nullptr);
    const uint64_t start = clock_now_us();
    const std::vector<PassPlan> plans = plans_of_passes(GUI_Main);
    std::vector<PassPlan> expected;
    for (int cycle = 0; cycle < 3; ++cycle) expected.insert(expected.end(), c.cycle.begin(), c.cycle.end());
    EXPECT_EQ(plans, expected);
    EXPECT_EQ(clock_now_us() - start, 9 * kPollPacingUs);
}

// With two quiet calls ahead, the first pass of a cycle has two passes left before the next call
// and two whole cycles of three beyond it: 2 + 2 * 3 = 8, then 7 and 6. Without an outlook only
// the rest of the cycle counts: 2, 1, 0.
INSTANTIATE_TEST_SUITE_P(
    Outlooks, GuiLoopPlan,
    ::testing::Values(OutlookCase{"two quiet calls to come", true, {2, false}, {{8}, {7}, {6}}},
                      OutlookCase{"every call draws a frame", true, {0, true}, {{2, true}, {1, true}, {0, true}}},
                      OutlookCase{"no outlook: only the passes before a call", false, {}, {{2}, {1}, {0}}}),
    [](const ::testing::TestParamInfo<OutlookCase>& info) {
        // GoogleTest does not accept spaces or punctuation in parameter names, so only letters and
        // digits are kept. The results must still differ from one another.
        std::string name;
        for (const char* p = info.param.what; *p; ++p) {
            if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        }
        return name;
    });

// While the drive's answers hold, a pass's poll may wait through the polls
// that find nothing new, up to the first poll to come at or after the
// moment the screen changes by itself: with passes of 10 ms, GUILOOP=3 and
// a poll every fifth call, the polls after two quiet calls come at 30, 180,
// 330, 480, 630 ms ... from the cycle's first pass.
TEST_F(GuiLoop, ASettledOutlookReachesToThePollThatShowsTheChange) {
    set_config("GUILOOP=3");
    GUI_SetGUILoop();
    GUI_IntervalFunc(count_interval);
    GUI_SetIntervalOutlook(report_next_calls);
    struct Case {
        uint64_t change_us;  // from now; UINT64_MAX: none
        int64_t settled_passes;
    } cases[] = {
        {UINT64_MAX, 2 + 52 * 3},  // all the calls the outlook counts
        {500'000, 2 + 17 * 3},     // the poll at 540 ms; the one at 390 ms comes before the change
        {390'000, 2 + 12 * 3},     // a poll at the very moment shows it
        {100'000, 2 + 7 * 3},
        {20'000, 0},               // the next poll already: no more than the quiet calls
        {0, 0},
    };
    for (const Case& c : cases) {
        const uint64_t now = clock_now_us();
        next_calls = {2, false, 52, 5, c.change_us == UINT64_MAX ? UINT64_MAX : now + c.change_us};
        const std::vector<PassPlan> plans = plans_of_passes(___GUI_Main);  // the first pass of a cycle
        ASSERT_EQ(plans.size(), 1u);
        EXPECT_EQ(plans[0].quiet_passes, 2 + 2 * 3) << c.change_us;
        EXPECT_EQ(plans[0].settled_quiet_passes, c.settled_passes) << c.change_us;
    }
}

namespace {
// Sleeps the process has taken: each is a wake-up of the host.
long voluntary_switches() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The name has to stand at the start of the line, since the line for nonvoluntary switches
        // contains the same words further in.
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    }
    return -1;
}
std::vector<uint64_t> call_times;
void poll_every_tenth_call() {
    call_times.push_back(clock_now_us());
    if (call_times.size() == 40) GUI_Terminat();
}
// Counts the calls left before the next tenth one: 9 before the first call, 0 when nine are done,
// 9 again after the tenth. The remainder is at most 9, so the unsigned subtraction cannot wrap.
IntervalOutlook quiet_until_tenth_call() { return {int32_t(9 - call_times.size() % 10), false}; }
}  // namespace

// On the real clock the passes before a poll share one host wait, and the
// calls still come at the pace of the passes: a poll every 100 ms.
TEST_F(GuiLoop, OnTheRealClockQuietPassesShareOneWaitAndKeepTheirPace) {
    clock_init(ClockMode::real);
    GUI_IntervalFunc(poll_every_tenth_call);
    GUI_SetIntervalOutlook(quiet_until_tenth_call);
    const long switches = voluntary_switches();
    GUI_Main();
    const long waits = voluntary_switches() - switches;
    ASSERT_EQ(call_times.size(), 40u);
    // Indexes 9, 19, 29 and 39 are the tenth calls. The first may not come before 10 pacings, the
    // second not before 20: sharing a wait must not make the passes run ahead.
    for (size_t poll = 9; poll < call_times.size(); poll += 10) {
        EXPECT_GE(call_times[poll], (poll + 1) * kPollPacingUs) << "poll " << poll / 10;
    }
    // One wait per pass would give about 40 switches and one per poll about 4, so 20 separates the
    // two with room for other sleeps.
    EXPECT_LE(waits, 20) << "40 passes, 4 polls";
}

namespace {
// Polls at every tenth call, of which only every fourth draws while the
// drive's answers hold.
IntervalOutlook settled_until_fortieth_call() {
    IntervalOutlook next{int32_t(9 - call_times.size() % 10), false};
    next.calls_per_poll = 10;
    next.settled_quiet_calls = int32_t(39 - call_times.size() % 40);
    return next;
}
void poll_every_tenth_call_to_the_eightieth() {
    call_times.push_back(clock_now_us());
    if (call_times.size() == 80) GUI_Terminat();
}
}  // namespace

// With the drive's answers holding (no disc in this machine's drive) the
// polls that find nothing new share one host wait with their passes, and
// every call still comes no earlier than its pass's time, so the poll count
// keeps its pace: a poll every 100 ms.
TEST_F(GuiLoop, OnTheRealClockSettledPollsShareOneWaitAndKeepTheirPace) {
    clock_init(ClockMode::real);
    GUI_IntervalFunc(poll_every_tenth_call_to_the_eightieth);
    GUI_SetIntervalOutlook(settled_until_fortieth_call);
    const long switches = voluntary_switches();
    GUI_Main();
    const long waits = voluntary_switches() - switches;
    ASSERT_EQ(call_times.size(), 80u);
    for (size_t poll = 39; poll < call_times.size(); poll += 40) {
        EXPECT_GE(call_times[poll], (poll + 1) * kPollPacingUs) << "drawing poll " << poll / 40;
    }
    EXPECT_LE(waits, 5) << "80 passes, 8 polls, 2 of them drawing: 2 waits, not one a poll";
}

// Without an interval function, and in a modal dialog, only input changes
// the screen; a blinking cursor wants each timer tick.
TEST_F(GuiLoop, PassesWithoutIntervalCallsAreQuietButForTheCursorsTicks) {
    const PassPlan quiet{kMostQuietPasses, false, false};
    const PassPlan blinking{kMostQuietPasses, false, true};
    EXPECT_EQ(plans_of_passes(___GUI_Main), std::vector<PassPlan>{quiet});
    const int editor = make(kClassLineEdit, 1, 10, 10, 200, 30);
    GUI_SetPara(editor, 0, 0, 20, 0);
    GUI_Show(1);
    GUI_ActEdit(editor);
    EXPECT_EQ(plans_of_passes(___GUI_Main), std::vector<PassPlan>{blinking});
    // Ends the editing, so that no cursor asks for ticks while the dialog's passes are recorded.
    GUI_ActEdit(0);
    ID_modal = make(kClassDialog, 0, 200, 200, 400, 300, nullptr);
    const int close = make(kClassButton, ID_modal, 220, 240, 260, 260, close_modal);
    GUI_SetShortCutKey(close, 'x');
    GUI_Attach(1, ID_modal);
    GUI_Show(ID_modal);
    // The key 'x' after 25 ms closes the dialog and lets SuperClassMain return. How many passes
    // run until then is left open, so each plan is checked by itself.
    script("wait 25\nkey 120\n");
    const std::vector<PassPlan> modal = plans_of_passes(SuperClassMain);
    ASSERT_FALSE(modal.empty());
    for (const PassPlan& plan : modal) EXPECT_EQ(plan, quiet);
}

namespace {
std::vector<std::string> close_events;
// Closes the dialogs from the top down. Detaching one changes SuperClassID, so the handle is
// copied first; the erase still needs it. The loop ends when no dialog is left, and GUI_Terminat
// then lets GUI_Main return.
void close_everything() {
    close_events.push_back("hook");
    while (SuperClassID != 0) {
        const int dialog = SuperClassID;
        GUI_Attach(0, dialog);
        GUI_Erase(dialog);
    }
    GUI_Terminat();
}
// Asks for the close from inside a button's function. The event is noted after the request
// returns, so the order "closed", "hook" proves that the request itself does not run the hook.
int window_closed(int handle, int) {
    GUI_CloseRequest();  // as the display does when the window is closed
    close_events.push_back("closed");
    return handle;
}
}  // namespace

TEST_F(GuiLoop, TheCloseHookRunsAtTheNextPassAlsoInsideStackedDialogs) {
    GUI_SetCloseFunc(close_everything);
    const int first = make(kClassDialog, 0, 100, 100, 400, 300, nullptr);
    const int second = make(kClassDialog, 0, 150, 150, 350, 250, nullptr);
    const int closer = make(kClassButton, second, 160, 200, 200, 220, window_closed);
    GUI_SetShortCutKey(closer, 'q');
    GUI_Show(1);
    const std::vector<uint8_t> before = whole_screen();
    GUI_Attach(1, first);
    GUI_Show(first);
    GUI_Attach(1, second);
    GUI_Show(second);
    bios_key_push('q');
    GUI_Main();
    EXPECT_EQ(close_events, (std::vector<std::string>{"closed", "hook"}));
    EXPECT_EQ(SuperClassID, 0);
    EXPECT_EQ(whole_screen(), before);
}

// After the key, SuperClassID is 0, and the unopened dialog under the pointer has mother 0 as
// well. A mouse step that still went on from SuperClassID could find it and press it. It was made
// with the recording function, so such a press would appear as a second call.
TEST_F(GuiLoop, AKeyThatClosesTheLastDialogEndsTheModalPassBeforeTheMouse) {
    const int dialog = make(kClassDialog, 0, 300, 300, 400, 400, nullptr);
    const int close = make(kClassButton, dialog, 310, 350, 350, 370, close_modal);
    GUI_SetShortCutKey(close, 'x');
    ID_modal = dialog;
    make(kClassDialog, 0, 0, 0, 200, 200);  // never opened: attached to nothing
    GUI_Attach(1, dialog);
    GUI_Show(dialog);
    pointer(100, 100, true);
    script("wait 30\nup\n");
    bios_key_push('x');
    SuperClassMain();
    ASSERT_EQ(gui_calls.size(), 1u) << "the closed dialog under the pointer took no press";
    EXPECT_EQ(gui_calls[0].handle, close);
}

TEST_F(GuiLoop, ThePointerIsTheArrowWithItsHotSpotInsideTheTip) {
    GUI_SetMouseDrag();
    MouseDisplayCursor();
    pointer(200, 100, false);
    const PointerImage image = grx_pointer_image();
    ASSERT_TRUE(image.visible);
    EXPECT_EQ(image.width, 12);
    EXPECT_EQ(image.height, 16);
    EXPECT_EQ(image.x, 199);
    EXPECT_EQ(image.y, 99);
    // The pixels lie row after row, so (5, 11) is element 11 * 12 + 5 = 137.
    auto at = [&](int x, int y) { return image.pixels[y * image.width + x]; };
    EXPECT_EQ(at(1, 1), 15) << "the hot spot";
    EXPECT_EQ(at(1, 0), 0);
    EXPECT_EQ(at(0, 0), -1);
    EXPECT_EQ(at(11, 10), 0);
    EXPECT_EQ(at(5, 11), 0);
    EXPECT_EQ(at(4, 12), 0);
}
