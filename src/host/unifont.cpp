#include "host/unifont.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kPlaneSize = 0x10000;
constexpr size_t kBlockBytes = 1 << 16;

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

int hex_value(char c) { return kHexValues[uint8_t(c)]; }

// One line "XXXX:<32 or 64 hex digits>", without its line end. Returns false
// when the line is not a glyph line. Glyphs beyond the BMP are valid but unused.
bool parse_line(const char* p, const char* end, UnifontGlyphs& glyphs)
{
    if (end > p && end[-1] == '\r') --end;
    uint32_t code_point = 0;
    int digits = 0;
    for (; p < end && *p != ':'; ++p) {
        const int value = hex_value(*p);
        if (value < 0 || ++digits > 6) return false;
        code_point = code_point << 4 | uint32_t(value);
    }
    if (p == end || digits == 0) return false;
    ++p;
    const long hex_digits = end - p;
    if (hex_digits != 2 * kMaxGlyphBytes && hex_digits != kMaxGlyphBytes) return false;
    uint8_t bitmap[kMaxGlyphBytes];
    for (long i = 0; i < hex_digits / 2; ++i) {
        const int high = hex_value(p[2 * i]);
        const int low = hex_value(p[2 * i + 1]);
        if ((high | low) < 0) return false;
        bitmap[i] = uint8_t(high << 4 | low);
    }
    if (code_point < kPlaneSize) glyphs.set(code_point, hex_digits == kMaxGlyphBytes ? 8 : 16, bitmap);
    return true;
}

// The count of lines read, and which of them did not parse.
class LineTally {
public:
    void take(const char* line, const char* end, UnifontGlyphs& glyphs)
    {
        ++line_number_;
        if (end == line) return;
        if (parse_line(line, end, glyphs)) {
            ++loaded_;
        } else {
            note_bad_line();
        }
    }
    void take_bad_line()
    {
        ++line_number_;
        note_bad_line();
    }
    // "" when every line was whole, else a short reason for a message.
    std::string verdict() const
    {
        if (bad_lines_ > 0)
            return std::to_string(bad_lines_) + " unreadable line(s), the first is line " +
                   std::to_string(first_bad_line_);
        if (loaded_ == 0) return "holds no glyphs";
        return "";
    }

private:
    void note_bad_line()
    {
        if (bad_lines_++ == 0) first_bad_line_ = line_number_;
    }
    int line_number_ = 0, bad_lines_ = 0, first_bad_line_ = 0, loaded_ = 0;
};

}  // namespace

UnifontGlyphs::UnifontGlyphs() : widths_(kPlaneSize, 0), bitmaps_(kPlaneSize * kMaxGlyphBytes, 0) {}

int UnifontGlyphs::width(uint32_t code_point) const
{
    return code_point < kPlaneSize ? widths_[code_point] : 0;
}

const uint8_t* UnifontGlyphs::bitmap(uint32_t code_point) const
{
    return &bitmaps_[size_t(code_point) * kMaxGlyphBytes];
}

void UnifontGlyphs::set(uint32_t code_point, int width, const uint8_t* bitmap)
{
    widths_[code_point] = uint8_t(width);
    std::memcpy(&bitmaps_[size_t(code_point) * kMaxGlyphBytes], bitmap, size_t(width) * 2);
}

void UnifontGlyphs::clear()
{
    std::fill(widths_.begin(), widths_.end(), uint8_t(0));
    std::fill(bitmaps_.begin(), bitmaps_.end(), uint8_t(0));
}

std::string unifont_load(const std::string& path, UnifontGlyphs& glyphs)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::string("cannot open (") + std::strerror(errno) + ")";
    LineTally tally;
    // The file goes through one block at a time (a whole file would stay in
    // the heap for the life of the program); a line the block's end cuts
    // is moved to its start and completed by the next read.
    std::vector<char> block(kBlockBytes);
    size_t kept = 0;
    bool in_long_line = false;  // a line longer than a block: passed over to its end
    for (;;) {
        const size_t got = std::fread(block.data() + kept, 1, block.size() - kept, file);
        const bool at_end = got == 0;
        const char* p = block.data();
        const char* const end = p + kept + got;
        while (p < end) {
            const char* line_end = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            if (!line_end && !at_end) {
                if (size_t(end - p) < block.size()) break;  // the next read completes it
                // A full block without a line end: no glyph line is that long.
                if (!in_long_line) tally.take_bad_line();
                in_long_line = true;
                p = end;
                break;
            }
            if (!line_end) line_end = end;  // the last line, without a line end
            if (!in_long_line) tally.take(p, line_end, glyphs);
            in_long_line = false;
            p = line_end == end ? end : line_end + 1;
        }
        kept = size_t(end - p);
        std::memmove(block.data(), p, kept);
        if (at_end) break;
    }
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) return "cannot be read";
    return tally.verdict();
}
