#include "lyrics/lrc.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "pc/bios.h"
#include "base/text_encoding.h"

namespace {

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
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// The lines of the text, whatever ends them: CR LF, LF or a lone CR.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// The words of a line without the stamps inside them ("<mm:ss.xx>" or
// "[mm:ss.xx]"); the blanks around a stamp that stood between two words
// become one.
std::string without_word_stamps(const std::string& words) {
    std::string kept;
    size_t at = 0;
    while (at < words.size()) {
        char open = words[at];
        size_t close = open == '<' ? words.find('>', at) : open == '[' ? words.find(']', at) : std::string::npos;
        if (close == std::string::npos || time_of(words.substr(at + 1, close - at - 1)) < 0) {
            kept += words[at++];
            continue;
        }
        at = close + 1;
        if (!kept.empty() && kept.back() == ' ') {
            while (at < words.size() && words[at] == ' ') ++at;
        }
    }
    return kept;
}

}  // namespace

std::vector<LrcLine> lrc_parse(const std::string& bytes, int* lacking) {
    bool bom = bytes.starts_with("\xEF\xBB\xBF");
    std::string text = bom ? bytes.substr(3) : bytes;
    bool utf8 = bom || valid_utf8(text);
    std::vector<LrcLine> lines;
    int offset = 0;
    if (lacking != nullptr) *lacking = 0;
    for (const std::string& line : split_lines(text)) {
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
                if (stamps.empty() && starts_with_any_case(inside, "offset:")) {
                    offset = std::atoi(trimmed(inside.substr(7)).c_str());
                }
                break;
            }
            stamps.push_back(ms);
            rest = close + 1;
        }
        if (stamps.empty()) continue;
        std::string words = trimmed(without_word_stamps(line.substr(rest)));
        if (utf8) {
            int missing = 0;
            words = utf8_to_sjis(words, &missing);
            if (lacking != nullptr) *lacking += missing;
        }
        for (int ms : stamps) lines.push_back({ms, words});
    }
    // A positive offset shows every line that much sooner.
    for (LrcLine& line : lines) line.ms -= offset;
    std::stable_sort(lines.begin(), lines.end(), [](const LrcLine& a, const LrcLine& b) { return a.ms < b.ms; });
    return lines;
}
