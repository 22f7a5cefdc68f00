// The text screen: what the system writes in Shift-JIS reaches the terminal,
// which speaks UTF-8.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "pc/bios.h"

namespace {

void write_to_terminal(const std::string& sjis) {
    std::string utf8 = sjis_to_utf8(sjis);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

void dos_puts(const char* text) { write_to_terminal(std::string(text) + "\n"); }

int dos_printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    va_copy(measuring, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0) {
        va_end(arguments);
        return length;
    }
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, arguments);
    va_end(arguments);
    text.resize(size_t(length));
    write_to_terminal(text);
    // As printf counts, in the bytes the system wrote.
    return length;
}
