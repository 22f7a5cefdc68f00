/*
 * Numbers and texts are brought into the fixed forms of a lyrics file here, and the two put
 * functions build their lines from wrd_two_digits.
 */
#include "lyrics/wrd_lines.h"

namespace {

constexpr int kFramesPerMinute = 4500;
constexpr int kFramesPerSecond = 75;

}  // namespace

void wrd_two_digits(int n, char* buffer) {
    if (n < 0) n = 0;
    // Hundreds are lost: 123 gives "23", and 100 gives a blank and "0".
    int tens = n / 10 % 10;
    buffer[0] = tens == 0 ? ' ' : char('0' + tens);
    buffer[1] = char('0' + n % 10);
    buffer[2] = '\0';
}

bool sjis_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::string wrd_fit_text(const std::string& text) {
    size_t kept = 0;
    while (kept < text.size()) {
        size_t width = sjis_lead_byte(static_cast<unsigned char>(text[kept])) ? 2 : 1;
        // A double-byte character starting at byte 97 would end at 99 and is left out whole, as is
        // a lead byte with nothing after it.
        if (kept + width > kWrdTextBytes || kept + width > text.size()) break;
        kept += width;
    }
    return text.substr(0, kept);
}

// The frames of the position are dropped, as the drive's minutes and
// seconds drop them.
void wrd_put_stamp(FILE* out, int position) {
    char m[3], s[3];
    wrd_two_digits(position / kFramesPerMinute, m);
    // Position 5000 is minute 1 and second 66 % 60 = 6.
    wrd_two_digits(position / kFramesPerSecond % 60, s);
    std::fprintf(out, "%s:%s:00= 1\n", m, s);
}

void wrd_put_track(FILE* out, int track) {
    char number[3];
    wrd_two_digits(track, number);
    std::fprintf(out, "#%s#\n", number);
}
