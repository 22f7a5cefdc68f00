/*
 * Feeds short script texts to the loader, pumps them and checks what reaches the program's side:
 * keys, mouse events, tray callbacks, a PNG or the exit status. The machine is booted before a
 * script is loaded; the load fixes the moment its waits count from, and script_pump then runs what
 * is due. The tests move time on with clock_sleep_us, so moments can be compared to the
 * microsecond. Cases that end the process run in a child through EXPECT_EXIT.
 */
#include "host/script.h"
#include "host/script_testing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

namespace {

struct ParseCase {
    const char* text;
    int bad_line;       // 0: the script is good
    const char* wrong;  // part of the message for a bad one
};

TEST(ScriptParse, GoodAndBadLines) {
    const ParseCase cases[] = {
        {"", 0, ""},
        {"# only a comment\n\n   \t\n", 0, ""},
        {"wait 0\nwait 86400000\n", 0, ""},
        {"  key 13 27 331 0 511   # Enter, Esc, left\n", 0, ""},
        {"type Velcora ＣＤ 漢字 ﾃｽﾄ\n", 0, ""},
        {"type ?\n", 0, ""},
        {"move 0 0\r\nmove 639 479\r\nclick 320 240\r\ndown\r\nup\r\n", 0, ""},
        {"shot out.png\nshot shots/Two Words.PNG\n", 0, ""},
        {"eject\nclose\ninsert discs/My Disc.cue\n", 0, ""},
        {"\xEF\xBB\xBFwait 5\n", 0, ""},
        {"wait 10\njump 3\n", 2, "unknown command: jump 3"},
        {"Wait 10\n", 1, "unknown command"},
        {"wait\n", 1, "wait needs"},
        {"wait -1\n", 1, "wait needs"},
        {"wait 1.5\n", 1, "wait needs"},
        {"wait 10 20\n", 1, "wait needs"},
        {"wait 86400001\n", 1, "wait needs"},
        {"wait 99999999999999999999999\n", 1, "wait needs"},
        {"key\n", 1, "key needs"},
        {"key 13 512\n", 1, "0 to 511: key 13 512"},
        {"key 13x\n", 1, "0 to 511"},
        {"type\n", 1, "type needs a text"},
        {"type \xF0\x9F\x98\x80\n", 1, "without a Shift-JIS code"},
        {"type \xFF\xFE\n", 1, "without a Shift-JIS code"},
        {"move 640 0\n", 1, "move needs"},
        {"move 0 480\n", 1, "move needs"},
        {"move 1\n", 1, "move needs"},
        {"click 1 2 3\n", 1, "click needs"},
        {"down now\n", 1, "no arguments: down now"},
        {"eject 1\n", 1, "no arguments"},
        {"shot\n", 1, "ending in .png"},
        {"shot picture.bmp\n", 1, "ending in .png"},
        {"shot .png\n", 1, "ending in .png"},
        {"insert   \n", 1, "insert needs"},
        {"wait 10\n\n# comment\nkey 999  # too big\n", 4, "0 to 511: key 999  # too big"},
    };
    machine_boot_for_tests();
    for (const ParseCase& c : cases) {
        std::string error;
        EXPECT_EQ(script_load(c.text, &error), c.bad_line) << c.text;
        EXPECT_NE(error.find(c.wrong), std::string::npos) << c.text << " gave: " << error;
        // An empty or comment-only script still counts as active, and a bad one leaves none active
        // even right after a row that loaded well.
        EXPECT_EQ(script_active(), c.bad_line == 0) << c.text;
    }
}

// Asking kbhit before each getkey empties the queue without waiting for a key; an empty queue
// gives an empty vector.
std::vector<int> keys_waiting() {
    std::vector<int> keys;
    while (kbhit()) keys.push_back(getkey());
    return keys;
}

TEST(ScriptRun, KeysAndTypedTextArriveInOrderAsShiftJis) {
    machine_boot_for_tests();
    ASSERT_EQ(script_load("key 13 331\ntype  aｱ漢\nkey 27\n", nullptr), 0);
    EXPECT_TRUE(script_pump());
    // The text keeps its second blank; ｱ is one byte, 漢 lead byte then trail byte.
    std::vector<int> expected = {13, 331, ' ', 'a', 0xB1, 0x8A, 0xBF, 27};
    EXPECT_EQ(keys_waiting(), expected);
    EXPECT_FALSE(script_pump());
}

struct TrayEvent {
    std::string what;
    uint64_t at_us;
};
// Global because the tray actions are plain functions with no context argument. Nothing empties
// it, so the count of four below relies on a single test installing the recorders.
std::vector<TrayEvent> tray_events;
void record_eject() { tray_events.push_back({"eject", clock_now_us()}); }
void record_close() { tray_events.push_back({"close", clock_now_us()}); }
void record_insert(const char* path) { tray_events.push_back({std::string("insert ") + path, clock_now_us()}); }

// A polling loop as the machine's pacing runs it: it sleeps until the next
// command is due, at most one pass.
void run_paced_until(uint64_t end_us) {
    while (clock_now_us() < end_us) {
        uint64_t due = script_next_due_us();
        uint64_t now = clock_now_us();
        // A due time not ahead of now gives 0, raised to 1 below so the clock still moves and the
        // loop ends. With a command 50000 away, five sleeps of 10000 land on it exactly;
        // UINT64_MAX is cut to one pass.
        uint64_t step = due > now ? std::min<uint64_t>(due - now, 10000) : 0;
        clock_sleep_us(std::max<uint64_t>(step, 1));
        script_pump();
    }
}

TEST(ScriptRun, WaitsMakeTheNextCommandDueOnTheClock) {
    machine_boot_for_tests();
    clock_sleep_us(5000);  // the script's time starts when it is loaded
    script_set_tray_actions({record_eject, record_close, record_insert});
    // The wait of 0 leaves insert due at the same moment as close. Blanks around the path are
    // dropped and the one inside it stays, unlike type, which keeps a second blank.
    ASSERT_EQ(script_load("eject\nwait 100\nclose\nwait 0\ninsert  disc one.cue \nwait 50\neject\n", nullptr), 0);
    const uint64_t start = clock_now_us();
    EXPECT_TRUE(script_pump());
    EXPECT_EQ(script_next_due_us(), start + 100000);
    clock_sleep_us(99999);
    EXPECT_FALSE(script_pump());
    run_paced_until(start + 1000000);
    EXPECT_EQ(script_next_due_us(), UINT64_MAX);
    ASSERT_EQ(tray_events.size(), 4u);
    const TrayEvent expected[] = {{"eject", start},
                                  {"close", start + 100000},
                                  // Named from the folder the program was started in.
                                  {"insert " + (std::filesystem::current_path() / "disc one.cue").string(),
                                   start + 100000},
                                  {"eject", start + 150000}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tray_events[i].what, expected[i].what);
        EXPECT_EQ(tray_events[i].at_us, expected[i].at_us) << expected[i].what;
    }
}

