// The desktop's media controls end to end: the player headless on the real
// clock with a disc of three tone tracks and its library record, on a
// private session bus of the test's own, driven and read with playerctl,
// busctl and dbus-send, its signals heard with dbus-monitor.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "desktop/disc_uri.h"
#include "e2e/support_run.h"
#include "library/picture_files.h"
#include "private_pulse_server.h"
#include "scratch_dir.h"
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

// A property as busctl prints it: its type, then its value.
std::string property(const char* interface, const char* name) {
    return output_of(std::string("busctl --user get-property org.mpris.MediaPlayer2.velcora /org/mpris/MediaPlayer2 "
                                 "org.mpris.MediaPlayer2") +
                     interface + " " + name);
}

// A method of the player's as dbus-send calls it; its exit status.
int call(const std::string& method, const std::string& argument = "") {
    return std::system(("dbus-send --session --print-reply --type=method_call --dest=org.mpris.MediaPlayer2.velcora "
                        "/org/mpris/MediaPlayer2 org.mpris.MediaPlayer2." +
                        method + (argument.empty() ? "" : " " + argument) + " >/dev/null 2>&1")
                           .c_str());
}

// The player's signals on the bus, heard by dbus-monitor from now until the
// monitor is destroyed.
class BusMonitor {
public:
    BusMonitor(const std::string& address, const std::string& file) : file_(file) {
        const std::string command = "dbus-monitor --address '" + address +
                                    "' \"type='signal',path='/org/mpris/MediaPlayer2'\" > '" + file +
                                    "' 2>&1 & echo $!";
        pid_ = std::atoi(output_of(command).c_str());
        std::this_thread::sleep_for(300ms);  // its match rules are in place
    }
    ~BusMonitor() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    // The values of the Seeked signals heard so far, in microseconds.
    std::vector<long long> seeked() const {
        std::vector<long long> values;
        const std::string text = read_host_file(file_);
        for (size_t at = text.find("member=Seeked"); at != std::string::npos; at = text.find("member=Seeked", at + 1)) {
            const size_t value = text.find("int64 ", at);
            if (value != std::string::npos) values.push_back(std::atoll(text.c_str() + value + 6));
        }
        return values;
    }
    // The Seeked signals once `count` of them were heard, or what was heard
    // in 5 s: a loaded machine may deliver a signal after the test looks.
    std::vector<long long> seeked_when(size_t count) const {
        std::vector<long long> values = seeked();
        for (auto until = std::chrono::steady_clock::now() + 5s;
             values.size() < count && std::chrono::steady_clock::now() < until; values = seeked()) {
            std::this_thread::sleep_for(20ms);
        }
        return values;
    }
    // How many PropertiesChanged signals named `property`.
    int changes_of(const std::string& property) const {
        const std::string text = read_host_file(file_);
        int count = 0;
        for (size_t at = text.find("string \"" + property + "\""); at != std::string::npos;
             at = text.find("string \"" + property + "\"", at + 1)) {
            ++count;
        }
        return count;
    }

private:
    std::string file_;
    int pid_ = 0;
};

// The track numbers of a disc's record: three 20 s tracks.
std::string record_of(const std::string& album, const std::string& picture) {
    std::string record = "##\r\n" + album + "\r\nThe Artist\r\n\r\n\r\n3\r\n" + picture + "\r\n\r\n";
    for (int t = 1; t <= 3; ++t) record += "00'20\r\nSong " + std::to_string(t) + "\r\n";
    return record;
}

