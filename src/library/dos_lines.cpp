#include "library/dos_lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "pc/dosfs.h"
#include "base/line_feeds.h"

namespace {
// The most a reader keeps at first; a file that is smaller gets a buffer
// of its size, so reading a small library costs no more than it needs.
constexpr size_t kBufferBytes = 256 * 1024;
constexpr size_t kSmallestBuffer = 4096;
// Blocks of line ends asked of the machine at a time (4 KiB): few enough to
// stay in the processor's cache until a skip uses them.
constexpr size_t kScanAhead = 64;
constexpr size_t kScanBytes = kLineFeedBlockBytes;

size_t blocks_in(size_t bytes) { return (bytes + kScanBytes - 1) / kScanBytes; }

size_t buffer_bytes_for(FILE* file) {
    const long length = dos_filelength(file);
    if (length < 0) return kBufferBytes;
    return std::clamp(size_t(length) + 1, kSmallestBuffer, kBufferBytes);
}
}  // namespace

DosTextLines::DosTextLines(FILE* file)
    : file_(file),
      capacity_(buffer_bytes_for(file)),
      buffer_(new char[capacity_]),
      feeds_(new uint64_t[blocks_in(capacity_)]),
      feed_counts_(new uint8_t[blocks_in(capacity_)]) {}

// Moves the bytes from the mark on to the front and reads more behind them;
// a buffer that the marked bytes fill grows.
void DosTextLines::fill() {
    std::memmove(buffer_.get(), buffer_.get() + mark_, len_ - mark_);
    dropped_ += mark_;
    pos_ -= mark_;
    len_ -= mark_;
    mark_ = 0;
    scan_from_ = scanned_ = 0;  // the blocks moved
    if (len_ == capacity_) {
        std::unique_ptr<char[]> larger(new char[2 * capacity_]);
        std::memcpy(larger.get(), buffer_.get(), len_);
        buffer_ = std::move(larger);
        capacity_ *= 2;
        feeds_.reset(new uint64_t[blocks_in(capacity_)]);
        feed_counts_.reset(new uint8_t[blocks_in(capacity_)]);
        if (odd_) odd_.reset(new uint64_t[blocks_in(capacity_)]);
    }
    const size_t got = std::fread(buffer_.get() + len_, 1, capacity_ - len_, file_);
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
        const char* at = buffer_.get() + pos_;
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

// True when the LFs of the buffer's block `block` are known, finding them
// (and those of the blocks after it) when they are not yet; false for the
// last block when the buffer's bytes end inside it.
bool DosTextLines::scan_through(size_t block) {
    if (block >= scan_from_ && block < scanned_) return true;
    const size_t whole = len_ / kScanBytes;
    if (block >= whole) return false;
    // The range stays one run of known blocks: reading or going back to the
    // mark may have moved off it.
    if (block < scan_from_ || block > scanned_) scan_from_ = scanned_ = block;
    const size_t until = std::min(whole, block + kScanAhead);
    line_feed_bits(buffer_.get() + scanned_ * kScanBytes, until - scanned_, feeds_.get() + scanned_,
                   feed_counts_.get() + scanned_, odd_ ? odd_.get() + scanned_ : nullptr);
    scanned_ = until;
    return true;
}

// Passes over up to `count` lines when every one of them is a line next()
// takes at once: its LF is in the buffer, within 98 bytes of its start (a
// value and its LF in 99 bytes, whatever precedes the LF). The LFs are
// counted 64 bytes at a time; at the first other line it stops, at a line's
// start, and next() reads on. Returns how many lines it passed over.
size_t DosTextLines::skip_quickly(size_t count) {
    constexpr size_t kLongestTaken = kValueBytes - 1;  // bytes before the LF
    size_t passed = 0;
    size_t line_start = pos_;
    size_t block = pos_ / kScanBytes;
    // The LFs of the first block before pos_ end lines already read.
    uint64_t unread = ~uint64_t(0) << (pos_ % kScanBytes);
    for (;; ++block, unread = ~uint64_t(0)) {
        if ((block < scan_from_ || block >= scanned_) && !scan_through(block)) break;
        const size_t at = block * kScanBytes;
        uint64_t ends = feeds_[block] & unread;
        if (ends == 0) {
            if (at + kScanBytes - line_start > kLongestTaken) break;
            continue;
        }
        // The block's first LF ends the line begun before it; later LFs are
        // less than 64 bytes apart.
        if (at + size_t(std::countr_zero(ends)) - line_start > kLongestTaken) break;
        const size_t here = unread == ~uint64_t(0) ? feed_counts_[block] : size_t(std::popcount(ends));
        if (passed + here >= count) {
            for (size_t i = passed + 1; i < count; ++i) ends &= ends - 1;
            pos_ = at + size_t(std::countr_zero(ends)) + 1;
            return count;
        }
        passed += here;
        line_start = at + kScanBytes - size_t(std::countl_zero(ends));
    }
    pos_ = line_start;
    return passed;
}

// Block by block over the marked bytes: no odd byte, and a LF for every
// line. A value of 99 bytes or more is cut by the reader and takes more
// lines than it has LFs, so the count tells it too.
bool DosTextLines::dos_text_since_mark(size_t lines) {
    if (!odd_) {
        odd_.reset(new uint64_t[blocks_in(capacity_)]);
        scan_from_ = scanned_ = 0;  // the blocks known so far lack their odd bytes
    }
    const char* const data = buffer_.get();
    size_t feeds = 0;
    for (size_t block = mark_ / kScanBytes; block * kScanBytes < pos_; ++block) {
        if ((block < scan_from_ || block >= scanned_) && !scan_through(block)) return false;
        const size_t at = block * kScanBytes;
        uint64_t in = ~uint64_t(0);
        if (at < mark_) in <<= mark_ - at;
        if (pos_ - at < kScanBytes) in &= ~(~uint64_t(0) << (pos_ - at));
        uint64_t odd = odd_[block] & in;
        // A LF that starts a block may follow the CR that ends the one before.
        if ((odd & 1) != 0 && data[at] == '\n' && at > mark_ && data[at - 1] == '\r') odd &= ~uint64_t(1);
        if (odd != 0) return false;
        feeds += in == ~uint64_t(0) ? feed_counts_[block] : size_t(std::popcount(feeds_[block] & in));
    }
    return feeds == lines;
}
