#pragma once
// The lines of a lyrics file (.wrd) as the timing tool writes them: a count
// line, a "#track#" line, stamp lines each followed by a text line, and an
// end stamp. Stamps are disc positions in whole seconds.
#include <cstdio>
#include <string>

// The timing tool's table: 999 lines and the blank entry after them.
constexpr int kWrdMostEntries = 1000;
// The longest text line a tool writes, in bytes without the line end.
constexpr size_t kWrdTextBytes = 98;

// n as two characters: the tens digit or a blank for 0, the units digit,
// and a terminator.
void wrd_two_digits(int n, char* buffer);
// True for the first byte of a double-byte Shift-JIS character.
bool sjis_lead_byte(unsigned char c);
// `text` cut to at most kWrdTextBytes bytes, never inside a character.
std::string wrd_fit_text(const std::string& text);

// The stamp line of HSG position `position`: minutes and seconds as
// wrd_two_digits writes them, ":00= 1", a line feed.
void wrd_put_stamp(FILE* out, int position);
// "#", the track number as wrd_two_digits writes it, "#", a line feed.
void wrd_put_track(FILE* out, int track);

struct WrdStamp {
    int position = 0;  // HSG, a whole second
    std::string text;  // Shift-JIS; empty for a blank line and for the end stamp
};
