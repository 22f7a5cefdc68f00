// The player's command line as a user types it, and the disc it starts
// with: the one named (a path from the start folder, a file:// URI) in
// place of VELCORA_CD, else the one loaded last, else an empty tray.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/disc_uri.h"
#include "e2e/support_run.h"
#include "test_discs.h"

namespace fs = std::filesystem;

namespace {

constexpr char kShot[] = "wait 3000\nshot screen.png\nkey 27\n";

struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_starts;  // what stdout begins with
    std::string err;         // stderr, exactly
};

class CommandLine : public testing::Test {
protected:
    // The player started on `args` with VELCORA_CD as given ("" for none
    // set); the screen it shows after 3 s of its clock.
    IndexedImage screen_of(const std::vector<std::string>& args, const std::string& drive_setting) {
        const RunResult result = run_program(folder_, {.program = "velcora", .args = args,
                                                       .env = {{"VELCORA_CD", drive_setting}},
                                                       .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}},
                                                       .script = kShot});
        EXPECT_EQ(result.exit_status, 0) << result.describe();
        IndexedImage image;
        std::string error;
        EXPECT_TRUE(read_indexed_png(folder_.path() / "screen.png", &image, &error)) << error << result.describe();
        fs::remove(folder_.path() / "screen.png");
        return image;
    }
    // Two discs the screen tells apart (the disc display shows the number
    // of tracks), in a folder below the start folder.
    void SetUp() override {
        fs::create_directories(folder_.path() / "discs");
        two_ = make_silent_disc((folder_.path() / "discs").string(), "two", 2, 750);
        five_ = make_silent_disc((folder_.path() / "discs").string(), "five tracks", 5, 750);
    }
    std::string remembered() const { return folder_.read("velcora.last"); }

    TestFolder folder_;
    std::string two_, five_;
};

}  // namespace

TEST(CommandLineOptions, HelpVersionAndMistakesAsGnuProgramsGiveThem) {
    const std::string try_help = "Try 'velcora --help' for more information.\n";
    const Case cases[] = {
        {{"--help"}, 0, "Usage: velcora [DISC]\n", ""},
        {{"--he"}, 0, "Usage: velcora [DISC]\n", ""},
        {{"--version", "--help"}, 0, "Usage: velcora [DISC]\n", ""},
        {{"album.cue", "--help"}, 0, "Usage: velcora [DISC]\n", ""},
        {{"--version"}, 0, "velcora 1.1f\n", ""},
        {{"--frobnicate"}, 2, "", "velcora: unrecognized option '--frobnicate'\n" + try_help},
        {{"-x"}, 2, "", "velcora: invalid option -- 'x'\n" + try_help},
        {{"a.cue", "b.cue"}, 2, "", "velcora: extra operand 'b.cue'\n" + try_help},
        {{"http://example.org/a.cue"}, 2, "",
         "velcora: http://example.org/a.cue: only file:// and cdda:// URIs name discs\n" + try_help},
        {{"file://elsewhere/a.cue"}, 2, "",
         "velcora: file://elsewhere/a.cue: a file on another host (elsewhere) cannot be played\n" + try_help},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        const RunResult result = run_program(folder, {.program = "velcora", .args = c.args});
        const std::string shown = c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(result.exit_status, c.status) << shown << ": " << result.describe();
        EXPECT_EQ(result.out.substr(0, c.out_starts.size()), c.out_starts) << shown;
        EXPECT_EQ(result.err, c.err) << shown;
        EXPECT_FALSE(folder.exists("velcora.lck")) << shown << ": the player did not start";
    }
}

TEST_F(CommandLine, TheDiscNamedWinsOverTheSettingFromTheStartFolder) {
    const IndexedImage two = screen_of({}, two_);
    const IndexedImage five = screen_of({}, five_);
    ASSERT_NE(two.pixels, five.pixels) << "the two discs look alike";
    const std::string uri = file_uri_of(five_);
    ASSERT_NE(uri.find("%20"), std::string::npos) << uri;
    const std::vector<std::string> names[] = {{"discs/five tracks.cue"}, {"./discs/../discs/five tracks.cue"}, {five_}, {uri},
                                              {"--", "discs/five tracks.cue"}};
    for (const auto& args : names) {
        EXPECT_EQ(screen_of(args, two_).pixels, five.pixels) << args.back();
        EXPECT_EQ(remembered(), five_ + "\n") << args.back();
    }
}

TEST_F(CommandLine, WithNoDiscNamedTheLastDiscComesBackWhileItExists) {
    const IndexedImage empty = screen_of({}, "");
    EXPECT_FALSE(folder_.exists("velcora.last")) << "an empty tray is not remembered";
    const IndexedImage two = screen_of({"discs/two.cue"}, "none");
    EXPECT_EQ(remembered(), two_ + "\n");
    ASSERT_NE(two.pixels, empty.pixels);
    EXPECT_EQ(screen_of({}, "").pixels, two.pixels) << "the last disc came back";
    EXPECT_EQ(screen_of({}, "none").pixels, empty.pixels) << "VELCORA_CD=none is an empty tray still";

    // A disc dropped in the running player is the last one from then on.
    const RunResult dropped = run_program(folder_, {.program = "velcora", .env = {{"VELCORA_CD", ""}},
                                                    .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}},
                                                    .script = "wait 1000\ninsert " + five_ + "\nwait 3000\nkey 27\n"});
    EXPECT_EQ(dropped.exit_status, 0) << dropped.describe();
    EXPECT_EQ(remembered(), five_ + "\n");

    fs::remove(five_);
    EXPECT_EQ(screen_of({}, "").pixels, empty.pixels) << "a disc that is gone leaves the tray empty";

    // A FIFO in the file's place holds nothing up and names no disc.
    fs::remove(folder_.path() / "velcora.last");
    ASSERT_EQ(mkfifo((folder_.path() / "velcora.last").c_str(), 0600), 0);
    EXPECT_EQ(screen_of({}, "").pixels, empty.pixels);
}

// A single sound file is a disc of one track.
TEST_F(CommandLine, ASoundFileNamedIsADiscOfOneTrack) {
    write_counting_wav((folder_.path() / "discs/song.wav").string(), 44100 * 3, 2, 44100, 0);
    const RunResult result = run_program(folder_, {.program = "velcora", .args = {"discs/song.wav"},
                                                   .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}},
                                                   .script = kShot});
    EXPECT_EQ(result.exit_status, 0) << result.describe();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(remembered(), (folder_.path() / "discs/song.wav").string() + "\n") << "it gave a disc";
}
