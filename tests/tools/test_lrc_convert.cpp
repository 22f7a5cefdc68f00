// lrc2wrd and wrd2lrc on a disc of three silent tracks of 700 sectors:
// track 2 runs from HSG 700 (0:09.33) to 1400 (0:18.67).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/cdrom.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"
#include "test_discs.h"
#include "tools/lrc2wrd/lrc2wrd.h"
#include "tools/wrd2lrc/wrd2lrc.h"

namespace {

constexpr int kTrackSectors = 700;
const std::string kKanjiSjis = "\x8a\xbf\x8e\x9a";         // 漢字
const std::string kKanjiUtf8 = "\xe6\xbc\xa2\xe5\xad\x97";  // 漢字

using Tool = int (*)(int, char**);

struct ToolRun {
    int status = 0;
    std::string out, err;
};

class TrackTools : public testing::Test {
protected:
    void SetUp() override {
        setenv("VELCORA_CD", make_silent_disc(".", "disc", 3, kTrackSectors).c_str(), 1);
        machine_boot_for_tests();
        cdrom_boot();
    }
    void TearDown() override { cdrom_shutdown(); }

    static ToolRun run(Tool tool, std::vector<std::string> args) {
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ToolRun result;
        result.status = tool(int(argv.size()), argv.data());
        result.out = testing::internal::GetCapturedStdout();
        result.err = testing::internal::GetCapturedStderr();
        return result;
    }
    ScratchDir dir_;
};

// Stamps are where a key press at each line's time would have stamped:
// the disc position, in whole seconds; tags are skipped; a line after the
// track's end is left out with a word on stderr; long texts are cut at a
// character boundary.
TEST_F(TrackTools, LrcBecomesDiscPositionsOfTheTrack) {
    std::string long_utf8, cut_sjis;
    for (int i = 0; i < 60; ++i) long_utf8 += kKanjiUtf8.substr(0, 3);
    for (int i = 0; i < 49; ++i) cut_sjis += kKanjiSjis.substr(0, 2);
    write_host_file("in.lrc", "[ti:Test]\n[00:01.50]one\n[00:03.00][00:05.00]two\n[00:06.00]" + kKanjiUtf8 +
                                  "\n[00:07.00]" + long_utf8 + "\n[00:08.00]\n[00:09.50]too late\n");
    ToolRun tool = run(lrc2wrd, {"lrc2wrd", "2", "in.lrc", "out.wrd"});
    ASSERT_EQ(tool.status, 0) << tool.out << tool.err;
    EXPECT_EQ(tool.out, "\n2\n");
    EXPECT_NE(tool.err.find("1 of the lines come after the end of track 2"), std::string::npos) << tool.err;
    EXPECT_EQ(tool.err.find("Shift-JIS lacks"), std::string::npos) << tool.err;
    EXPECT_EQ(read_host_file("out.wrd"), "6\r\n# 2#\r\n"
                                         " 0:10:00= 1\r\none\r\n"
                                         " 0:12:00= 1\r\ntwo\r\n"
                                         " 0:14:00= 1\r\ntwo\r\n"
                                         " 0:15:00= 1\r\n" + kKanjiSjis + "\r\n"
                                         " 0:16:00= 1\r\n" + cut_sjis + "\r\n"
                                         " 0:17:00= 1\r\n\r\n"
                                         " 0:18:00= 1\r\n");
}

// Only the lines on the track are written, timed from its start; remarks
// and the end stamp are no lines.
TEST_F(TrackTools, WrdBecomesLrcOfTheTrack) {
    write_host_file("in.wrd", "6\r\n# 2#\r\n 0: 5:00= 1\r\ntrack one\r\n 0:10:00= 1\r\n" + kKanjiSjis +
                                  "\r\n# a remark\r\n 0:12:00= 1\r\n\r\n 0:19:00= 1\r\nnext track\r\n 0:18:00= 1\r\n");
    ToolRun tool = run(wrd2lrc, {"wrd2lrc", "2", "in.wrd", "out.lrc"});
    ASSERT_EQ(tool.status, 0) << tool.out << tool.err;
    EXPECT_NE(tool.err.find("2 of the lines lie outside track 2"), std::string::npos) << tool.err;
    EXPECT_EQ(read_host_file("out.lrc"), "[00:00.67]" + kKanjiUtf8 + "\n[00:02.67]\n");
}

// A stamp at every second of a track comes back to the same second, on
// tracks that start at different fractions of a second.
TEST_F(TrackTools, EverySecondSurvivesTheRoundTrip) {
    for (int track = 1; track <= 3; ++track) {
        int start = (track - 1) * kTrackSectors, end = start + kTrackSectors;
        std::string stamps;
        int count = 0;
        for (int second = (start + 74) / 75; second * 75 <= end; ++second, ++count) {
            char stamp[16];
            std::snprintf(stamp, sizeof stamp, "%2d:%2d:00= 1", second / 60, second % 60);
            stamps += std::string(stamp) + "\r\nline " + std::to_string(second) + "\r\n";
        }
        char end_stamp[16];
        std::snprintf(end_stamp, sizeof end_stamp, "%2d:%2d:00= 1", end / 4500, end / 75 % 60);
        std::string wrd = std::to_string(count) + "\r\n# " + std::to_string(track) + "#\r\n" + stamps + end_stamp + "\r\n";
        write_host_file("in.wrd", wrd);
        std::string number = std::to_string(track);
        ASSERT_EQ(run(wrd2lrc, {"wrd2lrc", number, "in.wrd", "mid.lrc"}).status, 0);
        ASSERT_EQ(run(lrc2wrd, {"lrc2wrd", number, "mid.lrc", "out.wrd"}).status, 0);
        EXPECT_EQ(read_host_file("out.wrd"), wrd) << "track " << track << "\n" << read_host_file("mid.lrc");
    }
}

// An LRC as other players write it: lone CRs, word stamps, characters
// Shift-JIS lacks (one line on stderr counts them).
TEST_F(TrackTools, LrcDialectsConvert) {
    write_host_file("in.lrc", "[00:01.00]<00:01.00>a <00:01.50>b\r[00:02.00]\xF0\x9F\x8E\xB5 \xF0\x9F\x8E\xB6\r");
    ToolRun tool = run(lrc2wrd, {"lrc2wrd", "2", "in.lrc", "out.wrd"});
    ASSERT_EQ(tool.status, 0) << tool.out << tool.err;
    EXPECT_EQ(tool.err, "lrc2wrd: in.lrc: 2 characters that Shift-JIS lacks show as \"?\"\n");
    EXPECT_EQ(read_host_file("out.wrd"), "2\r\n# 2#\r\n 0:10:00= 1\r\na b\r\n 0:11:00= 1\r\n? ?\r\n 0:18:00= 1\r\n");
}

// The errors as the timing tool reports them, with each tool's own name.
TEST_F(TrackTools, ErrorsAreTheTimingToolsAndEndWithMinusOne) {
    write_host_file("in.txt", "[00:01.00]x\n");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"usage", {"2", "in.txt"}, "\nNAME [track] [inputfile] [outputfile]\n"},
        {"no input", {"2", "missing.txt", "out.x"}, "\nfile not found\n"},
        {"track above the disc", {"4", "in.txt", "out.x"}, "\n4\n\ncd track [1]-[3]"},
        {"output not creatable", {"2", "in.txt", "nodir/out.x"}, "\nfile not created: nodir/out.x\n"},
        {"output under a file", {"2", "in.txt", "in.txt/out.x"}, "\nfile not created: in.txt/out.x\n"},
    };
    for (auto [name, tool] : {std::pair<std::string, Tool>{"lrc2wrd", lrc2wrd}, {"wrd2lrc", wrd2lrc}}) {
        for (const auto& c : cases) {
            std::vector<std::string> args = c.args;
            args.insert(args.begin(), name);
            ToolRun result = run(tool, args);
            std::string out = c.out;
            if (out.find("NAME") != std::string::npos) out.replace(out.find("NAME"), 4, name);
            EXPECT_EQ(result.status, -1) << name << ": " << c.name;
            EXPECT_EQ(result.out, out) << name << ": " << c.name;
        }
    }
}

