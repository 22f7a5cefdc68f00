#include "base/shift_jis.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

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

// Converts with iconv; at a byte sequence it cannot convert, writes
// `replacement`, skips the bytes `skip` counts (at least one, at most what
// is left) and counts it in `replaced` when that is given.
template <typename Skip>
std::string convert(const char* to, const char* from, const std::string& text,
                    const char* replacement, Skip skip, int* replaced = nullptr) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        static bool told = false;
        if (!told) std::fprintf(stderr, "text screen: iconv cannot convert %s to %s\n", from, to);
        told = true;
        return text;
    }
    std::string result;
    std::vector<char> chunk(4 * text.size() + 16);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    while (in_left > 0) {
        char* out = chunk.data();
        size_t out_left = chunk.size();
        size_t done = iconv(converter, &in, &in_left, &out, &out_left);
        result.append(chunk.data(), size_t(out - chunk.data()));
        if (done != size_t(-1) || errno == E2BIG) continue;
        // EILSEQ, or EINVAL for a sequence cut off at the end of the text.
        result += replacement;
        if (replaced != nullptr) ++*replaced;
        size_t skipped = skip(in, in_left);
        in += skipped;
        in_left -= skipped;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return result;
}

}  // namespace

std::string sjis_to_utf8(const std::string& sjis, int* unreadable) {
    // A bad lead byte is dropped alone, so the byte after it is read afresh.
    if (unreadable != nullptr) *unreadable = 0;
    return convert("UTF-8", "CP932", sjis, kReplacementCharacter,
                   [](const char*, size_t) { return size_t(1); }, unreadable);
}

std::string utf8_to_sjis(const std::string& utf8, int* lacking) {
    // A character Shift-JIS lacks, or a broken sequence, becomes one "?".
    if (lacking != nullptr) *lacking = 0;
    return convert("CP932", "UTF-8", utf8, "?", utf8_sequence_length, lacking);
}

uint32_t sjis_double_byte_code_point(uint16_t code) {
    // One converter for the program's life: the font service asks for
    // every glyph drawn.
    static const iconv_t decoder = iconv_open("UTF-32LE", "CP932");
    if (decoder == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[2] = {char(code >> 8), char(code & 0xFF)};
    unsigned char out[8];
    char* in_next = in;
    char* out_next = reinterpret_cast<char*>(out);
    size_t in_left = sizeof in, out_left = sizeof out;
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    const size_t converted = iconv(decoder, &in_next, &in_left, &out_next, &out_left);
    // Two single-byte characters (a "code" whose high byte is no lead byte) are not one character.
    if (converted == size_t(-1) || sizeof out - out_left != 4) return 0;
    return out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24;
}
