// The lyrics timing tool run as a user runs it, keys typed by a session
// script, on a disc of three 10-second tracks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/support_run.h"
#include "test_discs.h"

namespace {

constexpr int kFailure = 255;  // the tool's -1

RunResult run_lyrstamp(const TestFolder& folder, std::vector<std::string> args, const std::string& input,
                       const std::string& script, const std::string& cd = "disc.cue") {
    make_silent_disc(folder.path().string(), "disc", 3, 750);
    RunSpec job;
    job.program = "lyrstamp";
    job.args = std::move(args);
    job.env = {{"VELCORA_CD", cd}};
    job.files = {{"in.txt", input}};
    job.script = script;
    return run_program(folder, job);
}

// Keys at 1.5 s, 3.5 s, 6.5 s and 7.5 s into track 2, which starts at 0:10 of
// the disc: the stamps are disc positions, the end stamp is track 3's start.
TEST(LyrstampRun, ThreeLinesGiveElevenLines) {
    TestFolder folder;
    RunResult run = run_lyrstamp(folder, {"2", "in.txt", "out.wrd"}, "one\r\ntwo\r\nthree\r\n",
                                 "wait 1500\nkey 32\nwait 2000\nkey 32\nwait 3000\nkey 13\nwait 1000\nkey 97\n");
    ASSERT_EQ(run.exit_status, 0) << run.describe();
    EXPECT_EQ(run.out, "\n2\none\ntwo\nthree\n\n");
    EXPECT_EQ(folder.read("out.wrd"),
              "4\r\n# 2#\r\n"
              " 0:11:00= 1\r\none\r\n"
              " 0:13:00= 1\r\ntwo\r\n"
              " 0:16:00= 1\r\nthree\r\n"
              " 0:17:00= 1\r\n\r\n"
              " 0:20:00= 1\r\n");
}

TEST(LyrstampRun, EmptyTextTakesOneKeyAndStampsAfterTheTrackEndHoldItsEnd) {
    TestFolder folder;
    RunResult run = run_lyrstamp(folder, {"3", "in.txt", "out.wrd"}, "", "wait 15000\nkey 32\n");
    ASSERT_EQ(run.exit_status, 0) << run.describe();
    // The track has ended: the head stays at its end.
    EXPECT_EQ(folder.read("out.wrd"), "1\r\n# 3#\r\n 0:30:00= 1\r\n\r\n 0:30:00= 1\r\n");
}

TEST(LyrstampRun, WaitsForADiscToBeInserted) {
    TestFolder folder;
    RunResult run = run_lyrstamp(folder, {"1", "in.txt", "out.wrd"}, "la\n",
                                 "wait 3000\ninsert disc.cue\nwait 2500\nkey 32\nkey 32\n", "none");
    ASSERT_EQ(run.exit_status, 0) << run.describe();
    EXPECT_EQ(folder.read("out.wrd"), "2\r\n# 1#\r\n 0: 2:00= 1\r\nla\r\n 0: 2:00= 1\r\n\r\n 0:10:00= 1\r\n");
}

TEST(LyrstampRun, ErrorsSayWhatIsWrongAndEndWithMinusOne) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
        bool output_created;
    } cases[] = {
        {"usage", {"2", "in.txt"}, "\nlyrstamp [track] [inputfile] [outputfile]\n", false},
        {"no input", {"2", "missing.txt", "out.wrd"}, "\nfile not found\n", false},
        {"track above the disc", {"4", "in.txt", "out.wrd"}, "\n4\n\ncd track [1]-[3]", true},
        {"track below the disc", {"0", "in.txt", "out.wrd"}, "\n0\n\ncd track [1]-[3]", true},
        {"output not creatable", {"2", "in.txt", "nodir/out.wrd"}, "\nfile not created: nodir/out.wrd\n", false},
    };
    for (const auto& c : cases) {
        TestFolder folder;
        RunResult run = run_lyrstamp(folder, c.args, "text\n", "");
        EXPECT_EQ(run.exit_status, kFailure) << c.name << ": " << run.describe();
        EXPECT_EQ(run.out, c.out) << c.name;
        EXPECT_EQ(folder.exists("out.wrd"), c.output_created) << c.name;
        if (c.output_created) {
            EXPECT_EQ(folder.read("out.wrd"), "") << c.name;
        }
    }
}

}  // namespace
