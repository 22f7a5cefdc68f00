// The Shift-JIS converter's tables against the C library's CP932 converter
// they were read from: every character, every byte pair, and broken input.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/shift_jis.h"

namespace {

// What iconv makes of `text` with the converter's rules for what it cannot
// convert: `replacement` in its place and `skip` bytes dropped.
template <typename Skip>
std::string by_iconv(const char* to, const char* from, const std::string& text, const char* replacement, Skip skip,
                     int* replaced) {
    iconv_t converter = iconv_open(to, from);
    std::string result;
    std::vector<char> chunk(4 * text.size() + 16);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    while (in_left > 0) {
        char* out = chunk.data();
        size_t out_left = chunk.size();
        const size_t done = iconv(converter, &in, &in_left, &out, &out_left);
        result.append(chunk.data(), size_t(out - chunk.data()));
        if (done != size_t(-1) || errno == E2BIG) continue;
        result += replacement;
        ++*replaced;
        const size_t skipped = skip(in, in_left);
        in += skipped;
        in_left -= skipped;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return result;
}

size_t one_byte(const char*, size_t) { return 1; }

size_t utf8_sequence(const char* text, size_t available) {
    size_t length = 1;
    while (length < available && length < 4 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
    return length;
}

std::string utf8_of(uint32_t cp) {
    std::string u;
    if (cp < 0x80) {
        u += char(cp);
    } else if (cp < 0x800) {
        u += {char(0xC0 | cp >> 6), char(0x80 | (cp & 63))};
    } else if (cp < 0x10000) {
        u += {char(0xE0 | cp >> 12), char(0x80 | (cp >> 6 & 63)), char(0x80 | (cp & 63))};
    } else {
        u += {char(0xF0 | cp >> 18), char(0x80 | (cp >> 12 & 63)), char(0x80 | (cp >> 6 & 63)), char(0x80 | (cp & 63))};
    }
    return u;
}

void expect_both_ways_as_iconv(const std::string& text) {
    int expected = 0, got = 0;
    EXPECT_EQ(sjis_to_utf8(text, &got), by_iconv("UTF-8", "CP932", text, "\xEF\xBF\xBD", one_byte, &expected));
    EXPECT_EQ(got, expected);
    expected = got = 0;
    EXPECT_EQ(utf8_to_sjis(text, &got), by_iconv("CP932", "UTF-8", text, "?", utf8_sequence, &expected));
    EXPECT_EQ(got, expected);
}

}  // namespace

TEST(ShiftJis, EveryCharacterEncodesAsTheCLibraryEncodesIt) {
    for (uint32_t cp = 0; cp < 0x110000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string text = utf8_of(cp) + "a";
        int expected = 0, got = 0;
        ASSERT_EQ(utf8_to_sjis(text, &got), by_iconv("CP932", "UTF-8", text, "?", utf8_sequence, &expected))
            << "U+" << std::hex << cp;
        ASSERT_EQ(got, expected) << "U+" << std::hex << cp;
    }
}

TEST(ShiftJis, EveryBytePairDecodesAsTheCLibraryDecodesIt) {
    for (int code = 0; code < 0x10000; ++code) {
        const std::string pair = {char(code >> 8), char(code & 0xFF)};
        int expected = 0, got = 0;
        ASSERT_EQ(sjis_to_utf8(pair, &got), by_iconv("UTF-8", "CP932", pair, "\xEF\xBF\xBD", one_byte, &expected))
            << std::hex << code;
        ASSERT_EQ(got, expected) << std::hex << code;
    }
    EXPECT_EQ(sjis_double_byte_code_point(0x82A0), 0x3042u);  // あ
    EXPECT_EQ(sjis_double_byte_code_point(0x4142), 0u) << "two single-byte characters";
    EXPECT_EQ(sjis_double_byte_code_point(0x8100), 0u) << "a lead byte without its trail";
}

TEST(ShiftJis, BrokenInputIsReplacedAsTheCLibraryWouldAndCounted) {
    const std::string cases[] = {
        "\x82",               // a lead byte at the end
        "\x82\x20x",          // a lead byte before a byte no trail
        "\xA0\xFD\xFE\xFF",   // bytes no character
        "\xC3",               // a cut UTF-8 sequence
        "\xC0\xAF",           // an overlong form
        "\xED\xA0\x80",       // a surrogate
        "\xF4\x90\x80\x80",   // beyond U+10FFFF
        "\x80\x80\x80\x80\x80",  // continuation bytes alone
        "\xE3\x81\x82\x80z",  // a character and a stray continuation byte
        "a\xF3\xA0\x80\x81" "b",  // a tag character
    };
    for (const std::string& text : cases) expect_both_ways_as_iconv(text);
}
