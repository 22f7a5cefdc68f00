/*
 * Feeds velcora.ini contents to tokread and checks what reaches the global table, tokpal with its
 * count maxtokpal, both directly and through TokGet. A line passes through kfgets, which cuts it
 * at 99 bytes, then becomes a key in capitals and a value, each cut to its field. The table is
 * shared by all the tests of a process. The last tests take the line reader and the string helpers
 * by themselves.
 */
#include "base/tok.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/dosfs.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"

namespace {

// What a lookup leaves in a buffer that held this before: an absent key
// leaves it, a key with an empty value empties it.
constexpr char kUntouched[] = "untouched";

// The buffer is as large as a stored field, so the longest value fits with its terminator.
std::string lookup(const char* name) {
    char value[kTokFieldBytes];
    std::strcpy(value, kUntouched);
    TokGet(name, value);
    return value;
}

// Writes to the current directory, so callers make their ScratchDir first.
void read_ini(const std::string& contents) {
    write_host_file("velcora.ini", contents);
    tokread();
}

// Every entry is terminated inside its field.
void expect_table_intact() {
    // These bounds come first because the loop indexes the table by maxtokpal. strnlen returns the
    // limit itself when it meets no terminator, so a smaller result proves that there is one
    // inside the field.
    ASSERT_GE(maxtokpal, 0);
    ASSERT_LE(maxtokpal, kTokEntries);
    for (int i = 0; i < maxtokpal; ++i) {
        EXPECT_LT(strnlen(tokpal[i].key, kTokFieldBytes), size_t(kTokFieldBytes));
        EXPECT_LT(strnlen(tokpal[i].value, kTokFieldBytes), size_t(kTokFieldBytes));
    }
}

}  // namespace

