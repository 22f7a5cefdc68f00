#include <gtest/gtest.h>

#include <string>

#include "pc/bios.h"

namespace {

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(TextScreen, ShiftJisBecomesUtf8) {
    struct Case {
        std::string sjis;
        std::string utf8;
    };
    const Case cases[] = {
        {"Velcora 1.0 \\~", "Velcora 1.0 \\~"},
        {"\x93\xFA\x96\x7B\x8C\xEA", "日本語"},
        {"\xB1\xDD\xA1", "ｱﾝ｡"},                      // half-width katakana are single bytes
        {"\x87\x40\xFA\x40", "①ⅰ"},                    // the vendor rows of the code page
        {"\x80 \xA0 \xFD", kBad + " " + kBad + " " + kBad},  // bytes of no character
        {"\x81\x20z", kBad + " z"},                    // a lead byte without its trail
        {"end\x82", "end" + kBad},                     // a lead byte cut off by the end
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(sjis_to_utf8(c.sjis), c.utf8) << c.utf8;
}

TEST(TextScreen, Utf8BecomesShiftJis) {
    struct Case {
        std::string utf8;
        std::string sjis;
    };
    const Case cases[] = {
        {"日本語 ﾃｽﾄ", "\x93\xFA\x96\x7B\x8C\xEA \xC3\xBD\xC4"},
        {"a\xF0\x9F\x98\x80" "b", "a?b"},  // a character Shift-JIS lacks: one "?"
        {"a\xFF" "b", "a?b"},              // a byte that starts nothing
        {"a\xE6\x97", "a?"},               // a character cut off by the end
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_to_sjis(c.utf8), c.sjis) << c.utf8;
}

TEST(TextScreen, WritesUtf8ToTheTerminal) {
    testing::internal::CaptureStdout();
    int written = dos_printf("%s %d%%\n", "\x89\xB9\x97\xCA", 80);  // 音量 (volume)
    dos_puts("\x83\x65\x83\x58\x83\x67");                          // テスト
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "音量 80%\nテスト\n");
    EXPECT_EQ(written, 9) << "bytes as the system wrote them";
}

}  // namespace
