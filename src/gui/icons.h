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

// A table from a picture of 32 rows of 32 characters: '#' is a set pixel,
// anything else clear.
constexpr IconTable icon_from_picture(const char* const (&rows)[kIconSide]) {
    IconTable table{};
    for (int r = 0; r < kIconSide; ++r) {
        for (int c = 0; c < kIconSide; ++c) {
            if (rows[r][c] == '#') table[r * 4 + c / 8] |= static_cast<unsigned char>(0x80 >> (c % 8));
        }
    }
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
