// Files the player did not write and cannot trust, as a careless user or
// another user leaves them: malformed sheets, FIFOs where files belong.
// Whatever they hold, the player says what it made of them in one line
// and goes on; nothing ends it but the user.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support_run.h"
#include "scratch_dir.h"
#include "segment_reader.h"
#include "sound_files.h"
#include "test_discs.h"

namespace {

std::string disc_display(const IndexedImage& image) {
    return read_disc_display([&](int x, int y) { return int(image.at(x, y)); });
}

// A sheet over good.bin (three tracks) with `line` put before track 2's
// INDEX 01 line.
std::string sheet_with(const std::string& line) {
    return "FILE \"good.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n" + line +
           "\n    INDEX 01 00:20:00\n  TRACK 03 AUDIO\n    INDEX 01 00:40:00\n";
}

// The player starts on a sheet whose FILE quote is never closed, then has
// sheets with each kind of malformed line put into its drive; every one is
// said in a line naming the sheet and the line, and the player plays on to
// the good disc at the end.
TEST(UntrustedFiles, MalformedSheetsAreSaidAndThePlayerGoesOn) {
    TestFolder folder;
    make_test_disc(folder.path().string(), "good", std::vector<TestTrack>(3, TestTrack{1500, false, 0}));
    struct Form {
        std::string line;
        std::string said;
    };
    const std::vector<Form> forms = {
        {"FILE \"good.bin", "bad1.cue:5: FILE: the quote around the name is not closed; the disc ends after track 1"},
        {"TITLE \"Side B", "bad2.cue:5: TITLE: the quote is not closed; the text runs to the line's end"},
        {"REM GENRE", "bad3.cue:5: REM GENRE without its value; the line is ignored"},
        {"REM COMMENT \"x", "bad4.cue:5: REM: a quote that is not closed; the line is ignored"},
        {"INDEX 00 00:19:99", "bad5.cue:5: INDEX 00: 00:19:99 is no time MM:SS:FF (seconds below 60, frames below "
                              "75); the line is ignored"},
        {"FILE", "bad6.cue:5: FILE without a file name; the disc ends after track 1"},
    };
    std::string script = "wait 3000\n";
    for (size_t i = 0; i < forms.size(); ++i) {
        const std::string name = "bad" + std::to_string(i + 1) + ".cue";
        folder.write(name, sheet_with(forms[i].line));
        script += "insert " + name + "\nwait 3000\n";
    }
    script += "insert good.cue\nwait 4000\nshot good.png\nkey 27\n";
    folder.write("unclosed.cue", "FILE \"good.bin\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    const RunResult result = run_program(folder, {.program = "velcora",
                                                  .env = {{"VELCORA_CD", "unclosed.cue"}},
                                                  .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}},
                                                  .script = script});
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    EXPECT_NE(result.err.find("unclosed.cue:1: FILE: the quote around the name is not closed; the drive stays empty\n"),
              std::string::npos)
        << result.err;
    for (const Form& form : forms) EXPECT_NE(result.err.find(form.said + "\n"), std::string::npos) << result.err;
    IndexedImage image;
    std::string error;
    ASSERT_TRUE(read_indexed_png(folder.path() / "good.png", &image, &error)) << error;
    EXPECT_EQ(disc_display(image), "03 01:00");
}

std::string fifo_at(const TestFolder& folder, const std::string& relative) {
    const std::filesystem::path path = folder.path() / relative;
    std::filesystem::create_directories(path.parent_path());
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << relative;
    return path.string();
}

