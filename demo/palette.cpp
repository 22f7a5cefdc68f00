// The 16 colours of the window and the configuration: a dark slate face with
// light and dark bevels, cyan segment digits on near-black, warm lyrics and
// amber and mint highlights.
#include <cstdio>
#include <string>

#include "demo_files.h"

namespace {

struct Entry {
    int red, green, blue;
};

const Entry kColors[16] = {
    {0, 0, 0},  // black: displays' ground, outlines
    {16, 40, 56},  // unlit segments, data-track stretch, inactive caption
    {40, 170, 90},  // volume indicator (the mixer recolours it)
    {40, 110, 230},  // line editor cursor
    {240, 96, 80},  // edit mode text
    {255, 222, 140},  // lyrics line
    {176, 120, 232},  // spare
    {168, 172, 184},  // spare
    {60, 68, 84},  // logo shadow
    {96, 224, 255},  // lit segments, ticks, track texts
    {120, 232, 170},  // icons, labels, meter centre
    {48, 132, 168},  // logo edges
    {255, 176, 64},  // position line, active caption, meter bar
    {28, 32, 44},  // dark bevel, icon shadow
    {84, 96, 120},  // faces
    {232, 236, 246},  // light bevel, texts on faces
};

}  // namespace

// Lines "index,red,green,blue" with DOS line ends.
bool write_color_set(const std::string& folder) {
    std::string text;
    for (int i = 0; i < 16; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%d,%d,%d,%d\r\n", i, kColors[i].red, kColors[i].green, kColors[i].blue);
        text += line;
    }
    return write_file(folder, "color.set", text);
}

// The level meter and volume slider on, the card where the machine's
// BLASTER default puts it (A220 I5 D1), and about 10 drive polls a second
// with the loop's pacing.
bool write_config(const std::string& folder) {
    return write_file(folder, "Velcora.ini", "SB=YES\r\nSB_IRQ=5\r\nSB_DMA=1\r\nGUILOOP=1\r\nCDINFO=10\r\n");
}
