#include "base/shift_jis.h"

#include "base/cp932_tables.h"

namespace {

// Unicode's tag characters (language tags) carry no text: they are dropped,
// as the C library's converters drop them.
constexpr uint32_t kFirstTag = 0xE0000, kLastTag = 0xE007F;
constexpr const char* kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The bytes of the UTF-8 character (or broken sequence) at `text`: its
// first byte and the continuation bytes after it.
size_t utf8_sequence_length(const char* text, size_t available) {
    size_t length = 1;
    while (length < available && length < 4 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}

// The code point of the well-formed UTF-8 character at `text` (no overlong
// form, no surrogate, at most U+10FFFF) and its length; length 0 when there
// is none there.
uint32_t utf8_character(const char* text, size_t available, size_t* length) {
    const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    *length = 0;
    size_t count;
    uint32_t code_point;
    uint32_t least;
    if (first < 0x80) {
        *length = 1;
        return first;
    } else if (first >= 0xC2 && first <= 0xDF) {
        count = 2, code_point = first & 0x1F, least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        count = 3, code_point = first & 0x0F, least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        count = 4, code_point = first & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (available < count) return 0;
    for (size_t i = 1; i < count; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code_point = code_point << 6 | (byte(i) & 0x3F);
    }
    if (code_point < least || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) return 0;
    *length = count;
    return code_point;
}

void append_utf8(std::string* out, uint32_t code_point) {
    if (code_point < 0x80) {
        *out += char(code_point);
    } else if (code_point < 0x800) {
        *out += char(0xC0 | code_point >> 6);
        *out += char(0x80 | (code_point & 0x3F));
    } else {
        *out += char(0xE0 | code_point >> 12);
        *out += char(0x80 | (code_point >> 6 & 0x3F));
        *out += char(0x80 | (code_point & 0x3F));
    }
}

}  // namespace

std::string sjis_to_utf8(const std::string& sjis, int* unreadable) {
    if (unreadable != nullptr) *unreadable = 0;
    std::string out;
    out.reserve(sjis.size());
    for (size_t at = 0; at < sjis.size();) {
        const auto lead = static_cast<unsigned char>(sjis[at]);
        const int32_t single = kCp932Single[lead];
        if (single >= 0) {
            append_utf8(&out, uint32_t(single));
            ++at;
            continue;
        }
        const uint16_t pair = single == kCp932Lead && at + 1 < sjis.size()
                                  ? kCp932Pairs[lead * 256 + static_cast<unsigned char>(sjis[at + 1])]
                                  : 0;
        if (pair != 0) {
            append_utf8(&out, pair);
            at += 2;
            continue;
        }
        // A bad lead byte is dropped alone, so the byte after it is read afresh.
        out += kReplacementCharacter;
        if (unreadable != nullptr) ++*unreadable;
        ++at;
    }
    return out;
}

std::string utf8_to_sjis(const std::string& utf8, int* lacking) {
    if (lacking != nullptr) *lacking = 0;
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        size_t length;
        const uint32_t code_point = utf8_character(utf8.data() + at, utf8.size() - at, &length);
        if (code_point >= kFirstTag && code_point <= kLastTag) {
            at += length;
            continue;
        }
        const uint16_t code = length != 0 && code_point < 0x10000 ? kCp932Codes[code_point] : kCp932NoCode;
        if (code == kCp932NoCode) {
            // A character Shift-JIS lacks, or a broken sequence, becomes one "?".
            out += '?';
            if (lacking != nullptr) ++*lacking;
            at += utf8_sequence_length(utf8.data() + at, utf8.size() - at);
            continue;
        }
        if (code > 0xFF) out += char(code >> 8);
        out += char(code & 0xFF);
        at += length;
    }
    return out;
}

uint32_t sjis_double_byte_code_point(uint16_t code) {
    const unsigned lead = code >> 8;
    return kCp932Single[lead] == kCp932Lead ? kCp932Pairs[code] : 0;
}
