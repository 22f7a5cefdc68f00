#pragma once
// A machine in graphics mode for the toolkit's tests, with helpers to build
// objects, script the mouse, record object function calls and read pixels.
#include "screen_pixels.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/gui.h"

// One call of an object's function.
struct GuiCall {
    int handle;
    int kind;
    uint64_t time_us;
};
extern std::vector<GuiCall> gui_calls;
// An object function that records its calls in gui_calls.
int record_call(int handle, int kind);

class GuiTest : public ::testing::Test {
public:
    // Boots the test machine, sets graphics mode, starts the mouse with the
    // pointer at (0, 0) and creates the root plate (handle 1) over the screen.
    void SetUp() override;

    // Creates an object of the class attached to `mother` with the rectangle.
    static int make(int klass, int mother, int x1, int y1, int x2, int y2, GuiFunc func = record_call);
    // Runs a session script against the clock (mouse moves, buttons, waits).
    static void script(const std::string& text);
    // A line of Velcora.ini ("KEY=VALUE") taken into the configuration.
    static void set_config(const char* line);
    // Puts the pointer at (x, y) with the left button held or not, at once.
    static void pointer(int x, int y, bool down);
};

std::vector<uint8_t> whole_screen();
// A rectangle of a saved whole screen.
std::vector<uint8_t> region_of(const std::vector<uint8_t>& screen, int x1, int y1, int x2, int y2);
// Fills the screen with a pattern that no drawing of the toolkit makes.
void fill_pattern();
