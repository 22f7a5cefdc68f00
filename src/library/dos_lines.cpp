#include "library/dos_lines.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr size_t kBufferBytes = 256 * 1024;

#if defined(__SSE2__)
constexpr size_t kScanBytes = 64;

// Bit i set: byte i of the 64 at `bytes` is a LF.
uint64_t line_ends(const char* bytes) {
    const __m128i newline = _mm_set1_epi8('\n');
    uint64_t ends = 0;
    for (size_t i = 0; i < kScanBytes; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        ends |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, newline)))) << i;
    }
    return ends;
}
#endif
}  // namespace

DosTextLines::DosTextLines(FILE* file) : file_(file), buffer_(kBufferBytes) {}

// Moves the bytes from the mark on to the front and reads more behind them;
// a buffer that the marked bytes fill grows.
void DosTextLines::fill() {
    std::memmove(buffer_.data(), buffer_.data() + mark_, len_ - mark_);
    pos_ -= mark_;
    len_ -= mark_;
    mark_ = 0;
    if (len_ == buffer_.size()) buffer_.resize(2 * buffer_.size());
    const size_t got = std::fread(buffer_.data() + len_, 1, buffer_.size() - len_, file_);
    len_ += got;
    if (got == 0) {
        end_ = true;
        failed_ = std::ferror(file_) != 0;
    }
}

// Lines near the end of the buffer, lines of 99 bytes or more, and the end
// of the file.
bool DosTextLines::next_slowly(std::string_view* line, size_t* raw) {
    for (;;) {
        const char* at = buffer_.data() + pos_;
        const size_t available = len_ - pos_;
        const size_t window = available < kLineWindow ? available : kLineWindow;
        size_t length;
        size_t taken;
        if (const void* found = std::memchr(at, '\n', window)) {
            const size_t to_end = size_t(static_cast<const char*>(found) - at);
            length = to_end > 0 && at[to_end - 1] == '\r' ? to_end - 1 : to_end;  // CR LF reads as LF
            // The value and its LF must fit in 99 bytes; otherwise 99 bytes
            // come now and the rest, LF included, later.
            if (length + 1 <= kValueBytes) {
                taken = to_end + 1;
            } else {
                length = taken = kValueBytes;
            }
        } else if (available >= kLineWindow) {
            length = taken = kValueBytes;
        } else if (!end_) {
            fill();
            continue;
        } else if (available == 0) {
            return false;
        } else {
            // The end of the file: what is left is the last value, a final CR
            // included (text mode keeps a CR that no LF follows).
            length = taken = available < kValueBytes ? available : kValueBytes;
        }
        pos_ += taken;
        *raw = taken;
        *line = {at, length};
        return true;
    }
}

bool DosTextLines::skip(size_t count) {
    std::string_view line;
    size_t raw;
    while (count > 0) {
        count -= skip_quickly(count);
        if (count == 0) break;
        if (!next(&line, &raw)) return false;
        --count;
    }
    return true;
}

// Passes over up to `count` lines when every one of them is a line next()
// takes at once: it starts a whole window before the end of the buffer and
// its LF comes within 98 bytes (a value and its LF in 99 bytes, whatever
// precedes the LF). The LFs are counted 64 bytes at a time; at the first
// other line it stops, at a line's start, and next() reads on. Returns how
// many lines it passed over.
size_t DosTextLines::skip_quickly(size_t count) {
#if defined(__SSE2__)
    constexpr size_t kLongestTaken = kValueBytes - 1;  // bytes before the LF
    const char* const data = buffer_.data();
    size_t passed = 0;
    size_t block = pos_;
    size_t line_start = pos_;
    // Blocks are scanned while they lie wholly before the last start next()
    // takes at once.
    while (block + kScanBytes + kLineWindow <= len_) {
        uint64_t ends = line_ends(data + block);
        if (ends == 0) {
            if (block + kScanBytes - line_start > kLongestTaken) break;
            block += kScanBytes;
            continue;
        }
        // The block's first LF ends the line begun before it; later LFs are
        // less than 64 bytes apart.
        if (block + size_t(__builtin_ctzll(ends)) - line_start > kLongestTaken) break;
        const size_t here = size_t(__builtin_popcountll(ends));
        if (passed + here >= count) {
            for (size_t i = passed + 1; i < count; ++i) ends &= ends - 1;
            pos_ = block + size_t(__builtin_ctzll(ends)) + 1;
            return count;
        }
        passed += here;
        line_start = block + 63 - size_t(__builtin_clzll(ends)) + 1;
        block += kScanBytes;
    }
    pos_ = line_start;
    return passed;
#else
    (void)count;
    return 0;
#endif
}