uint8_t diagonal(int column, int row) { return uint8_t((column + row) % 240); }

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

    // The player on the real clock until it is told to quit over the bus,
    // with its card (SB=YES) when `card`, and the jacket picture JACKET in
    // its library. `env` and `script` add to its run.
    std::future<RunResult> start_player(bool card = false, std::map<std::string, std::string> env = {},
                                        const std::string& script = "") {
        const std::string disc = make_test_disc(folder_.path().string(), "disc",
                                                {{kTrackSectors, false, 440}, {kTrackSectors, false, 660},
                                                 {kTrackSectors, false, 880}});
        env.insert({{"VELCORA_CD", disc}, {"VELCORA_CLOCK", "real"}, {"DBUS_SESSION_BUS_ADDRESS", address_},
                    {"XDG_CACHE_HOME", (folder_.path() / "cache").string()}});
        const RunSpec job{
            .program = "velcora",
            .env = env,
            .files = {{"Velcora.ini", std::string("GUILOOP=1\r\nCDINFO=10\r\n") + (card ? "SB=YES\r\n" : "")},
                      {"tond.cdl", record_of(kAlbumSjis, "JACKET")},
                      {"bmp/JACKET.bmp", bmp_bytes(240, 240, ramp_colors(), diagonal)}},
            .script = script,
            .timeout_s = 40};
        return std::async(std::launch::async, [this, job] { return run_program(folder_, job); });
    }
    // Quit over the bus ends the player at once, with status 0 and nothing said.
    void expect_quit_ends(std::future<RunResult>& player) {
        quit();
        ASSERT_EQ(player.wait_for(10s), std::future_status::ready) << "Quit closes the player";
        const RunResult result = player.get();
        EXPECT_EQ(result.exit_status, 0) << result.describe();
        EXPECT_EQ(result.err, "");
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
    EXPECT_NEAR(position(), 12.0, 0.6) << "a position in the track, as a click on the position bar";

    playerctl("stop");
    EXPECT_EQ(eventually("status", "Stopped"), "Stopped");

    expect_quit_ends(player);
}

