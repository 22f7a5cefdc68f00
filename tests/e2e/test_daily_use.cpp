// The daily-use tools run as a user runs them: lyrics through LRC and back,
// and an album of sound files played as a disc.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/support_run.h"
#include "sound_files.h"
#include "test_discs.h"

namespace {

RunResult run_tool(const TestFolder& folder, const std::string& program, std::vector<std::string> args,
                   const std::string& cd, const std::string& script = "", const std::string& audio = "off") {
    RunSpec job;
    job.program = program;
    job.args = std::move(args);
    job.env = {{"VELCORA_CD", cd}, {"VELCORA_AUDIO", audio}};
    job.script = script;
    return run_program(folder, job);
}

// Lines stamped on track 2 of a disc whose tracks start at fractions of a
// second, Japanese among them, come back from LRC with the same stamps.
TEST(DailyUse, LyrstampThroughLrcAndBackKeepsEveryStamp) {
    TestFolder folder;
    make_silent_disc(folder.path().string(), "disc", 3, 700);
    folder.write("in.txt", "first line\r\n\x8a\xbf\x8e\x9a\r\nlast line\r\n");  // the second: 漢字
    RunResult stamped = run_tool(folder, "lyrstamp", {"2", "in.txt", "lyrics.wrd"}, "disc.cue",
                                 "wait 700\nkey 32\nwait 2300\nkey 32\nwait 1800\nkey 32\nwait 2600\nkey 32\n");
    ASSERT_EQ(stamped.exit_status, 0) << stamped.describe();
    RunResult to_lrc = run_tool(folder, "wrd2lrc", {"2", "lyrics.wrd", "lyrics.lrc"}, "disc.cue");
    ASSERT_EQ(to_lrc.exit_status, 0) << to_lrc.describe();
    EXPECT_NE(folder.read("lyrics.lrc").find("]\xe6\xbc\xa2\xe5\xad\x97\n"), std::string::npos) << folder.read("lyrics.lrc");
    RunResult back = run_tool(folder, "lrc2wrd", {"2", "lyrics.lrc", "again.wrd"}, "disc.cue");
    ASSERT_EQ(back.exit_status, 0) << back.describe();
    EXPECT_EQ(folder.read("again.wrd"), folder.read("lyrics.wrd")) << folder.read("lyrics.lrc");
}

// Three FLAC files, one at 48 kHz: three tracks of their lengths, and
// track 2 sounds its own tone.
TEST(DailyUse, FolderOfThreeFlacFilesPlaysAsAThreeTrackDisc) {
    TestFolder folder;
    std::filesystem::create_directory(folder.path() / "album");
    const std::string album = (folder.path() / "album").string();
    ASSERT_TRUE(write_sound_file(album + "/01 one.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 2 * 44100 + 1, 440}));
    ASSERT_TRUE(write_sound_file(album + "/02 two.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, 48000 * 7 / 2, 1000}));
    ASSERT_TRUE(write_sound_file(album + "/03 three.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, 4 * 44100, 2500}));
    folder.write("in.txt", "");

    RunResult beyond = run_tool(folder, "lyrstamp", {"4", "in.txt", "out.wrd"}, "album");
    EXPECT_EQ(beyond.out, "\n4\n\ncd track [1]-[3]") << beyond.describe();

    // Track 2: sectors 151 (0:02.01) to 414 (0:05.52). A key 1.5 s into it.
    RunResult played = run_tool(folder, "lyrstamp", {"2", "in.txt", "out.wrd"}, "album", "wait 1500\nkey 32\n",
                                "wav:out.wav");
    ASSERT_EQ(played.exit_status, 0) << played.describe();
    EXPECT_EQ(folder.read("out.wrd"), "1\r\n# 2#\r\n 0: 3:00= 1\r\n\r\n 0: 5:00= 1\r\n");
    SF_INFO info{};
    SNDFILE* wav = sf_open((folder.path() / "out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr);
    std::vector<int16_t> heard(size_t(info.frames) * 2);
    sf_readf_short(wav, heard.data(), info.frames);
    sf_close(wav);
    ASSERT_GE(info.frames, 44100);
    // The last second heard is track 2 playing.
    EXPECT_NEAR(tone_frequency(heard.data() + (info.frames - 44100 + 4410) * 2, 22050, 2, 44100), 1000, 10);
}

// The converters attend no one: without a drive, or with no readable disc
// after a few seconds, they say so and end with -1, creating nothing. A disc
// inserted meanwhile is used; the timing tool waits as long as it takes.
TEST(DailyUse, ConvertersGiveUpWithoutADiscAndTheTimingToolWaits) {
    const struct {
        const char* cd;
        const char* script;
        int status;
        const char* err;
    } cases[] = {
        {"off", "", 255, ": no CD-ROM drive\n"},
        {"none", "", 255, ": no readable disc in the drive\n"},
        {"none", "wait 2000\ninsert disc.cue\n", 0, ""},
    };
    for (const char* tool : {"lrc2wrd", "wrd2lrc"}) {
        for (const auto& c : cases) {
            TestFolder folder;
            make_silent_disc(folder.path().string(), "disc", 3, 700);
            folder.write("in.x", "");
            RunResult run = run_tool(folder, tool, {"2", "in.x", "out.x"}, c.cd, c.script);
            const std::string what = std::string(tool) + " with " + c.cd + " " + c.script;
            EXPECT_EQ(run.exit_status, c.status) << what << run.describe();
            if (c.status != 0) {
                EXPECT_NE(run.err.find(std::string(tool) + c.err), std::string::npos) << what << run.describe();
                EXPECT_EQ(run.out, "") << what;
                EXPECT_FALSE(folder.exists("out.x")) << what;
            }
        }
    }
    TestFolder folder;
    make_silent_disc(folder.path().string(), "disc", 3, 700);
    folder.write("in.txt", "");
    RunResult stamped = run_tool(folder, "lyrstamp", {"1", "in.txt", "out.wrd"}, "none",
                                 "wait 9000\ninsert disc.cue\nwait 100\nkey 32\n");
    EXPECT_EQ(stamped.exit_status, 0) << stamped.describe();
}

}  // namespace
