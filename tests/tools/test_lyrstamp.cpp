/*
 * Tests the parts of the lyric timing tool from the bottom up, then the tool as a whole. The CD
 * calls run against a silent three-track disc while a spy records each request, so the tests check
 * the traffic to the drive as well as the results. The line reader and the number formatter are
 * driven by tables of cases. The last test feeds a whole run from a script of key presses and
 * inspects the file it writes.
 */
#include "tools/lyrstamp/lyrstamp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cd/cdplay.h"
#include "cd_request_spy.h"
#include "pc/dosfs.h"
#include "host/script.h"
#include "host/script_testing.h"
#include "scratch_dir.h"
#include "test_discs.h"
#include "pc/machine_testing.h"

namespace {

// Clearing the spy at the end of SetUp drops the requests made while starting up, so a test counts
// only its own. The scratch directory is a member, so it exists before SetUp writes the disc and
// outlasts TearDown.
class UncachedRequests : public testing::Test {
protected:
    void SetUp() override {
        boot_with_spy(make_silent_disc(".", "disc", 3, 750));
        CD_DrvSet();
        spy.sent.clear();
    }
    void TearDown() override { cdrom_shutdown(); }
    ScratchDir dir_;
};

// The tool's layer moves exactly the control block's N bytes.
TEST_F(UncachedRequests, IoctlMovesExactlyTheBlock) {
    // The fill makes untouched memory visible: the block is one byte long, so only the first of
    // the eight recorded bytes may differ from 0xEE.
    fill_free_memory(0xEE);
    CD_Eject();
    ASSERT_EQ(spy.sent.size(), 1u);
    EXPECT_EQ(spy.sent[0].transfer, (std::vector<uint8_t>{0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(spy.sent[0].request[18], 1);
}

// Five calls must give five requests. CD_Locate is called twice at an unchanged position because a
// remembered answer would leave the count at four.
TEST_F(UncachedRequests, EveryQueryAsksTheDrive) {
    int lowest = 0, highest = 0, leadout = 0;
    EXPECT_EQ(CD_GetDiskInfo(&lowest, &highest, &leadout), 0);
    EXPECT_EQ(highest, 3);
    CD_Play(750, 1500);
    EXPECT_EQ(CD_ChkDrive(), kDrivePlaying);
    EXPECT_EQ(CD_Locate(), 750);
    EXPECT_EQ(CD_Locate(), 750);
    EXPECT_EQ(spy.sent.size(), 5u);
}

std::vector<std::string> lines_read(const std::string& bytes) {
    write_host_file("in.txt", bytes);
    FILE* file = dos_fopen("in.txt", "r");
    std::vector<std::string> lines;
    // The longest line fills this exactly: 98 bytes of text, the line feed and the terminating
    // NUL.
    char buffer[100];
    while (kfgets(buffer, file) == 0) lines.push_back(buffer);
    std::fclose(file);
    return lines;
}

TEST(Kfgets, EveryLineEndsInOneLineFeedAndLongLinesAreCut) {
    ScratchDir dir;
    // One two-byte Shift-JIS character. After 97 letters it would end at byte 99, one past the
    // limit of 98, so the whole character is dropped and 97 letters remain.
    const std::string kana = "\x82\xa0";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"line ends", "one\r\ntwo\n\nlast", {"one\n", "two\n", "\n", "last\n"}},
        {"98 bytes fit", std::string(98, 'a') + "\nb\n", {std::string(98, 'a') + "\n", "b\n"}},
        {"99 and more are cut", std::string(99, 'a') + "\n" + std::string(150, 'c') + "\nd",
         {std::string(98, 'a') + "\n", std::string(98, 'c') + "\n", "d\n"}},
        {"a character is not split", std::string(97, 'a') + kana + "\n", {std::string(97, 'a') + "\n"}},
        {"empty file", "", {}},
        {"NUL bytes are left out", std::string("a\0b\n\0\n", 6) + kana[0] + std::string(1, '\0') + "c\n",
         {"ab\n", "\n", kana.substr(0, 1) + "c\n"}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines_read(c.bytes), c.lines) << c.name;
}

TEST(I2a, TwoCharactersWithABlankForTens) {
    const struct {
        int n;
        const char* text;
    } cases[] = {{0, " 0"}, {5, " 5"}, {10, "10"}, {12, "12"}, {59, "59"}, {99, "99"}};
    for (const auto& c : cases) {
        // Room for two characters and the NUL, which is why the cases stop at 99.
        char text[3];
        i2a(c.n, text);
        EXPECT_STREQ(text, c.text) << c.n;
    }
}

// The table holds 999 lines and the blank entry; the rest of a longer text
// is dropped with a line on stderr.
TEST(Lyrstamp, TextsOfMoreThan999LinesAreCut) {
    ScratchDir dir;
    setenv("VELCORA_CD", make_silent_disc(".", "disc", 2, 750).c_str(), 1);
    machine_boot_for_tests();
    cdrom_boot();
    std::string text;
    for (int i = 1; i <= 1005; ++i) text += "line " + std::to_string(i) + "\n";
    write_host_file("in.txt", text);
    std::string keys = "key";
    // One key for each stamp expected: 999 lines kept from the 1005, plus the blank entry, which
    // is also the count of 1000 that heads the output.
    for (int i = 0; i < 1000; ++i) keys += " 32";
    std::string error;
    ASSERT_EQ(script_load(keys + "\n", &error), 0) << error;
    char program[] = "lyrstamp", track[] = "2", input[] = "in.txt", output[] = "out.wrd";
    char* argv[] = {program, track, input, output};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = lyrstamp(4, argv);
    // The text is not needed, but the capture has to be ended.
    testing::internal::GetCapturedStdout();
    std::string complaint = testing::internal::GetCapturedStderr();
    cdrom_shutdown();
    EXPECT_EQ(status, 0);
    EXPECT_NE(complaint.find("more than 999 lines"), std::string::npos) << complaint;
    std::string written = read_host_file("out.wrd");
    EXPECT_EQ(written.substr(0, 6), "1000\r\n");
    EXPECT_NE(written.find("line 999\r\n"), std::string::npos);
    EXPECT_EQ(written.find("line 1000"), std::string::npos);
    // count, track line, 1000 stamp and text pairs, end stamp
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2 + 2000 + 1);
}

}  // namespace
