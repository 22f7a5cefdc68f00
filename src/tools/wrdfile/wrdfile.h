#pragma once
// The lyrics file (.wrd) as the tools read it, and the timing tool's own
// two-character numbers; its lines are written as src/lyrics writes them.
#include <cstdio>
#include <vector>

#include "lyrics/wrd_lines.h"

// n as two characters: the tens digit or a blank for 0, the units digit.
void i2a(int n, char* buffer);

// The stamps of a lyrics file in file order, paired with their texts as the
// player pairs them: lines beginning with "#" where a stamp is expected are
// skipped; the last stamp of a complete file is its end stamp.
std::vector<WrdStamp> wrd_read(FILE* in);
