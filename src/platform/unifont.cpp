/*
 * Loads a font from text lines of hexadecimal into tables indexed directly by code point. The file
 * is read whole, cut into lines, and each valid line is decoded and stored at once, so a load that
 * reports an error may still have filled in glyphs. An empty result string means success;
 * otherwise it holds the reason.
 */
#include "platform/unifont.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kPlaneSize = 0x10000;

constexpr std::array<int8_t, 256> kHexValues = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) values['0' + i] = int8_t(i);
    for (int i = 0; i < 6; ++i) {
        values['A' + i] = int8_t(10 + i);
        values['a' + i] = int8_t(10 + i);
    }
    return values;
}();

// The cast matters where char is signed: a byte above 0x7f would otherwise index before the table.
int hex_value(char c) { return kHexValues[uint8_t(c)]; }

// Reads the whole file in one go: parsing from memory is what keeps start-up fast.
bool read_file(const std::string& path, std::string& data, std::string& reason)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = std::string("cannot open (") + std::strerror(errno) + ")";
        return false;
    }
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, got);
    // Asked before fclose, after which the stream is gone; fread returns 0 both at the end and on
    // an error.
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) reason = "cannot be read";
    return !failed;
}

// One line "XXXX:<32 or 64 hex digits>", without its line end. Returns false
// when the line is not a glyph line. Glyphs beyond the BMP are valid but unused.
bool parse_line(const char* p, const char* end, UnifontGlyphs& glyphs)
{
    if (end > p && end[-1] == '\r') --end;
    uint32_t code_point = 0;
    int digits = 0;
    for (; p < end && *p != ':'; ++p) {
        const int value = hex_value(*p);
        // Six digits at most keep the value within 24 bits, so the shift below never loses any.
        if (value < 0 || ++digits > 6) return false;
        code_point = code_point << 4 | uint32_t(value);
    }
    if (p == end || digits == 0) return false;
    ++p;
    const long hex_digits = end - p;
    // The digit count decides the width: 2 * kMaxGlyphBytes digits make a glyph 16 wide, half as
    // many one 8 wide.
    if (hex_digits != 2 * kMaxGlyphBytes && hex_digits != kMaxGlyphBytes) return false;
    uint8_t bitmap[kMaxGlyphBytes];
    for (long i = 0; i < hex_digits / 2; ++i) {
        const int high = hex_value(p[2 * i]);
        const int low = hex_value(p[2 * i + 1]);
        // A bad digit is -1, and -1 combined with anything stays negative.
        if ((high | low) < 0) return false;
        bitmap[i] = uint8_t(high << 4 | low);
    }
    if (code_point < kPlaneSize) glyphs.set(code_point, hex_digits == kMaxGlyphBytes ? 8 : 16, bitmap);
    return true;
}

}  // namespace

// Width 0 marks a code point without a glyph.
UnifontGlyphs::UnifontGlyphs() : widths_(kPlaneSize, 0), bitmaps_(kPlaneSize * kMaxGlyphBytes, 0) {}

int UnifontGlyphs::width(uint32_t code_point) const
{
    return code_point < kPlaneSize ? widths_[code_point] : 0;
}

// Unlike width(), this has no range check: code_point must be below kPlaneSize.
const uint8_t* UnifontGlyphs::bitmap(uint32_t code_point) const
{
    return &bitmaps_[size_t(code_point) * kMaxGlyphBytes];
}

void UnifontGlyphs::set(uint32_t code_point, int width, const uint8_t* bitmap)
{
    widths_[code_point] = uint8_t(width);
    // Two bytes per pixel of width: 16 for a glyph 8 wide, 32 for one 16 wide. Slots have a fixed
    // size, so a narrow glyph leaves the rest of its slot as it was.
    std::memcpy(&bitmaps_[size_t(code_point) * kMaxGlyphBytes], bitmap, size_t(width) * 2);
}

std::string unifont_load(const std::string& path, UnifontGlyphs& glyphs)
{
    std::string data, reason;
    if (!read_file(path, data, reason)) return reason;

    int line_number = 0, bad_lines = 0, first_bad_line = 0, loaded = 0;
    const char* p = data.data();
    const char* const end = p + data.size();
    while (p < end) {
        const char* line_end = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!line_end) line_end = end;
        ++line_number;
        // Empty lines are numbered but count neither as glyphs nor as bad.
        if (line_end > p) {
            if (parse_line(p, line_end, glyphs)) {
                ++loaded;
            } else if (bad_lines++ == 0) {
                first_bad_line = line_number;
            }
        }
        // A last line without a line feed stops here, as stepping over its end would pass the end
        // of the data.
        if (line_end == end) break;
        p = line_end + 1;
    }
    if (bad_lines > 0)
        return std::to_string(bad_lines) + " unreadable line(s), the first is line " +
               std::to_string(first_bad_line);
    if (loaded == 0) return "holds no glyphs";
    return "";
}