TEST(ScriptRun, TrayCommandsWithoutADriveAreReportedAndSkipped) {
    machine_boot_for_tests();
    ASSERT_EQ(script_load("key 1\n\neject\ninsert a.cue\nkey 2\n", nullptr), 0);
    testing::internal::CaptureStderr();
    script_pump();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "script: line 3: no CD drive\nscript: line 4: no CD drive\n");
    EXPECT_EQ(keys_waiting(), (std::vector<int>{1, 2}));
}

MouseEvent poll_mouse() {
    MouseEvent event{};
    MouseGetEvent(M_EVENT | M_POLL, &event);
    return event;
}

TEST(ScriptRun, ClickHoldsTheButtonForTwoPollsThenGoesOn) {
    machine_boot_for_tests();
    GrSetMode(GR_width_height_graphics, 640, 480);
    MouseInit();
    // Pumps and polls must alternate: the first pump presses, two polls see the button down, and
    // the third pump releases it and goes on to key 5 in the same call.
    ASSERT_EQ(script_load("click 100 200\nkey 5\n", nullptr), 0);
    script_pump();
    MouseEvent first = poll_mouse();
    EXPECT_EQ(first.x, 100);
    EXPECT_EQ(first.y, 200);
    EXPECT_TRUE(first.buttons & M_LEFT);
    EXPECT_TRUE(first.flags & M_LEFT_DOWN);
    script_pump();
    EXPECT_TRUE(keys_waiting().empty()) << "the line after a click waits for its release";
    EXPECT_TRUE(poll_mouse().buttons & M_LEFT);
    script_pump();
    MouseEvent released = poll_mouse();
    EXPECT_FALSE(released.buttons & M_LEFT);
    EXPECT_TRUE(released.flags & M_LEFT_UP);
    EXPECT_EQ(keys_waiting(), std::vector<int>{5});
}

