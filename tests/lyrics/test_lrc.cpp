/*
 * Feeds whole lyric files as byte strings to lrc_parse and compares the resulting lines, in order,
 * with expected pairs of milliseconds and Shift-JIS text. The tables cover time stamps and the
 * offset tag, text encodings, the habits of other players, and the count of characters that
 * Shift-JIS lacks. Cases share no state, so a new one can be added to a table at any place.
 */
#include "lyrics/lrc.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Timed = std::vector<std::pair<int, std::string>>;

// Reduces the lines to plain pairs, so one EXPECT_EQ checks times, texts, order and number of
// lines together.
Timed timed(const std::vector<LrcLine>& lines) {
    Timed out;
    for (const LrcLine& line : lines) out.emplace_back(line.ms, line.text);
    return out;
}

TEST(LrcParse, StampsTagsAndOffsetAsUsersHaveThem) {
    // Fractions are decimal: .5 is 500 ms and .34 is 340 ms, and a third field after a colon
    // counts as hundredths. Lines with equal times keep their file order, as c and e do at 62340.
    // A positive offset is subtracted, 2000 - 500 = 1500, and may lead below zero, 200 - 500 =
    // -300. It also applies to lines that stand before its tag.
    const struct {
        const char* name;
        std::string bytes;
        Timed lines;
    } cases[] = {
        {"stamp forms", "[01:02]a\n[01:02.5]b\n[01:02.34]c\n[01:02.345]d\n[1:02:34]e\n[100:00.00]f\n",
         {{62000, "a"}, {62340, "c"}, {62340, "e"}, {62345, "d"}, {62500, "b"}, {6000000, "f"}}},
        {"several stamps share a line, time order", "[00:10.00][00:05.00]chorus\r\n[00:07.00]  verse  \r\n",
         {{5000, "chorus"}, {7000, "verse"}, {10000, "chorus"}}},
        {"tags skipped, offset shows lines sooner",
         "[ar:Someone]\n[ti:Song]\n[offset:+500]\n[length: 03:20]\n[00:02.00]x\n[00:00.20]y\n",
         {{-300, "y"}, {1500, "x"}}},
        {"negative offset", "[00:02.00]x\n[Offset: -250]\n", {{2250, "x"}}},
        {"empty text is a blank line", "[00:01.00]x\n[00:04.00]\n", {{1000, "x"}, {4000, ""}}},
        {"not stamps", "plain words\n[Chorus]\n[00:60.00]bad seconds\n[00:01.]x\n[00:01.00", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(timed(lrc_parse(c.bytes)), c.lines) << c.name;
}

// UTF-8 with or without its mark becomes Shift-JIS; CP932 stays as it is.
TEST(LrcParse, TextBecomesShiftJis) {
    const std::string kanji_sjis = "\x8a\xbf\x8e\x9a";         // 漢字
    const std::string kanji_utf8 = "\xe6\xbc\xa2\xe5\xad\x97";  // 漢字
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF[00:01.00]" + kanji_utf8 + "\n"},
        {"UTF-8", "[00:01.00]" + kanji_utf8 + "\n"},
        {"CP932", "[00:01.00]" + kanji_sjis + "\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(timed(lrc_parse(c.bytes)), (Timed{{1000, kanji_sjis}})) << c.name;
}

// As other players write it: line ends of any kind, mixed; word stamps of
// enhanced LRC dropped from the text, the leading stamp kept.
TEST(LrcParse, DialectsOfOtherPlayers) {
    // A stamp inside the text gives no line of its own, and no blank takes its place:
    // "two[00:06.00]three" becomes "twothree" at the leading 5000 ms. Blanks left at the end are
    // trimmed.
    const struct {
        const char* name;
        std::string bytes;
        Timed lines;
    } cases[] = {
        {"lone CR", "[00:01.00]a\r[00:02.00]b\r", {{1000, "a"}, {2000, "b"}}},
        {"mixed line ends", "[00:01.00]a\r\n[00:02.00]b\n[00:03.00]c\r[00:04.00]d", {{1000, "a"}, {2000, "b"}, {3000, "c"}, {4000, "d"}}},
        {"blank lines of each kind", "\r\r\n\n[00:01.00]a\r\r", {{1000, "a"}}},
        {"angle word stamps", "[00:01.00]<00:01.00>Hello <00:01.60>big <00:02.10>world\n", {{1000, "Hello big world"}}},
        {"inline square stamps", "[00:05.00]one [00:05.50]two[00:06.00]three\n", {{5000, "one twothree"}}},
        {"a trailing word stamp", "[00:01.00]end <00:03.00>\n", {{1000, "end"}}},
        {"brackets that are no stamps stay", "[00:01.00]<b>[x] a<12>\n", {{1000, "<b>[x] a<12>"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(timed(lrc_parse(c.bytes)), c.lines) << c.name;
}

// Characters Shift-JIS has no form for become "?" and are counted, once per
// line of the file however many stamps share it.
TEST(LrcParse, CountsCharactersShiftJisLacks) {
    const struct {
        const char* name;
        std::string bytes;
        int lacking;
        Timed lines;
    } cases[] = {
        {"none", "[00:01.00]abc\n", 0, {{1000, "abc"}}},
        {"an emoji and a Hangul syllable", "[00:01.00]a\xF0\x9F\x8E\xB5" "b\n[00:02.00]\xEA\xB0\x80\n", 2, {{1000, "a?b"}, {2000, "?"}}},
        {"two stamps, one line", "[00:01.00][00:03.00]\xF0\x9F\x8E\xB5\n", 1, {{1000, "?"}, {3000, "?"}}},
        {"tag lines are not lyrics", "[ti:\xF0\x9F\x8E\xB5]\n[00:01.00]x\n", 0, {{1000, "x"}}},
    };
    for (const auto& c : cases) {
        // Starts at -1, so an expected 0 shows that the parser wrote the count itself.
        int lacking = -1;
        EXPECT_EQ(timed(lrc_parse(c.bytes, &lacking)), c.lines) << c.name;
        EXPECT_EQ(lacking, c.lacking) << c.name;
    }
}

}  // namespace
