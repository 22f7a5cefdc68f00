// The player among files as users keep them, end to end: a second player in
// the same folder, the termination signals in the middle of an edit, FIFOs
// where files should be, and names on disk in UTF-8.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "e2e/support_player.h"
#include "faults/disk_faults.h"
#include "player_script.h"

namespace {

// Long enough, on the virtual clock, for the test to send its signals even
// on a loaded machine: 20 hours of the machine's time (short of the BIOS
// clock's midnight) are over a second of the host's.
const char kHold[] = "wait 72000000\n";

class FilesAsKept : public PlayerOnSilentDisc {
protected:
    RunResult run_with(const std::string& script, std::vector<RunSpec::Signal> signals,
                       std::map<std::string, std::string> files = {}, std::map<std::string, std::string> env = {}) {
        files["Velcora.ini"] = "GUILOOP=1\r\nCDINFO=10\r\n";
        env["VELCORA_CD"] = make_silent_disc(folder_.path().string(), "disc", 3, 4500);
        return run_program(folder_, {.program = "velcora", .env = env, .files = files, .script = script,
                                     .signals = std::move(signals)});
    }
};

// A title confirmed, then the artist's dialog open with text typed into it.
const std::string kEditing = std::string(kStarted) + kTab + kClickTitle + kClearField + "type Kept title\n" +
                             kConfirm + kClickArtist + "type Never confirmed\nshot editing.png\n" + kHold;

}  // namespace

TEST_F(FilesAsKept, EachTerminationSignalDuringAnEditTakesTheExitPath) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::filesystem::remove(folder_.path() / "tond.cdl");
        std::filesystem::remove(folder_.path() / "editing.png");
        const RunResult result = run_with(kEditing, {{"editing.png", signal}});
        ASSERT_EQ(result.exit_status, 0) << strsignal(signal) << ": " << result.describe();
        const std::string library = folder_.read("tond.cdl");
        EXPECT_NE(library.find("Kept title"), std::string::npos) << strsignal(signal) << ": the record was saved";
        EXPECT_EQ(library.find("Never confirmed"), std::string::npos)
            << strsignal(signal) << ": the open dialog was cancelled as by its close box";
    }
}

TEST_F(FilesAsKept, ASecondSignalEndsAtOnce) {
    // Two different signals sent together both arrive before the program
    // runs on (one signal twice would be merged by the kernel): the first is
    // noted, the second ends the run by the signal itself.
    const RunResult result = run_with(kEditing, {{"editing.png", SIGTERM}, {"editing.png", SIGHUP}});
    EXPECT_EQ(result.exit_status, -1) << result.describe();
    EXPECT_TRUE(result.signal == SIGTERM || result.signal == SIGHUP) << result.describe();
}