// A FIFO at each name the player reads from is said in one line and passed
// over; nothing waits on it: the tidy-up at start (a journal's name), a
// folder disc's sound files, a sheet's audio file and the LRC file beside
// it. The run ends by itself, within its time.
TEST(UntrustedFiles, AFifoAtAnyNameIsSaidAndNeverWaitedOn) {
    TestFolder folder;
    folder.write("tond.cdl", "");
    fifo_at(folder, "tond.cdl.999999999.abcdef.new");  // a journal of a run that ended
    SoundFileSpec sound;
    sound.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    sound.frames = 44100 * 5;
    std::filesystem::create_directories(folder.path() / "album");
    std::filesystem::create_directories(folder.path() / "sheet");
    ASSERT_TRUE(write_sound_file((folder.path() / "album/01.wav").string(), sound));
    fifo_at(folder, "album/02.wav");
    ASSERT_TRUE(write_sound_file((folder.path() / "sheet/01.wav").string(), sound));
    fifo_at(folder, "sheet/02.wav");
    fifo_at(folder, "sheet/01.lrc");
    folder.write("sheet/disc.cue", "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                   "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
    const RunResult result =
        run_program(folder, {.program = "velcora",
                             .env = {{"VELCORA_CD", (folder.path() / "album").string()}},
                             .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}},
                             .script = "wait 3000\ninsert sheet/disc.cue\nwait 3000\nkey 27\n",
                             .timeout_s = 30});
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    for (const std::string said : {
             "tond.cdl.999999999.abcdef.new is not a regular file, so no work file of ours; it is removed",
             "album/02.wav: not a regular file; the track is left out",
             "02.wav: not a file; the disc ends after track 1",
             "01.lrc: not a regular file; its lyrics are passed over",
         }) {
        EXPECT_NE(result.err.find(said), std::string::npos) << said << " in:\n" << result.err;
    }
    EXPECT_FALSE(folder.exists("tond.cdl.999999999.abcdef.new"));
}

// Runs `command` through the shell as the user nobody (uid 65534), as
// another user of the machine would plant files. False where that cannot be
// done (not root, no setpriv).
bool as_another_user(const std::string& command) {
    if (geteuid() != 0) return false;
    const std::string line = "setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c '" + command + "'";
    return std::system(line.c_str()) == 0;
}

struct Planted {
    const char* name;
    std::string plant;  // run as the other user in the library folder
    std::string script;
    int status;
    std::vector<std::string> said;
};

// In a shared folder (sticky and writable by all, as /tmp is) another user
// plants a journal, links at the library's names and in wrd\. The player,
// root here, warns once that the folder is shared, applies nothing of
// theirs and follows none of their links: a file only root may read or
// write stays as it was, and nothing is made where their links point.
TEST(UntrustedFiles, AnotherUsersFilesAndLinksInASharedFolderAreNeverUsed) {
    const std::string edit = "wait 4000\nkey 9\nwait 300\nclick 200 281\nwait 300\ntype Mine\nkey 13 13\nwait 300\n"
                             "key 9\nwait 300\nkey 27\n";
    const std::string shared = "the library folder";
    const std::vector<Planted> cases = {
        {"a journal", "printf \"##\\r\\nTheirs\\r\\n\" > tond.cdl.999999999.abcdef.new", "wait 2000\nkey 27\n", 0,
         {"tond.cdl.999999999.abcdef.new belongs to another user; it is left alone"}},
        {"the library as a link", "ln -s ../secret tond.cdl", edit, 1,
         {"tond.cdl is a link made by another user; it is not followed", "tond.cdl could not be saved"}},
        {"the backup as a link", "ln -s ../secret tond.bak", edit, 0, {}},
        {"the lock as a link", "ln -s ../secret velcora.lck", "wait 2000\nkey 27\n", 0,
         {"cannot use the lock file /", "/velcora.lck here", "the folder itself is locked"}},
        {"a lyrics file as a link to nowhere yet", "ln -s ../../outside.wrd wrd/DISC.wrd", "wait 4000\nkey 27\n", 0,
         {"DISC.wrd is a link made by another user; it is not followed"}},
    };
    for (const Planted& c : cases) {
        TestFolder folder;
        const std::filesystem::path root = folder.path().parent_path();
        write_host_file((root / "secret").string(), "root's own\n");
        chmod((root / "secret").c_str(), 0600);
        make_test_disc(folder.path().string(), "disc", std::vector<TestTrack>(3, TestTrack{1500, false, 0}));
        folder.write("disc 01.lrc", "[00:01.00]hello\n");
        folder.write("Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n");
        if (std::string(c.name) != "the library as a link") folder.write("tond.cdl", "");
        std::filesystem::create_directory(folder.path() / "wrd");
        for (const auto& shared_folder : {folder.path(), folder.path() / "wrd"}) chmod(shared_folder.c_str(), 01777);
        chmod(root.c_str(), 0755);
        if (!as_another_user("cd " + folder.path().string() + " && " + c.plant)) {
            GTEST_SKIP() << "no other user can plant files here (needs root and setpriv)";
        }
        const RunResult result = run_program(
            folder, {.program = "velcora", .env = {{"VELCORA_CD", (folder.path() / "disc.cue").string()}}, .script = c.script});
        EXPECT_EQ(result.exit_status, c.status) << c.name << ": " << result.describe();
        EXPECT_NE(result.err.find(shared), std::string::npos) << c.name << ": " << result.err;
        for (const std::string& said : c.said) EXPECT_NE(result.err.find(said), std::string::npos) << c.name << ": " << result.err;
        EXPECT_EQ(read_host_file((root / "secret").string()), "root's own\n") << c.name;
        EXPECT_FALSE(std::filesystem::exists(root / "outside.wrd")) << c.name;
        EXPECT_EQ(folder.read("tond.cdl").find("Theirs"), std::string::npos) << c.name;
    }
}