// What a media widget reads and sets beyond the buttons: the player's
// abilities, the jacket picture, the repeat mode and the volume both ways,
// and a Seeked signal after every jump of the head and no other time.
TEST_F(MediaControls, EveryPropertyAMediaWidgetReadsAndSets) {
    std::future<RunResult> player = start_player(true);
    ASSERT_EQ(eventually("status", "Playing"), "Playing");
    std::string types = "as " + std::to_string(std::size(kDiscMimeTypes));
    for (const char* type : kDiscMimeTypes) types += std::string(" \"") + type + "\"";
    const struct {
        const char* interface;
        const char* name;
        std::string want;
    } properties[] = {
        {"", "CanRaise", "b true"},
        {"", "CanQuit", "b true"},
        {"", "SupportedUriSchemes", "as 2 \"file\" \"cdda\""},
        {"", "SupportedMimeTypes", types},
        {".Player", "Rate", "d 1"},
        {".Player", "MinimumRate", "d 1"},
        {".Player", "LoopStatus", "s \"None\""},
    };
    for (const auto& p : properties) EXPECT_EQ(property(p.interface, p.name), p.want) << p.name;
    EXPECT_EQ(call("Raise"), 0);
    BusMonitor monitor(address_, (folder_.path() / "signals.txt").string());

    // The jacket picture, as a PNG in the user's cache folder.
    const std::string art = playerctl("metadata mpris:artUrl");
    const std::string cache = "file://" + (folder_.path() / "cache/velcora/").string();
    ASSERT_EQ(art.substr(0, cache.size()), cache) << art;
    IndexedImage picture;
    std::string error;
    ASSERT_TRUE(read_indexed_png(art.substr(7), &picture, &error)) << error;
    ASSERT_EQ(picture.width, 240);
    ASSERT_EQ(picture.height, 240);
    const std::vector<Rgb8> colors = ramp_colors();
    for (int y = 0; y < 240; y += 7) {
        for (int x = 0; x < 240; x += 5) ASSERT_EQ(picture.at(x, y), diagonal(x, 239 - y)) << x << "," << y;
    }
    EXPECT_EQ(picture.palette[17], (std::array<uint8_t, 3>{colors[17].red, colors[17].green, colors[17].blue}));

    // The repeat mode, set and read; a mode the interface does not name is refused.
    for (const char* mode : {"Track", "Playlist", "None"}) {
        playerctl(std::string("loop ") + mode);
        EXPECT_EQ(eventually("loop", mode), mode);
    }
    EXPECT_NE(std::system(("busctl --user set-property org.mpris.MediaPlayer2.velcora /org/mpris/MediaPlayer2 "
                           "org.mpris.MediaPlayer2.Player LoopStatus s Shuffle 2>/dev/null")),
              0);
    EXPECT_EQ(playerctl("loop"), "None");

    // The volume in the slider's 32 steps: set, it reads back the step the slider took.
    for (const auto& [set, step] : {std::pair{"0.5", "0.516129"}, {"0", "0.000000"}, {"1.7", "1.000000"}}) {
        playerctl(std::string("volume ") + set);
        EXPECT_EQ(eventually("volume", step), step) << set;
    }

    EXPECT_EQ(monitor.changes_of("LoopStatus"), 3);
    EXPECT_EQ(monitor.changes_of("Volume"), 3);

    // Seeked: none while the play runs on, one after each seek and skip, none for a seek of 0.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(monitor.seeked().size(), 0u) << "the play's own run";
    // A place well away from the play's, so the move is a jump on any machine.
    const int first_target = position() < 10 ? 15 : 2;
    playerctl("position " + std::to_string(first_target));
    std::this_thread::sleep_for(1500ms);
    playerctl("next");
    EXPECT_EQ(eventually("metadata xesam:trackNumber", "2"), "2");
    std::this_thread::sleep_for(1500ms);
    playerctl("position 0+");
    std::this_thread::sleep_for(1500ms);
    const std::vector<long long> seeked = monitor.seeked_when(2);
    ASSERT_EQ(seeked.size(), 2u) << read_host_file(folder_.path() / "signals.txt");
    EXPECT_NEAR(double(seeked[0]), first_target * 1e6, 1e6);
    EXPECT_LT(seeked[1], 1e6) << "the next track's start";

    // Seeks while paused stay paused, at the new place.
    playerctl("pause");
    EXPECT_EQ(eventually("status", "Paused"), "Paused");
    // A place well away from the pause's, so the move is a jump on any machine.
    const int target = position() < 10 ? 15 : 3;
    playerctl("position " + std::to_string(target));
    std::this_thread::sleep_for(1500ms);
    playerctl("position 2+");
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(playerctl("status"), "Paused");
    EXPECT_NEAR(position(), target + 2.0, 0.05);
    EXPECT_EQ(monitor.seeked_when(4).size(), 4u);

    expect_quit_ends(player);
}

// The volume both ways: set over the bus it turns the sound down as the
// slider does; the slider moved in the window is the volume read, and
// signalled. The sound server's own volume of the stream is the desktop's.
TEST_F(MediaControls, TheVolumeBothWaysOnAPrivateSoundServer) {
    if (std::system("command -v pulseaudio >/dev/null && command -v parecord >/dev/null") != 0) {
        GTEST_SKIP() << "no PulseAudio server program here";
    }
    const std::filesystem::path server_folder = folder_.path().parent_path() / "pulse";
    std::filesystem::create_directories(server_folder);
    PrivateServer server(server_folder.string());
    if (!server.ready()) GTEST_SKIP() << "the private PulseAudio server did not start";
    // After 12 s, when the volume set over the bus has been heard, the
    // slider's down arrow is clicked, once.
    std::future<RunResult> player = start_player(true, {{"VELCORA_AUDIO", "pulse"}},
                                                 "wait 12000\nclick 621 196\nshot clicked.png\n");
    ASSERT_EQ(eventually("status", "Playing"), "Playing");
    playerctl("volume 1");
    EXPECT_EQ(eventually("volume", "1.000000"), "1.000000");
    std::this_thread::sleep_for(300ms);
    const int full = peak(server.listen(400ms), 0);
    ASSERT_GT(full, 1000) << "the tone is heard";
    playerctl("volume 0.5");
    EXPECT_EQ(eventually("volume", "0.516129"), "0.516129");
    std::this_thread::sleep_for(300ms);
    const int half = peak(server.listen(400ms), 0);
    EXPECT_LT(half, full * 3 / 4) << "turned down";
    EXPECT_GT(half, 0);

    BusMonitor monitor(address_, (folder_.path() / "signals.txt").string());
    ASSERT_FALSE(folder_.exists("clicked.png")) << "the machine was too slow for the test's plan";
    while (!folder_.exists("clicked.png") && player.wait_for(20ms) != std::future_status::ready) {
    }
    EXPECT_EQ(eventually("volume", "0.483871"), "0.483871") << "one step down";
    std::this_thread::sleep_for(300ms);
    EXPECT_GE(monitor.changes_of("Volume"), 1) << "the slider's move is signalled";
    expect_quit_ends(player);
}

