#pragma once
// Reads seven-segment cells back from pixels, as a user reads the display:
// which segments are in the lit colour. Works on any pixel source.
#include <string>

// What the cell at (x, y) of `size` shows: '0'-'9', '-' (dash), ' ' (every
// segment drawn unlit), '.' (nothing drawn: no segment lit or unlit), '?'
// (a pattern no value has).
template <class Pixel>
char read_segment_cell(const Pixel& pixel, int x, int y, int size, int lit, int unlit) {
    const int h = size / 2;
    // Top, upper right, lower right, bottom, lower left, upper left, middle.
    const int points[7][2] = {{x + h, y},         {x + size, y + h}, {x + size, y + size + h}, {x + h, y + 2 * size},
                              {x, y + size + h}, {x, y + h},        {x + h, y + size}};
    std::string seen;
    int drawn = 0;
    for (const auto& p : points) {
        const int c = pixel(p[0], p[1]);
        seen += c == lit ? '#' : '.';
        drawn += c == lit || c == unlit ? 1 : 0;
    }
    if (drawn == 0) return '.';
    if (drawn < 7) return '?';
    const char* const kShapes[] = {"######.", ".##....", "##.##.#", "####..#", ".##..##",
                                   "#.##.##", "#.#####", "###..#.", "#######", "###..##"};
    for (int d = 0; d < 10; ++d) {
        if (seen == kShapes[d]) return char('0' + d);
    }
    if (seen == "......#") return '-';
    if (seen == ".......") return ' ';
    return '?';
}

// Whether the cell at (x, y) shows a colon.
template <class Pixel>
bool reads_colon(const Pixel& pixel, int x, int y, int size, int lit) {
    const int h = size / 2;
    return pixel(x + h, y + h) == lit && pixel(x + h, y + h + size) == lit;
}

// The player's time and disc displays, read as "TT MM:SS:FF" (upper row),
// "TT MM:SS" (lower row and disc display); a colon not shown reads ' '.
constexpr int kDisplayLit = 9;
constexpr int kDisplayUnlit = 1;

template <class Pixel>
std::string read_display_row(const Pixel& pixel, int x, int y, int size, bool with_frames) {
    std::string row;
    auto pair = [&](int dx) {
        row += read_segment_cell(pixel, x + dx, y, size, kDisplayLit, kDisplayUnlit);
        row += read_segment_cell(pixel, x + dx + 20, y, size, kDisplayLit, kDisplayUnlit);
    };
    auto colon = [&](int dx) { row += reads_colon(pixel, x + dx, y, size, kDisplayLit) ? ':' : ' '; };
    pair(5);
    row += ' ';
    pair(75);
    colon(110);
    pair(125);
    if (with_frames) {
        colon(165);
        pair(180);
    }
    return row;
}

template <class Pixel>
std::string read_upper_row(const Pixel& pixel) { return read_display_row(pixel, 252, 19, 12, true); }
template <class Pixel>
std::string read_lower_row(const Pixel& pixel) { return read_display_row(pixel, 252, 49, 8, false); }
template <class Pixel>
std::string read_disc_display(const Pixel& pixel) { return read_display_row(pixel, 252, 102, 8, false); }
