/*
 * Puts the toolkit on a booted test machine in 640x480 graphics with a root plate, and feeds it
 * mouse input and configuration. Objects built through make report to record_call unless given
 * another function, so a test can read gui_calls afterwards.
 */
#include "gui/support_gui.h"

#include "base/tok.h"
#include "pc/clock.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "host/script.h"
#include "host/script_testing.h"

std::vector<GuiCall> gui_calls;

int record_call(int handle, int kind) {
    gui_calls.push_back({handle, kind, clock_now_us()});
    return handle;
}

void GuiTest::SetUp() {
    machine_boot_for_tests();
    GrSetMode(GR_width_height_graphics, 640, 480);
    MouseInit();
    pointer(0, 0, false);
    // Mother 0 makes make skip GUI_Attach, and the null function keeps the root's calls out of
    // gui_calls.
    make(kClassPlate, 0, 0, 0, 639, 479, nullptr);
}

int GuiTest::make(int klass, int mother, int x1, int y1, int x2, int y2, GuiFunc func) {
    const int handle = GUI_Create(klass);
    GUI_SetSize(handle, x1, y1, x2, y2);
    GUI_SetFunc(handle, func);
    if (mother != 0) GUI_Attach(mother, handle);
    return handle;
}

void GuiTest::script(const std::string& text) {
    std::string error;
    ASSERT_EQ(script_load(text, &error), 0) << error;
}

void GuiTest::set_config(const char* line) {
    // TokSetup gets a writable copy, not the caller's literal.
    std::string copy = line;
    TokSetup(copy.data());
}

void GuiTest::pointer(int x, int y, bool down) {
    mouse_host_move(x, y);
    mouse_host_button(M_LEFT, down);
    // The driver reports changes one poll at a time: take them all now, so
    // the next poll of the code under test sees this state.
    for (int polls = 0; polls < 4; ++polls) {
        int px = 0;
        int py = 0;
        // Stops early once button and position both match; after four polls it goes on without
        // failing.
        if (MouseWait(&px, &py) == (down ? 1 : 0) && px == x && py == y) break;
    }
}

std::vector<uint8_t> whole_screen() { return region(0, 0, 639, 479); }

std::vector<uint8_t> region_of(const std::vector<uint8_t>& screen, int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> pixels;
    for (int y = y1; y <= y2; ++y) {
        // One byte per pixel, 640 to a row, so (2, 1) is index 642; both corners are included.
        for (int x = x1; x <= x2; ++x) pixels.push_back(screen[size_t(y) * 640 + size_t(x)]);
    }
    return pixels;
}

void fill_pattern() {
    for (int y = 0; y < 480; ++y) {
        // Colours run from 16 to 215; (10, 3) gives 16 + 109 = 125.
        for (int x = 0; x < 640; ++x) GrPlot(x, y, 16 + (x * 7 + y * 13) % 200);
    }
}