TEST(ScriptRun, ShotWritesAPngInTheCurrentFolder) {
    machine_boot_for_tests();
    GrSetMode(GR_width_height_graphics, 640, 480);
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("script-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "shots");
    // The shot's path is relative, so the process moves into a folder of its own, named by process
    // id to keep parallel runs apart.
    std::filesystem::current_path(folder);
    ASSERT_EQ(script_load("shot shots/screen one.png\n", nullptr), 0);
    EXPECT_TRUE(script_pump());
    std::ifstream png(folder / "shots" / "screen one.png", std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n");
    std::filesystem::remove_all(folder);
}

// The guard must fire between the two times. A trailing wait counts as part of the script: 70 s of
// wait plus 60 s gives 130, hence 129.99 and 130.01.
struct GuardCase {
    const char* text;
    double alive_at_s;  // still running here
    double ended_by_s;  // and ended here at the latest
    const char* message;
};

// Pumps as a program's polling loop does, on the virtual clock.
void pump_until(double seconds) {
    while (clock_now_us() < uint64_t(seconds * 1e6)) {
        clock_sleep_us(10000);
        script_pump();
    }
}

TEST(ScriptGuard, AHeadlessRunEndsSixtySecondsAfterTheScript) {
    // In the click row nothing polls the mouse, so the release doesn't come and the guard names
    // the held line instead.
    const GuardCase cases[] = {
        {"key 1\n", 59.99, 60.01, "script: ended 60 s ago and the program still runs"},
        {"key 1\nwait 70000\nkey 2\n", 129.99, 130.01, "script: ended 60 s ago"},
        {"key 1\nwait 70000\n", 129.99, 130.01, "script: ended 60 s ago"},
        {"move 1 1\nclick 5 5\n", 59.99, 60.01, "script: line 2: click held 60 s"},
    };
    for (const GuardCase& c : cases) {
        // The child prints alive after the first stretch, so ending too early fails the match, and
        // reaching exit 0 after the second fails the expected status 3. Steps of 10 ms put the two
        // checks one step either side of the limit.
        EXPECT_EXIT(
            {
                machine_boot_for_tests();
                script_load(c.text, nullptr);
                pump_until(c.alive_at_s);
                std::fprintf(stderr, "alive\n");
                pump_until(c.ended_by_s);
                std::exit(0);
            },
            testing::ExitedWithCode(3), std::string("alive\n") + c.message)
            << c.text;
    }
}

TEST(ScriptInit, BadScriptFilesEndTheRunWithStatusTwo) {
    std::filesystem::path file = std::filesystem::temp_directory_path() / ("bad-" + std::to_string(getpid()) + ".script");
    // The unnamed stream closes at the end of the statement, so the text is written out before the
    // child opens the file.
    std::ofstream(file) << "wait 10\n# fine so far\nfly 1 2\n";
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {file.string(), "script: line 3: unknown command: fly 1 2"},
        {"/nonexistent/session.script", "script: cannot read VELCORA_SCRIPT=/nonexistent/session.script"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                machine_boot_for_tests();
                setenv("VELCORA_SCRIPT", c.path.c_str(), 1);
                script_init();
            },
            testing::ExitedWithCode(2), c.message);
    }
    std::filesystem::remove(file);
}

TEST(ScriptInit, NoScriptWhenUnset) {
    machine_boot_for_tests();
    unsetenv("VELCORA_SCRIPT");
    script_init();
    EXPECT_FALSE(script_active());
    EXPECT_FALSE(script_pump());
    // The same value as after a script's last command, so a loop that sleeps until the next due
    // time is not cut short.
    EXPECT_EQ(script_next_due_us(), UINT64_MAX);
}

}  // namespace