// One library, one player: a second player on the library the first has
// open is refused with the line naming the library, however it reaches it
// (a symbolic link or a hard link in another folder, or a lock file planted
// as a link in the same folder); the first plays on and saves.
TEST(UntrustedFiles, ASecondPlayerOnTheSameLibraryIsRefusedWhateverLeadsToIt) {
    struct Way {
        const char* name;
        void (*make)(const std::filesystem::path& first, const std::filesystem::path& second);
        bool same_folder;
    };
    const Way ways[] = {
        {"a symbolic link", [](const auto& first, const auto& second) {
             std::filesystem::create_symlink(first / "tond.cdl", second / "tond.cdl");
         }, false},
        {"a hard link", [](const auto& first, const auto& second) {
             std::filesystem::create_hard_link(first / "tond.cdl", second / "tond.cdl");
         }, false},
        {"a lock file planted as a link", [](const auto& first, const auto&) {
             std::filesystem::create_symlink("/nowhere", first / "velcora.lck");
         }, true},
    };
    for (const Way& way : ways) {
        TestFolder first_folder;
        TestFolder second_folder;
        first_folder.write("tond.cdl", "");
        first_folder.write("Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n");
        second_folder.write("Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n");
        way.make(first_folder.path(), second_folder.path());
        const TestFolder& second_in = way.same_folder ? first_folder : second_folder;
        RunResult first;
        std::thread running([&] {
            first = run_program(first_folder, {.program = "velcora",
                                               .env = {{"VELCORA_CD", "none"}, {"VELCORA_CLOCK", "real"}},
                                               .script = "shot running.png\nwait 30000\n",
                                               .signals = {{"second.tried", SIGTERM}}});
        });
        while (!first_folder.exists("running.png")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const RunResult second = run_program(second_in, {.program = "velcora", .env = {{"VELCORA_CD", "none"}},
                                                         .script = "wait 2000\nkey 27\n"});
        first_folder.write("second.tried", "");
        running.join();
        EXPECT_EQ(second.exit_status, 1) << way.name << ": " << second.describe();
        // The library as the second reaches it: the file a link leads to, or
        // its own name of a file of several.
        const std::string library = std::filesystem::canonical(second_in.path() / "tond.cdl").string();
        if (!way.same_folder) {
            EXPECT_NE(second.err.find("the library " + library + " is open in another velcora"), std::string::npos)
                << way.name << ": " << second.err;
        }
        EXPECT_EQ(first.exit_status, 0) << way.name << ": " << first.describe();
    }
}

}  // namespace