TEST(Tok, ReadsTheFileAsTheUserWroteIt) {
    const std::string nineteen(19, 'K');
    std::string twenty_one_lines;
    // One line more than the table has room for.
    for (int i = 1; i <= 21; ++i) twenty_one_lines += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    const struct {
        const char* what;
        std::string ini;
        std::string name;
        std::string value;
        // Entries stored, not distinct keys: with "SB=YES" and then "SB=NO" both lines take a
        // place, and the lookup gives the later.
        int entries;
    } cases[] = {
        {"small letters in the key", "sb=YES\r\n", "SB", "YES", 1},
        {"small letters in the name", "SB=YES\r\n", "sb", "YES", 1},
        {"values keep their case", "SB=yes\r\n", "SB", "yes", 1},
        {"spaces around =", "  SB  =   YES   \r\n", "SB", "YES", 1},
        {"words after the value", "SB=YES and more words\r\n", "SB", "YES", 1},
        {"a comment", "REM SB=YES\r\n", "SB", kUntouched, 0},
        {"a bare comment", "REM\r\n", "REM", kUntouched, 0},
        {"a word that begins with REM", "REMARK=1\r\n", "REMARK", "1", 1},
        {"the later line wins", "SB=YES\r\nSB=NO\r\n", "SB", "NO", 2},
        {"a tab stays in the key", "\tSB=YES\r\n", "SB", kUntouched, 1},
        {"a tab stays in the value", "SB=YES\t\r\n", "SB", "YES\t", 1},
        {"an empty value", "CDINFO=\r\n", "CDINFO", "", 1},
        {"a line without =", "CLPCI\r\n", "CLPCI", "", 1},
        {"blank lines", "\r\n   \r\n\nPAL=YES\r\n", "PAL", "YES", 1},
        {"LF line ends", "GUILOOP=1\nCDINFO=10\n", "CDINFO", "10", 2},
        {"no line end at the end", "CDINFO=10", "CDINFO", "10", 1},
        {"a long key is cut", nineteen + "TAIL=1\r\n", nineteen + "TAIL", kUntouched, 1},
        {"the cut key", nineteen + "TAIL=1\r\n", nineteen, "1", 1},
        {"a long value is cut", "SB_ADDRESS=0123456789ABCDEFGHIJ\r\n", "SB_ADDRESS", "0123456789ABCDEFGHI", 1},
        {"the 20th entry is kept", twenty_one_lines, "K20", "20", 20},
        {"the 21st entry is ignored", twenty_one_lines, "K21", kUntouched, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        // The table outlives a case, so its count is put back to none by hand.
        maxtokpal = 0;
        read_ini(c.ini);
        EXPECT_EQ(lookup(c.name.c_str()), c.value);
        EXPECT_EQ(maxtokpal, c.entries);
        expect_table_intact();
    }
}

TEST(Tok, KeysAreStoredInCapitals) {
    ScratchDir dir;
    read_ini("mframe = Yes\r\n");
    ASSERT_EQ(maxtokpal, 1);
    // Looked at in the table itself, because a lookup ignores the case of the name and would
    // succeed either way.
    EXPECT_STREQ(tokpal[0].key, "MFRAME");
    EXPECT_STREQ(tokpal[0].value, "Yes");
}

TEST(Tok, MissingFileSaysSoAndLeavesTheTableEmpty) {
    machine_boot_for_tests();
    ScratchDir dir;
    testing::internal::CaptureStdout();
    tokread();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ini file not found\n");
    EXPECT_EQ(maxtokpal, 0);
    EXPECT_EQ(lookup("SB"), kUntouched);
}

TEST(Tok, BinaryContentGivesATerminatedTable) {
    ScratchDir dir;
    std::string ini = "SB=YES\r\n";
    for (int round = 0; round < 3; ++round) {
        // Every byte value in turn, so NUL, line ends, "=" and the lead bytes of double-byte
        // characters all occur, amid other bytes.
        for (int byte = 0; byte < 256; ++byte) ini += static_cast<char>(byte);
    }
    // The length is given because the text has a NUL in it, at which a string built without one
    // would end.
    ini += std::string("\x81=\x81\0=\xff", 6);  // ends in a lead byte and a NUL, no line end
    read_ini(ini);
    expect_table_intact();
    EXPECT_EQ(lookup("SB"), "YES");
}

TEST(Tok, TenMegabyteLineIsReadInPieces) {
    ScratchDir dir;
    // The first piece of 99 bytes is "SB=YES " and 92 of the x's, and its value ends at the space.
    // Nineteen more pieces of x's fill the other places of the table, so the PAL line finds none
    // left.
    read_ini("SB=YES " + std::string(10 * 1024 * 1024, 'x') + "\r\nPAL=YES\r\n");
    expect_table_intact();
    EXPECT_EQ(lookup("SB"), "YES");
    // The rest of the line comes as 99-byte lines of their own, each a key
    // without "=", until the table is full.
    ASSERT_EQ(maxtokpal, kTokEntries);
    EXPECT_STREQ(tokpal[1].key, std::string(19, 'X').c_str());
    EXPECT_STREQ(tokpal[1].value, "");
    EXPECT_EQ(lookup("PAL"), kUntouched);
}

TEST(Tok, KfgetsCutsLinesAt99BytesAndKeepsTheBufferAtTheEnd) {
    ScratchDir dir;
    const std::string long_line(250, 'a');
    write_host_file("lines.txt", "first\r\n\r\n" + long_line + "\nlast");
    FILE* file = dos_fopen("LINES.TXT", "r");
    ASSERT_NE(file, nullptr);
    // The 250 letters come back as 99 + 99 + 52. The empty second line still returns 0, which
    // tells a blank line from the end of the file.
    const std::string expected[] = {"first", "", long_line.substr(0, 99), long_line.substr(99, 99),
                                    long_line.substr(198), "last"};
    char buffer[100];
    for (const std::string& line : expected) {
        ASSERT_EQ(kfgets(buffer, file), 0);
        EXPECT_EQ(std::string(buffer), line);
    }
    EXPECT_EQ(kfgets(buffer, file), -1);
    EXPECT_STREQ(buffer, "last");
    std::fclose(file);
}

TEST(Tok, ToupperSkipsTheSecondByteOfADoubleByteCharacter) {
    // A lead byte is 81h-9Fh or E0h-FCh, and the byte after it is kept even when it looks like a
    // small letter. In 82h 61h "b" the 61h stays and only the "b" changes. After a lead byte at
    // the very end the scan must not step over the terminator. That literal is in two parts
    // because a hex escape would take the "b" as another digit.
    const struct {
        std::string text;
        std::string upper;
    } cases[] = {
        {"abc xyz{}@`", "ABC XYZ{}@`"},
        {"\x82\x61" "b", "\x82\x61" "B"},  // lead 82h: its trail byte "a" stays
        {"\x81z\x9fz\xe0z\xfcz", "\x81z\x9fz\xe0z\xfcz"},  // the ends of both lead ranges
        {"\x80z\xa0z\xdfz\xfdz", "\x80Z\xa0Z\xdfZ\xfdZ"},  // just outside them
        {"a\x81", "A\x81"},  // a lead byte before the terminator
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        touppers(text.data());
        EXPECT_EQ(text, c.upper) << c.text;
    }
}

TEST(Tok, TextHelpersCutAtSpacesAndFindEquals) {
    // toks gives the index of the first "=", or the length when there is none: 6 for "  KEY = V",
    // 4 for a tab and "KEY". kStrCutSb on a text that begins with a space leaves nothing, so
    // leading spaces have to go first.
    const struct {
        std::string text;
        std::string without_leading_spaces;
        std::string up_to_first_space;
        int equals_at;
    } cases[] = {
        {"  KEY = V", "KEY = V", "", 6},
        {"KEY=V W", "KEY=V W", "KEY=V", 3},
        {"\tKEY", "\tKEY", "\tKEY", 4},
        {"", "", "", 0},
        {"==", "==", "==", 0},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        kStrCutSpace(text.data());
        // The helpers shorten the text in place and the std::string keeps its old size, so the
        // comparison goes through c_str(), which ends at the new terminator.
        EXPECT_EQ(text.c_str(), c.without_leading_spaces) << c.text;
        // A fresh copy, since the first helper has changed the text.
        text = c.text;
        kStrCutSb(text.data());
        EXPECT_EQ(text.c_str(), c.up_to_first_space) << c.text;
        EXPECT_EQ(toks(c.text.c_str()), c.equals_at) << c.text;
    }
}
