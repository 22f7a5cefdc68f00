/*
 * Guesses the encoding of unlabelled text and converts it to UTF-8, and finds control characters
 * in UTF-8. The guess goes from the strictest test to the loosest: UTF-8, then CP932, then
 * Latin-1, which accepts any bytes and so must come last.
 */
#include "base/text_encoding.h"

#include "base/shift_jis.h"

namespace {

// The gap from 0xA0 to 0xDF holds CP932's single-byte half-width katakana.
bool sjis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool has_double_byte(const std::string& bytes) {
    for (unsigned char c : bytes) {
        if (sjis_lead(c)) return true;
    }
    return false;
}

// The whole text from CP932, or false when a byte of it is not CP932.
bool strict_from_cp932(const std::string& bytes, std::string* utf8) {
    int unreadable = 0;
    *utf8 = sjis_to_utf8(bytes, &unreadable);
    return unreadable == 0;
}

}  // namespace

bool valid_utf8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        // The first byte's high bits give the number of bytes to follow, 2 for 0xE3; 4 marks a
        // byte that cannot start a character.
        size_t follow = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        if (follow == 4 || (follow == 1 && c < 0xC2) || i + follow >= bytes.size()) return false;
        for (size_t k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        i += follow + 1;
    }
    return true;
}

std::string unknown_text_to_utf8(const std::string& bytes) {
    if (valid_utf8(bytes)) return bytes;
    std::string utf8;
    if (has_double_byte(bytes) && strict_from_cp932(bytes, &utf8)) return utf8;
    return latin1_to_utf8(bytes);
}

std::string latin1_to_utf8(const std::string& bytes) {
    std::string utf8;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            utf8 += char(c);
        } else {
            // 0xE9 becomes 0xC3 0xA9.
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

bool has_control_characters(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080 to U+009F are written 0xC2 0x80 to 0xC2 0x9F; a no-break space, 0xC2 0xA0,
        // passes.
        if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) return true;
    }
    return false;
}
