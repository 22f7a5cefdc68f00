#pragma once
// LRC lyrics as users have them: lines of "[mm:ss]", "[mm:ss.xx]" or
// "[mm:ss.xxx]" stamps (several on one line share its text), tag lines such
// as "[ar:...]" and "[ti:...]", an "[offset:+/-ms]" for the whole file;
// UTF-8 text (with or without a byte-order mark) or CP932; line ends CR LF,
// LF or a lone CR, mixed as they come. Players that stamp each word
// ("enhanced" LRC) put "<mm:ss.xx>" or "[mm:ss.xx]" stamps inside the text:
// a line keeps its leading stamps and its words.
#include <string>
#include <vector>

struct LrcLine {
    int ms = 0;        // from the track's start, the offset applied; may be below 0
    std::string text;  // Shift-JIS, blanks around it removed
};

// The stamped lines of an LRC file's bytes in time order (lines of equal
// time in file order); lines without a stamp are not part of it.
// `lacking`, when given, counts the characters of UTF-8 text that Shift-JIS
// lacks (each became "?").
std::vector<LrcLine> lrc_parse(const std::string& bytes, int* lacking = nullptr);
