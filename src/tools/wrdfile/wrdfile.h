#pragma once
// The lyrics file (.wrd) as the timing tool writes it and the player reads
// it: a count line, a "#track#" line, stamp lines each followed by a text
// line, and an end stamp. Stamps are disc positions in whole seconds.
#include <cstdio>
#include <string>
#include <vector>

// The timing tool's table: 999 lines and the blank entry after them.
constexpr int kWrdMostEntries = 1000;
// The longest text line a tool writes, in bytes without the line end.
constexpr size_t kWrdTextBytes = 98;

// n as two characters: the tens digit or a blank for 0, the units digit.
void i2a(int n, char* buffer);
// True for the first byte of a double-byte Shift-JIS character.
bool sjis_lead_byte(unsigned char c);
// `text` cut to at most kWrdTextBytes bytes, never inside a character.
std::string wrd_fit_text(const std::string& text);

// The stamp line of HSG position `position`: minutes and seconds as i2a
// writes them, ":00= 1", a line feed.
void wrd_put_stamp(FILE* out, int position);
// Line 2: "#", the track number as i2a writes it, "#", a line feed.
void wrd_put_track(FILE* out, int track);

struct WrdStamp {
    int position = 0;  // HSG, a whole second
    std::string text;  // Shift-JIS; empty for a blank line and for the end stamp
};
// The stamps of a lyrics file in file order, paired with their texts as the
// player pairs them: lines beginning with "#" where a stamp is expected are
// skipped; the last stamp of a complete file is its end stamp.
std::vector<WrdStamp> wrd_read(FILE* in);
