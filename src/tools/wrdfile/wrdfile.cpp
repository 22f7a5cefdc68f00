#include "tools/wrdfile/wrdfile.h"

#include <cstdlib>

#include "cd/cdplay.h"

namespace {

// One line without its line end (CR LF or LF); false at the end of the file.
bool read_line(FILE* in, std::string* line) {
    line->clear();
    int c = std::fgetc(in);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(in)) line->push_back(char(c));
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

// Minutes from the first character, seconds from the fourth, each the
// number found there.
int stamp_position(const std::string& line) {
    int minutes = std::atoi(line.c_str());
    int seconds = line.size() > 3 ? std::atoi(line.c_str() + 3) : 0;
    return minutes * 4500 + seconds * 75;
}

}  // namespace

void i2a(int n, char* buffer) {
    if (n < 0) n = 0;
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
        if (kept + width > kWrdTextBytes || kept + width > text.size()) break;
        kept += width;
    }
    return text.substr(0, kept);
}

void wrd_put_stamp(FILE* out, int position) {
    int minutes, seconds, frames;
    FrameToRed(position, &minutes, &seconds, &frames);
    char m[3], s[3];
    i2a(minutes, m);
    i2a(seconds, s);
    std::fprintf(out, "%s:%s:00= 1\n", m, s);
}

void wrd_put_track(FILE* out, int track) {
    char number[3];
    i2a(track, number);
    std::fprintf(out, "#%s#\n", number);
}

std::vector<WrdStamp> wrd_read(FILE* in) {
    std::vector<WrdStamp> stamps;
    std::string line;
    if (!read_line(in, &line)) return stamps;  // the count sizes the player's table only
    while (read_line(in, &line)) {
        if (line.starts_with('#')) continue;
        WrdStamp stamp;
        stamp.position = stamp_position(line);
        if (read_line(in, &line)) stamp.text = line;
        stamps.push_back(stamp);
    }
    return stamps;
}
