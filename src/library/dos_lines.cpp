#include "library/dos_lines.h"

namespace {
constexpr size_t kBufferBytes = 256 * 1024;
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
