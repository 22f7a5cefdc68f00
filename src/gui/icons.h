#pragma once
// The program's icons: 32 x 32 pixels, one bit each, four bytes a row from
// the top, the most significant bit leftmost; a set bit is drawn, a clear
// one leaves the screen. Each table is 256 bytes: the bitmap, then 128 bytes
// of zeros that are never read.
#include <array>
#include <cstddef>

constexpr int kIconSide = 32;
constexpr int kIconTableBytes = 256;
using IconTable = std::array<unsigned char, kIconTableBytes>;

// Sets the pixels of `rows` (each 32 characters, '#' a set pixel, anything
// else clear) from row `first_row` of the table down.
template <int N>
constexpr void draw_icon_rows(IconTable& table, const char* const (&rows)[N], int first_row) {
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < kIconSide; ++c) {
            if (rows[r][c] == '#') table[(first_row + r) * 4 + c / 8] |= static_cast<unsigned char>(0x80 >> (c % 8));
        }
    }
}

// A table from a picture of 32 rows of 32 characters.
constexpr IconTable icon_from_picture(const char* const (&rows)[kIconSide]) {
    IconTable table{};
    draw_icon_rows(table, rows, 0);
    return table;
}

// The control panel's icons.
extern IconTable icon;
extern IconTable bskipicon;
extern IconTable bsearchicon;
extern IconTable fskipicon;
extern IconTable fsearchicon;
extern IconTable stopicon;
extern IconTable pluseicon;
extern IconTable eject_icon;
extern IconTable loop_icon0;
extern IconTable loop_icon1;
extern IconTable loop_icon2;
extern IconTable playtext;
// The title panel's.
extern IconTable title_icon;
extern IconTable ar_icon;
// The programme panel's.
extern IconTable prog_icon;
