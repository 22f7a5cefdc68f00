/*
 * Turns the bytes of an LRC file into timed lyric lines in order of time. lrc_parse settles the
 * encoding of the whole text first, then takes it line by line, reading the bracketed stamps at
 * the front through time_of and giving each stamp its own entry with the words behind it. The
 * offset and the sort come last, since an offset tag may stand anywhere and applies to the lines
 * before it too.
 */
#include "tools/lrc2wrd/lrc.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/bios.h"

namespace {

bool valid_utf8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the number of bytes that follow: 0xE3 begins with the bits 1110, so
        // 2. A byte that cannot lead gets 4.
        size_t follow = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
        // 0xC0 and 0xC1 could only spell ASCII in two bytes, which UTF-8 forbids. The last test
        // refuses a sequence cut off by the end and keeps the loop below inside the string.
        if (follow == 4 || (follow == 1 && c < 0xC2) || i + follow >= bytes.size()) return false;
        for (size_t k = 1; k <= follow; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        i += follow + 1;
    }
    return true;
}

// Digits at `at`, at least one and at most `most`; -1 when there are none.
int read_number(const std::string& text, size_t* at, size_t most, size_t* digits = nullptr) {
    size_t begin = *at;
    while (*at < text.size() && *at - begin < most && std::isdigit(static_cast<unsigned char>(text[*at]))) ++*at;
    if (digits != nullptr) *digits = *at - begin;
    return *at == begin ? -1 : std::atoi(text.substr(begin, *at - begin).c_str());
}

// "mm:ss", "mm:ss.x", "mm:ss.xx" or "mm:ss.xxx" (a colon before the
// fraction is taken too) as milliseconds; -1 when it is no time.
int time_of(const std::string& inside) {
    size_t at = 0;
    int minutes = read_number(inside, &at, 3);
    if (minutes < 0 || at >= inside.size() || inside[at++] != ':') return -1;
    int seconds = read_number(inside, &at, 2);
    if (seconds < 0 || seconds > 59) return -1;
    int ms = (minutes * 60 + seconds) * 1000;
    if (at == inside.size()) return ms;
    if (inside[at] != '.' && inside[at] != ':') return -1;
    ++at;
    size_t digits = 0;
    int fraction = read_number(inside, &at, 3, &digits);
    if (fraction < 0 || at != inside.size()) return -1;
    // The digits count as decimal places: 5 after the point is 500 ms, 05 is 50 and 005 is 5.
    return ms + fraction * (digits == 1 ? 100 : digits == 2 ? 10 : 1);
}

// True when `text` begins with the lower-case `prefix` in any case.
bool starts_with_any_case(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

std::string trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    // Blanks alone must return here: substr throws when its start is npos.
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

std::vector<LrcLine> lrc_parse(const std::string& bytes) {
    bool bom = bytes.starts_with("\xEF\xBB\xBF");
    // With the mark left in, a bracket opening the first line would not stand at index 0 and its
    // stamp would be missed.
    std::string text = bom ? bytes.substr(3) : bytes;
    bool utf8 = bom || valid_utf8(text);
    std::vector<LrcLine> lines;
    int offset = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<int> stamps;
        size_t rest = 0;
        while (rest < line.size() && line[rest] == '[') {
            size_t close = line.find(']', rest);
            if (close == std::string::npos) break;
            std::string inside = line.substr(rest + 1, close - rest - 1);
            int ms = time_of(inside);
            // Tag lines ("[ar:...]", "[ti:...]") carry no lyrics; of them only
            // the offset matters here.
            if (ms < 0) {
                // After a stamp, a bracket that is no time belongs to the words: "[00:10][x] la"
                // keeps "[x] la".
                if (stamps.empty() && starts_with_any_case(inside, "offset:")) {
                    offset = std::atoi(trimmed(inside.substr(7)).c_str());
                }
                break;
            }
            stamps.push_back(ms);
            rest = close + 1;
        }
        if (stamps.empty()) continue;
        std::string words = trimmed(line.substr(rest));
        if (utf8) words = utf8_to_sjis(words);
        for (int ms : stamps) lines.push_back({ms, words});
    }
    // A positive offset shows every line that much sooner.
    for (LrcLine& line : lines) line.ms -= offset;
    // Stable, so lines with equal times stay in file order.
    std::stable_sort(lines.begin(), lines.end(), [](const LrcLine& a, const LrcLine& b) { return a.ms < b.ms; });
    return lines;
}