TEST_F(FilesAsKept, ASecondPlayerThatCannotReachTheFirstSaysSoAndEnds) {
    // The first runs on the real clock until the test has tried the second,
    // then is asked to end.
    RunResult first;
    std::thread running([&] {
        first = run_with("shot running.png\nwait 30000\n", {{"second.tried", SIGTERM}}, {},
                         {{"VELCORA_CLOCK", "real"}});
    });
    while (!folder_.exists("running.png")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // No session bus: the running player cannot be handed the start.
    const RunResult second = run_program(
        folder_, {.program = "velcora",
                  .env = {{"VELCORA_CD", "none"}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}},
                  .script = std::string(kStarted) + kEsc});
    folder_.write("second.tried", "");
    running.join();
    EXPECT_EQ(second.exit_status, 1) << second.describe();
    EXPECT_NE(second.err.find("another velcora runs in this folder"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("(it holds " + (folder_.path() / "velcora.lck").string() + ")\n"), std::string::npos)
        << "names the library: " << second.err;
    EXPECT_NE(second.err.find("it cannot be handed a request to show its window: no session bus"), std::string::npos)
        << second.err;
    EXPECT_EQ(first.exit_status, 0) << first.describe();

    // The lock went with the first player: a third starts.
    const RunResult third = run_with(std::string(kStarted) + kEsc, {});
    EXPECT_EQ(third.exit_status, 0) << third.describe();
}

TEST_F(FilesAsKept, AFifoInPlaceOfAnyInputIsSaidSoAndTakenAsMissing) {
    const char* inputs[] = {"tond.cdl", "Velcora.ini", "color.set", "l.oj", "wl.oj", "wrd/SONG.wrd", "bmp/PIC.bmp"};
    std::filesystem::create_directories(folder_.path() / "wrd");
    std::filesystem::create_directories(folder_.path() / "bmp");
    for (const char* input : inputs) ASSERT_EQ(mkfifo((folder_.path() / input).c_str(), 0600), 0) << input;
    // With tond.cdl a FIFO no record names the files: a session names them.
    const RunResult result = run_program(
        folder_, {.program = "velcora",
                  .env = {{"VELCORA_CD", make_silent_disc(folder_.path().string(), "disc", 3, 4500)}},
                  .script = std::string(kStarted) + kTab + kClickLyricsName + "type song\n" + kConfirm +
                            kClickPictureName + "type pic\n" + kConfirm + kTab + kEsc,
                  .timeout_s = 30});
    // The edit could not be saved: the run says so and fails.
    ASSERT_EQ(result.exit_status, 1) << result.describe();
    EXPECT_NE(result.err.find("tond.cdl could not be saved (it is not a regular file)"), std::string::npos)
        << result.err;
    for (const std::string input : inputs) {
        const std::string name = input.substr(input.find('/') + 1);  // as the program spells its folder
        EXPECT_NE(result.err.find(name + " is not a regular file"), std::string::npos) << input << " in: " << result.err;
    }
    EXPECT_NE(result.out.find("ini file not found"), std::string::npos) << "Velcora.ini as missing";
    struct stat info;
    ASSERT_EQ(stat((folder_.path() / "tond.cdl").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "a library that cannot be read is not replaced";
}

TEST_F(FilesAsKept, AFifoAsTheDiscOrTheScriptIsRefused) {
    ASSERT_EQ(mkfifo((folder_.path() / "disc.cue").c_str(), 0600), 0);
    const RunResult disc = run_program(folder_, {.program = "velcora",
                                                 .env = {{"VELCORA_CD", (folder_.path() / "disc.cue").string()}},
                                                 .files = {{"Velcora.ini", "GUILOOP=1\r\n"}},
                                                 .script = std::string(kStarted) + kEsc, .timeout_s = 30});
    EXPECT_EQ(disc.exit_status, 0) << disc.describe();
    EXPECT_NE(disc.err.find("disc.cue: not a regular file; the drive stays empty"), std::string::npos) << disc.err;

    ASSERT_EQ(mkfifo((folder_.path() / "session").c_str(), 0600), 0);
    for (const std::string& script : {(folder_.path() / "session").string(), std::string("/dev/zero")}) {
        const RunResult run = run_program(folder_, {.program = "velcora", .env = {{"VELCORA_SCRIPT", script}},
                                                    .timeout_s = 30});
        EXPECT_EQ(run.exit_status, 2) << script << ": " << run.describe();
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    }
    folder_.write("big.script", std::string(1024 * 1024 + 1, '#'));
    const RunResult big = run_program(
        folder_, {.program = "velcora", .env = {{"VELCORA_SCRIPT", (folder_.path() / "big.script").string()}}});
    EXPECT_EQ(big.exit_status, 2) << big.describe();
    EXPECT_NE(big.err.find("larger than 1048576 bytes"), std::string::npos) << big.err;
}

TEST_F(FilesAsKept, LyricsAndPictureNamesStoredInShiftJisAreFoundUnderTheirUtf8Names) {
    // The lyrics name \x89\xCC (歌), as a record stores it; on disk the file
    // carries its UTF-8 name.
    std::string record = "##\r\nTitle\r\nArtist\r\n\r\n\r\n 3\r\n\x8A\x47\r\n\x89\xCC\r\n";
    for (int t = 1; t <= 3; ++t) record += "01'00\r\nSong\r\n";
    const std::string lyrics = "3\r\n 0: 0:00= 1\r\nWords on the disc\r\n 0:50:00= 1\r\n\r\n 2:59:00= 1\r\n";
    const RunResult result =
        run_with(std::string(kStarted) + "shot playing.png\n" + kEsc, {},
                 {{"tond.cdl", record}, {"wrd/\xE6\xAD\x8C.wrd", lyrics}});
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    const IndexedImage image = shot("playing.png");
    int lyrics_pixels = 0;
    for (int y = 253; y <= 270; ++y) {
        for (int x = 9; x <= 630; ++x) lyrics_pixels += image.at(x, y) == 5 ? 1 : 0;
    }
    EXPECT_GT(lyrics_pixels, 50) << "the lyrics file was found under its UTF-8 name";
}

// On a full disk the edit cannot be saved: the player says so, naming the
// library and the reason, and ends with status 1; with room again, the same
// edit is saved and the run ends with 0.
TEST_F(FilesAsKept, AnEditAFullDiskCannotTakeIsSaidAndFailsTheRun) {
    if (!mount_small_disk(folder_.path().c_str(), 2 * 1024 * 1024)) GTEST_SKIP() << "no RAM disk can be mounted here";
    const std::string saved_shot = (folder_.path().parent_path() / "saved.png").string();  // off the full disk
    const std::string edit = std::string(kStarted) + kTab + kClickTitle + kClearField + "type Kept title\n" + kConfirm +
                             kTab + "shot " + saved_shot + "\n" + kEsc;
    // The lyrics line, where the player says it on screen: its text's pixels.
    const auto said_on_screen = [&] {
        int lit = 0;
        IndexedImage image;
        std::string error;
        EXPECT_TRUE(read_indexed_png(saved_shot, &image, &error)) << error;
        for (int y = 253; y <= 270; ++y) {
            for (int x = 9; x <= 630; ++x) lit += image.at(x, y) == 5 ? 1 : 0;
        }
        return lit;
    };
    folder_.write("tond.cdl", "");
    folder_.write("Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n");
    const RunSpec job{.program = "velcora",
                      .env = {{"VELCORA_CD", make_silent_disc(folder_.path().string(), "disc", 3, 4500)}},
                      .script = edit};
    folder_.write("filler", "");
    folder_.write("filler", std::string(size_t(free_bytes(folder_.path().c_str())), 'x'));
    const RunResult full = run_program(folder_, job);
    EXPECT_EQ(full.exit_status, 1) << full.describe();
    EXPECT_NE(full.err.find("tond.cdl could not be saved (No space left on device)"), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("tond.cdl: the texts of 1 disc could not be saved"), std::string::npos) << full.err;
    EXPECT_EQ(folder_.read("tond.cdl"), "");
    EXPECT_GT(said_on_screen(), 100) << "the failure is on the lyrics line";

    std::filesystem::remove(folder_.path() / "filler");
    const RunResult with_room = run_program(folder_, job);
    EXPECT_EQ(with_room.exit_status, 0) << with_room.describe();
    EXPECT_EQ(said_on_screen(), 0) << "a save that succeeds says nothing";
    EXPECT_NE(folder_.read("tond.cdl").find("Kept title"), std::string::npos);
    umount(folder_.path().c_str());
}