// The file size limit of this process lowered for a scope, as a full disk
// stops a file partway: writes beyond it fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// A write that fails, at once on a full device or partway through a file,
// ends the run with -1 and a line naming the file; a partial file is
// removed, a device is left alone.
TEST_F(TrackTools, FailedWritesAreReportedAndTheirPartialOutputRemoved) {
    std::string lrc, wrd = "41\r\n# 2#\r\n";
    for (int i = 0; i < 40; ++i) {
        const std::string text = "line " + std::to_string(i);
        lrc += "[00:0" + std::to_string(1 + i / 10) + "." + std::to_string(i % 10) + "0]" + text + "\n";
        wrd += " 0:1" + std::to_string(i / 10) + ":00= 1\r\n" + text + "\r\n";
    }
    write_host_file("in.lrc", lrc);
    write_host_file("in.wrd", wrd + " 0:18:00= 1\r\n");
    const struct {
        const char* name;
        Tool tool;
        const char* input;
    } tools[] = {{"lrc2wrd", lrc2wrd, "in.lrc"}, {"wrd2lrc", wrd2lrc, "in.wrd"}};
    for (const auto& t : tools) {
        ToolRun full = run(t.tool, {t.name, "2", t.input, "/dev/full"});
        EXPECT_EQ(full.status, -1) << t.name << full.err;
        EXPECT_NE(full.err.find(std::string(t.name) + ": /dev/full could not be written: No space left on device"),
                  std::string::npos)
            << full.err;
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << t.name;

        ToolRun cut;
        {
            // Room for the captured stdout and stderr, not for the output.
            const FileSizeLimit limit(200);
            cut = run(t.tool, {t.name, "2", t.input, "out.x"});
        }
        EXPECT_EQ(cut.status, -1) << t.name << cut.err;
        EXPECT_NE(cut.err.find(std::string(t.name) + ": out.x could not be written: File too large"), std::string::npos)
            << cut.err;
        EXPECT_FALSE(std::filesystem::exists("out.x")) << t.name;

        ToolRun whole = run(t.tool, {t.name, "2", t.input, "out.x"});
        EXPECT_EQ(whole.status, 0) << t.name << whole.err;
        EXPECT_GT(std::filesystem::file_size("out.x"), 200u) << t.name;
    }
}

}  // namespace
