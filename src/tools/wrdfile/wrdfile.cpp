#include "tools/wrdfile/wrdfile.h"

#include <cstdlib>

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

void i2a(int n, char* buffer) { wrd_two_digits(n, buffer); }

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
