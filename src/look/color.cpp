/*
 * Keeps the wanted colours in a table and sends scaled copies to the display, so fading loses no
 * precision in the originals. Setting or rotating an entry changes only the table; it shows once a
 * fade next writes a level. ColorSet comes first, since the fades draw on the table it loads.
 */
#include "look/color.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/kwait.h"
#include "base/tok.h"
#include "pc/dosfs.h"
#include "pc/grx.h"

namespace {

struct Rgb {
    int red, green, blue;
};

// The wanted colours; the hardware holds them scaled by the brightness.
Rgb pal[kUiColors] = {};

constexpr int kFullLevel = 255;
constexpr int kHalfUp = 127;    // where the opening fade stops
constexpr int kHalfDown = 128;  // where the dimming fade stops
constexpr int kLineLimit = 254;

bool is_ui_color(int index) { return index >= 0 && index < kUiColors; }

// Components outside 0-255 count as the nearest end, so that a fade scales
// the colour the display can show instead of one it clips.
int component(int value) { return std::clamp(value, 0, 255); }

// Division rounds down: 200 at level 127 gives 99, while level 255 returns the stored value
// exactly.
void write_level(int level) {
    for (int i = 0; i < kUiColors; ++i) {
        GrSetColor(i, pal[i].red * level / 255, pal[i].green * level / 255, pal[i].blue * level / 255);
    }
}

// Lines that don't start with four comma-separated numbers are skipped; when an index repeats, the
// last line wins.
void load_table(FILE* file) {
    char line[kLineLimit + 1];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        int index = 0;
        int red = 0;
        int green = 0;
        int blue = 0;
        if (std::sscanf(line, "%d,%d,%d,%d", &index, &red, &green, &blue) != 4) continue;
        if (!is_ui_color(index)) continue;
        _SetColor(index, red, green, blue);
    }
}

}  // namespace

void ColorSet() {
    for (int i = 0; i < kUiColors; ++i) GrSetColor(i, 0, 0, 0);
    if (FILE* file = dos_fopen("color.set", "r")) {
        load_table(file);
        std::fclose(file);
    }
    k_wait(0);
}

void ColorNomal() {
    write_level(kFullLevel);
    for (int level = 0; level <= kHalfUp; level += palef()) {
        write_level(level);
        k_wait(1);
    }
}

void ColorDark() {
    // The step is subtracted after each write, so 127 shows just 255 and 128, and 1 shows all 128
    // levels.
    for (int level = kFullLevel; level >= kHalfDown; level -= palef()) {
        write_level(level);
        k_wait(1);
    }
}

void ColorUnDark() {
    for (int level = kHalfDown; level <= kFullLevel; level += palef()) {
        write_level(level);
        k_wait(1);
    }
}

// Three swaps restore the original colours, as each moves the components round by one place.
void ColorSwap() {
    for (int i = 0; i < kUiColors; ++i) _cswap(i);
    ColorUnDark();
}

void _SetColor(int index, int red, int green, int blue) {
    if (!is_ui_color(index)) return;
    pal[index] = {component(red), component(green), component(blue)};
}

// An index out of range leaves the three outputs untouched, so callers should initialise them.
void _GetColor(int index, int* red, int* green, int* blue) {
    if (!is_ui_color(index)) return;
    *red = pal[index].red;
    *green = pal[index].green;
    *blue = pal[index].blue;
}

void _cswap(int index) {
    if (!is_ui_color(index)) return;
    const Rgb old = pal[index];
    pal[index] = {old.blue, old.red, old.green};
}

// The comparison is exact, so "yes" gives 127, which spans a whole fade in one step.
int palef() {
    char value[kTokFieldBytes] = "";
    TokGet("PAL", value);
    return std::strcmp(value, "YES") == 0 ? 1 : 127;
}