// A disc handed to the running player goes into its tray as a drop does,
// over the bus (OpenUri) or from a second start; a second start without a
// disc raises the window. The texts a disc does not know are not published.
TEST_F(MediaControls, DiscsAreHandedToTheRunningPlayer) {
    std::future<RunResult> player = start_player();
    ASSERT_EQ(eventually("status", "Playing"), "Playing");
    std::filesystem::create_directories(folder_.path() / "other discs");
    const std::string other = make_test_disc((folder_.path() / "other discs").string(), "five",
                                             std::vector<TestTrack>(5, TestTrack{750, false, 440}));

    // A second start with a disc, from the start folder: handed over, and it ends.
    const RunResult second = run_program(
        folder_, {.program = "velcora", .args = {"other discs/five.cue"},
                  .env = {{"DBUS_SESSION_BUS_ADDRESS", address_}, {"VELCORA_CLOCK", "real"}}, .timeout_s = 20});
    EXPECT_EQ(second.exit_status, 0) << second.describe();
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(eventually("metadata mpris:length", "10000000"), "10000000") << "the handed disc plays";
    EXPECT_EQ(playerctl("metadata --format '{{xesam:trackNumber}}|{{title}}|{{album}}|{{artist}}'"), "1|||")
        << "a disc without a record publishes no default texts";
    EXPECT_EQ(read_host_file(folder_.path() / "velcora.last"), other + "\n");

    // OpenUri: the URI of the first disc brings it back; a missing file is refused.
    const std::string first = (folder_.path() / "disc.cue").string();
    EXPECT_EQ(call("Player.OpenUri", "string:" + file_uri_of(first)), 0);
    EXPECT_EQ(eventually("metadata mpris:length", "20000000"), "20000000");
    EXPECT_EQ(playerctl("metadata title"), "Song 1");
    EXPECT_NE(call("Player.OpenUri", "string:" + file_uri_of(first + ".gone")), 0);
    EXPECT_NE(call("Player.OpenUri", "string:http://example.org/a.cue"), 0);

    // A second start without a disc raises the running window, and ends.
    const RunResult raise = run_program(
        folder_, {.program = "velcora", .env = {{"DBUS_SESSION_BUS_ADDRESS", address_}}, .timeout_s = 20});
    EXPECT_EQ(raise.exit_status, 0) << raise.describe();
    EXPECT_EQ(raise.err, "");
    EXPECT_EQ(playerctl("metadata mpris:length"), "20000000") << "the disc plays on";
    expect_quit_ends(player);
}

// Quit while the edit dialog is open cancels the dialog, as the window's
// close box does, and the player ends.
TEST_F(MediaControls, QuitWhileTheEditDialogIsOpenCancelsItAndEnds) {
    std::future<RunResult> player = start_player(
        false, {}, "wait 5000\nkey 9\nwait 300\nclick 200 281\nwait 300\ntype Not kept\nshot editing.png\nwait 30000\n");
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!folder_.exists("editing.png") && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(folder_.exists("editing.png"));
    expect_quit_ends(player);
    EXPECT_EQ(read_host_file(folder_.path() / "tond.cdl").find("Not kept"), std::string::npos)
        << "the dialog's text was not saved";
}
