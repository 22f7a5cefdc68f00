#pragma once
// Lines of a DOS text file read through a large buffer, each exactly as the
// line reader kfgets gives it from a text-mode stream: CR LF (or a lone LF)
// ends a line and is not part of it, a value holds at most 99 bytes (the
// rest of a longer line comes as the next value), and a NUL byte ends the
// value. The library is read this way because it may hold many megabytes:
// the lines of one record stay in the buffer, without a copy, from the mark
// set at its first line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

class DosTextLines {
public:
    static constexpr size_t kValueBytes = 99;

    // `file` is open in binary mode; the reader does the text translation.
    explicit DosTextLines(FILE* file);

    // The next line's bytes, line end removed and cut as kfgets cuts (its
    // value is what comes before a NUL, see value()); valid until the next
    // call. `raw` gets the bytes the line took in the file, its line end
    // included. False at the end of the file (or on a read error, see
    // failed()).
    bool next(std::string_view* line, size_t* raw) {
        // Most lines end with CR LF well within the window.
        const char* at = buffer_.get() + pos_;
        if (len_ - pos_ >= kLineWindow) {
            if (const void* found = std::memchr(at, '\n', kLineWindow)) {
                const size_t to_end = size_t(static_cast<const char*>(found) - at);
                const size_t length = to_end > 0 && at[to_end - 1] == '\r' ? to_end - 1 : to_end;
                if (length + 1 <= kValueBytes) {
                    pos_ += to_end + 1;
                    *raw = to_end + 1;
                    *line = {at, length};
                    return true;
                }
            }
        }
        return next_slowly(line, raw);
    }
    // Passes over `count` lines, as `count` calls of next() would; false
    // when the file ends first. A lookup passes over most of the library.
    bool skip(size_t count);
    // What kfgets gives for a line: its bytes up to a NUL.
    static std::string_view value(std::string_view line) { return line.substr(0, strnlen(line.data(), line.size())); }
    bool failed() const { return failed_; }

    // Keeps everything read from here on in the buffer until the next mark.
    void mark() { mark_ = pos_; }
    // Goes back to the mark: the lines since are read again.
    void rewind() { pos_ = mark_; }
    // Where the mark is in the file, in bytes from its start (the file was
    // at its start when the reader was made).
    uint64_t mark_in_file() const { return dropped_ + mark_; }
    // Where a line given since the mark starts, counted from the mark: it
    // stays readable there, through kept(), until the next mark.
    size_t offset_of(std::string_view line) const { return size_t(line.data() - (buffer_.get() + mark_)); }
    // Where the next line starts, counted from the mark.
    size_t next_offset() const { return pos_ - mark_; }
    // Bytes of the file read since the mark, as they are in the file.
    std::string_view kept(size_t offset, size_t length) const { return {buffer_.get() + mark_ + offset, length}; }
    // True when the bytes from the mark to the next line are `lines` lines,
    // each its own value ended with CR LF, without a NUL: what a DOS text
    // file's writer wrote. False also where the reader cannot tell at once
    // (the buffer's last bytes).
    bool dos_text_since_mark(size_t lines);

private:
    // A value of 99 bytes and its CR LF: the most a full line can take.
    static constexpr size_t kLineWindow = kValueBytes + 2;

    bool next_slowly(std::string_view* line, size_t* raw);
    size_t skip_quickly(size_t count);
    bool scan_through(size_t block);
    void fill();

    FILE* file_;
    size_t capacity_;
    std::unique_ptr<char[]> buffer_;  // capacity_ bytes, only the first len_ of them read
    // The LFs of the buffer's 64-byte blocks from scan_from_ to scanned_,
    // found once for every skip that passes over them.
    std::unique_ptr<uint64_t[]> feeds_;
    std::unique_ptr<uint8_t[]> feed_counts_;
    std::unique_ptr<uint64_t[]> odd_;  // see line_feed_bits; found once asked for
    size_t scan_from_ = 0;
    size_t scanned_ = 0;
    uint64_t dropped_ = 0;  // bytes of the file that went before buffer_[0]
    size_t mark_ = 0;
    size_t pos_ = 0;
    size_t len_ = 0;
    bool end_ = false;
    bool failed_ = false;
};
