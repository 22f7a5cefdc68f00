// Files the player did not write and cannot trust, as a careless user or
// another user leaves them: malformed sheets, FIFOs where files belong.
// Whatever they hold, the player says what it made of them in one line
// and goes on; nothing ends it but the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/support_run.h"
#include "segment_reader.h"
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

}  // namespace
