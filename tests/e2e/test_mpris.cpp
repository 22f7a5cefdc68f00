// The desktop's media controls end to end: the player headless on the real
// clock with a disc of three tone tracks and its library record, on a
// private session bus of the test's own, driven and read with playerctl.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "e2e/support_run.h"
#include "test_discs.h"

namespace {

using namespace std::chrono_literals;

// "アルバム", the disc's title in the record, as Shift-JIS.
const char kAlbumSjis[] = "\x83\x41\x83\x8b\x83\x6f\x83\x80";
const char kAlbumUtf8[] = "アルバム";
// A CD second is 75 sectors, so each track has 1500 sectors, or 20 seconds. The record's 00'20
// times and the expected length of 20000000 microseconds depend on this value.
constexpr int kTrackSectors = 20 * 75;

// Runs a shell command and returns its standard output without trailing newlines. Error text is
// thrown away and the exit status ignored, so a command that fails without printing gives an empty
// string.
std::string output_of(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

bool installed(const char* program) { return output_of(std::string("command -v ") + program) != ""; }

std::string playerctl(const std::string& args) { return output_of("playerctl -p velcora " + args); }

// The answer of `args` once it is `want`, or the last answer after 5 s.
std::string eventually(const std::string& args, const std::string& want) {
    std::string got;
    // The deadline is checked only between calls, so a slow playerctl can stretch the wait past 5
    // s. The last answer is kept so that the caller's failure message can show it.
    for (auto until = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < until;) {
        if ((got = playerctl(args)) == want) break;
        std::this_thread::sleep_for(20ms);
    }
    return got;
}

double position() { return std::atof(playerctl("position").c_str()); }

// SetUp starts a bus and stores its address, which start_player hands on to the player, so the
// player can only be started afterwards.
class MediaControls : public testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves the test body out but still runs TearDown, where bus_pid_ is then 0.
        if (!installed("dbus-daemon") || !installed("playerctl") || !installed("dbus-send")) {
            GTEST_SKIP() << "needs dbus-daemon, dbus-send and playerctl";
        }
        const std::string started = output_of("dbus-daemon --session --print-address=1 --print-pid=1 --fork");
        // The daemon prints its address on the first line and its process id on the second.
        // output_of has cut the final newline, so the one found here separates the two.
        const size_t newline = started.find('\n');
        ASSERT_NE(newline, std::string::npos) << "dbus-daemon did not start: " << started;
        address_ = started.substr(0, newline);
        bus_pid_ = std::atoi(started.c_str() + newline + 1);
        // playerctl and dbus-send inherit this variable from the test process; the player gets the
        // same address through its RunSpec.
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    void TearDown() override {
        // A pid of 0 would signal the test's own process group, so nothing is sent when no daemon
        // was started.
        if (bus_pid_ > 0) kill(bus_pid_, SIGTERM);
    }

    // The player on the real clock until it is told to quit over the bus.
    std::future<RunResult> start_player() {
        const std::string disc = make_test_disc(folder_.path().string(), "disc",
                                                {{kTrackSectors, false, 440}, {kTrackSectors, false, 660},
                                                 {kTrackSectors, false, 880}});
        std::string record = std::string("##\r\n") + kAlbumSjis + "\r\nThe Artist\r\n\r\n\r\n3\r\n\r\n\r\n";
        for (int t = 1; t <= 3; ++t) record += "00'20\r\nSong " + std::to_string(t) + "\r\n";
        const RunSpec job{.program = "velcora",
                          .env = {{"VELCORA_CD", disc}, {"VELCORA_CLOCK", "real"},
                                  {"DBUS_SESSION_BUS_ADDRESS", address_}},
                          .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}, {"tond.cdl", record}},
                          .timeout_s = 40};
        // run_program returns only when the run is over, so it gets a thread of its own while the
        // test talks to the player. The job is a local and is copied; the fixture is captured by
        // pointer and must outlive the run. The future's destructor waits for the thread, so a
        // test that stops early still holds until the run ends.
        return std::async(std::launch::async, [this, job] { return run_program(folder_, job); });
    }
    void quit() {
        output_of("dbus-send --session --type=method_call --dest=org.mpris.MediaPlayer2.velcora "
                  "/org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit");
    }

    TestFolder folder_;
    std::string address_;
    int bus_pid_ = 0;
};

}  // namespace

TEST_F(MediaControls, StatusMetadataAndThePanelsButtonsOverTheBus) {
    std::future<RunResult> player = start_player();
    ASSERT_EQ(eventually("status", "Playing"), "Playing") << "the disc plays from its arrival";
    EXPECT_EQ(playerctl("metadata --format '{{xesam:trackNumber}}|{{title}}|{{album}}|{{artist}}|{{mpris:length}}'"),
              std::string("1|Song 1|") + kAlbumUtf8 + "|The Artist|20000000");
    EXPECT_EQ(output_of("playerctl -l"), "velcora");

    playerctl("next");
    EXPECT_EQ(eventually("metadata xesam:trackNumber", "2"), "2");
    EXPECT_EQ(playerctl("metadata title"), "Song 2");

    playerctl("pause");
    EXPECT_EQ(eventually("status", "Paused"), "Paused");
    const double paused_at = position();
    std::this_thread::sleep_for(500ms);
    EXPECT_DOUBLE_EQ(position(), paused_at) << "a pause holds the position";

    playerctl("play");
    EXPECT_EQ(eventually("status", "Playing"), "Playing");
    std::this_thread::sleep_for(1200ms);
    EXPECT_GT(position(), paused_at + 0.5) << "play resumed from the pause";
    EXPECT_EQ(playerctl("metadata xesam:trackNumber"), "2");

    playerctl("position 12");
    std::this_thread::sleep_for(300ms);
    // The sleep adds about 0.3 s of play to the 12 s; the tolerance leaves about as much again for
    // delays.
    EXPECT_NEAR(position(), 12.0, 0.6) << "a position in the track, as a click on the position bar";

    playerctl("stop");
    EXPECT_EQ(eventually("status", "Stopped"), "Stopped");

    quit();
    ASSERT_EQ(player.wait_for(10s), std::future_status::ready) << "Quit closes the player";
    const RunResult result = player.get();
    EXPECT_EQ(result.exit_status, 0) << result.describe();
    EXPECT_EQ(result.err, "");
}
