// A disc's own texts made fit for the system: Shift-JIS, no NUL bytes or
// control characters, the blanks around them gone, "?" counted.
#include "media/disc_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "pc/bios.h"

namespace {

using namespace std::string_literals;

TEST(DiscTexts, TagsAndCdTextAsTheyComeBecomeShiftJis) {
    const struct {
        const char* name;
        std::string in;
        std::string out;
        std::vector<std::string> said;
    } cases[] = {
        {"plain", "Title", "Title", {}},
        {"blanks around", " \t Title \r\n", "Title", {}},
        {"kanji", "\xe6\xbc\xa2\xe5\xad\x97", "\x8a\xbf\x8e\x9a", {}},
        {"NUL inside", "Ti\0tle"s, "Ti", {"d: the title holds a NUL byte; what follows it is left out"}},
        {"NUL at the end", "Title\0\0"s, "Title", {"d: the title holds a NUL byte; what follows it is left out"}},
        {"control bytes", "a\x1b[31mb", "", {"d: the title holds control characters, no text; it is left out"}},
        {"C1 control", "a\xc2\x85" "b", "", {"d: the title holds control characters, no text; it is left out"}},
        {"lacking and broken", "\xea\xb0\x80 \xff", "? ?",
         {"d: 2 characters of the disc's texts that Shift-JIS lacks show as \"?\""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> said;
        DiscTexts texts = disc_texts_in_sjis({c.in, "", {}}, "d", utf8_to_sjis, &said);
        EXPECT_EQ(texts.title, c.out) << c.name;
        EXPECT_EQ(said, c.said) << c.name;
    }
}

// A track title left out leaves no entry: the track keeps its default.
TEST(DiscTexts, TrackTitlesLeftOutHaveNoEntry) {
    std::vector<std::string> said;
    DiscTexts texts = disc_texts_in_sjis({"", "", {{1, "one"}, {2, "  "}, {3, "\x01"}}}, "d", utf8_to_sjis, &said);
    EXPECT_EQ(texts.track_titles, (std::map<int, std::string>{{1, "one"}}));
    EXPECT_EQ(said.size(), 1u);
}

// UTF-8 first; CP932 only with a double-byte character in it; else Latin-1.
TEST(TextEncoding, UnknownTextIsToldApart) {
    const struct {
        const char* name;
        std::string in, utf8;
    } cases[] = {
        {"ascii", "abc", "abc"},
        {"utf8", "caf\xc3\xa9", "caf\xc3\xa9"},
        {"cp932", "\x8a\xbf\x8e\x9a", "\xe6\xbc\xa2\xe5\xad\x97"},
        {"half-width katakana alone is Latin-1", "\xb1\xb2", "\xc2\xb1\xc2\xb2"},
        {"latin1", "caf\xe9", "caf\xc3\xa9"},
        {"a lead byte without its trail is Latin-1", "\x8a", "\xc2\x8a"},
    };
    for (const auto& c : cases) EXPECT_EQ(unknown_text_to_utf8(c.in), c.utf8) << c.name;
}

}  // namespace
