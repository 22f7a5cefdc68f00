// The graphics library's mouse layer: what a poll reports, the pacing of
// empty polls, limits and warps, and the software pointer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/grx.h"
#include "host/host.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "host/script.h"
#include "host/script_testing.h"

namespace {

class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        machine_boot_for_tests();
        GrSetMode(GR_width_height_graphics, 640, 480);
        MouseInit();
    }

    static MouseEvent poll(int flags = M_EVENT | M_POLL | M_NOPAINT) {
        MouseEvent event{};
        MouseGetEvent(flags, &event);
        return event;
    }
};

TEST_F(Mouse, PollsReportWhatChangedSinceTheLastOne) {
    struct Step {
        const char* what;
        std::function<void()> host;
        int flags, x, y, buttons;
    };
    const std::vector<Step> steps = {
        {"move", [] { mouse_host_move(100, 50); }, M_MOTION, 100, 50, 0},
        {"nothing", [] {}, 0, 100, 50, 0},
        {"move and press", [] { mouse_host_move(120, 60); mouse_host_button(M_LEFT, true); },
         M_MOTION | M_LEFT_DOWN, 120, 60, M_LEFT},
        {"held", [] {}, 0, 120, 60, M_LEFT},
        {"right too", [] { mouse_host_button(M_RIGHT, true); }, M_RIGHT_DOWN, 120, 60, M_LEFT | M_RIGHT},
        {"both up, then a move", [] { mouse_host_button(M_LEFT, false); mouse_host_button(M_RIGHT, false);
                                      mouse_host_move(130, 70); },
         M_LEFT_UP, 120, 60, M_RIGHT},
        {"(queued)", [] {}, M_RIGHT_UP, 120, 60, 0},
        {"(queued)", [] {}, M_MOTION, 130, 70, 0},
        {"middle", [] { mouse_host_button(M_MIDDLE, true); }, M_MIDDLE_DOWN, 130, 70, M_MIDDLE},
        {"same place", [] { mouse_host_move(130, 70); mouse_host_button(M_MIDDLE, false); },
         M_MIDDLE_UP, 130, 70, 0},
    };
    for (const Step& step : steps) {
        step.host();
        const MouseEvent event = poll();
        EXPECT_EQ(event.flags, step.flags) << step.what;
        EXPECT_EQ(event.x, step.x) << step.what;
        EXPECT_EQ(event.y, step.y) << step.what;
        EXPECT_EQ(event.buttons, step.buttons) << step.what;
    }
}

// A press and release between two polls is still a click: the program sees
// the button down on one poll and up on the next.
TEST_F(Mouse, AQuickClickIsNotLost) {
    mouse_host_move(300, 240);
    mouse_host_button(M_LEFT, true);
    mouse_host_button(M_LEFT, false);
    const MouseEvent down = poll();
    EXPECT_EQ(down.buttons, M_LEFT);
    EXPECT_EQ(down.flags, M_MOTION | M_LEFT_DOWN);
    const MouseEvent up = poll();
    EXPECT_EQ(up.buttons, 0);
    EXPECT_EQ(up.flags, M_LEFT_UP);
    EXPECT_EQ(up.x, 300);
}

TEST_F(Mouse, OnlyRequestedEventsAreFlaggedButTheStateIsCurrent) {
    mouse_host_move(10, 20);
    const MouseEvent event = poll(M_BUTTON_DOWN | M_POLL);
    EXPECT_EQ(event.flags, 0);
    EXPECT_EQ(event.x, 10);
    mouse_host_button(M_LEFT, true);
    EXPECT_EQ(poll(M_BUTTON_DOWN | M_POLL).flags, M_LEFT_DOWN);
}

// An empty poll waits the pass pacing (on the virtual clock: spends it); a
// poll with something to report returns at once. Every poll is counted.
TEST_F(Mouse, AnEmptyPollPacesTheCaller) {
    poll();
    const uint64_t polls = mouse_poll_count();
    uint64_t before = clock_now_us();
    poll();
    EXPECT_EQ(clock_now_us() - before, kPollPacingUs);
    mouse_host_move(1, 1);
    before = clock_now_us();
    poll();
    EXPECT_EQ(clock_now_us() - before, 0u);
    EXPECT_EQ(mouse_poll_count(), polls + 2);
}

// Without M_POLL the call waits for a requested event; with nothing that
// could ever deliver one (headless, no script) it answers at once.
TEST_F(Mouse, AWaitingCallReturnsWithTheRequestedEvent) {
    MouseEvent event{};
    MouseGetEvent(M_MOTION, &event);
    EXPECT_EQ(event.flags, 0);
    std::string error;
    ASSERT_EQ(script_load("wait 50\nmove 10 20\n", &error), 0) << error;
    const uint64_t before = clock_now_us();
    MouseGetEvent(M_MOTION, &event);
    EXPECT_EQ(event.flags, M_MOTION);
    EXPECT_EQ(event.x, 10);
    EXPECT_EQ(event.y, 20);
    EXPECT_GE(clock_now_us() - before, 50000u);
    EXPECT_LT(clock_now_us() - before, 50000u + kPollPacingUs);
}

TEST_F(Mouse, LimitsConfineThePointerAndWarpsMoveItSilently) {
    mouse_host_move(400, 300);
    poll();
    MouseSetLimits(200, 150, 100, 100);  // corners either way round
    MouseEvent event = poll();
    EXPECT_EQ(event.flags, M_MOTION);
    EXPECT_EQ(event.x, 200);
    EXPECT_EQ(event.y, 150);
    mouse_host_move(10, 400);
    event = poll();
    EXPECT_EQ(event.x, 100);
    EXPECT_EQ(event.y, 150);
    MouseWarp(0, 0);
    event = poll();
    EXPECT_EQ(event.flags, 0);
    EXPECT_EQ(event.x, 100);
    EXPECT_EQ(event.y, 100);
    MouseSetLimits(0, 0, GrMaxX(), GrMaxY());
    MouseWarp(639, 479);
    mouse_host_button(M_LEFT, true);  // waiting changes take the warped place
    event = poll();
    EXPECT_EQ(event.flags, M_LEFT_DOWN);
    EXPECT_EQ(event.x, 639);
    EXPECT_EQ(event.y, 479);
}

TEST(MouseDetect, AnswersWhetherTheMachineHasAMouse) {
    unsetenv("VELCORA_MOUSE");
    EXPECT_EQ(MouseDetect(), 1);
    setenv("VELCORA_MOUSE", "off", 1);
    EXPECT_EQ(MouseDetect(), 0);
}

// A built pointer maps pixel values through its colour table; values beyond
// the table's count are transparent. The hot spot sits on the position.
TEST_F(Mouse, BuiltCursorIsShownAtItsHotSpotInPaletteColours) {
    char shape[] = {0, 1, 2, 2, 3, 0};
    GrColor colors[] = {2, 7, 9};
    GrCursor* cursor = GrBuildCursor(shape, 3, 2, 1, 1, colors);
    ASSERT_NE(cursor, nullptr);
    MouseSetCursor(cursor);
    GrDestroyCursor(cursor);  // the installed pointer is the library's own copy
    MouseDisplayCursor();
    MouseWarp(100, 100);
    const PointerImage image = grx_pointer_image();
    EXPECT_TRUE(image.visible);
    EXPECT_EQ(image.x, 99);
    EXPECT_EQ(image.y, 99);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    const std::vector<int16_t> expected = {-1, 7, 9, 9, -1, -1};
    EXPECT_EQ(std::vector<int16_t>(image.pixels, image.pixels + 6), expected);
    EXPECT_EQ(GrBuildCursor(nullptr, 3, 2, 0, 0, colors), nullptr);
    EXPECT_EQ(GrBuildCursor(shape, 0, 2, 0, 0, colors), nullptr);
}

TEST_F(Mouse, EraseAndDisplayNestAndThePointerNeverTouchesTheScreen) {
    const std::vector<uint8_t> before(grx_framebuffer(), grx_framebuffer() + 640 * 480);
    EXPECT_FALSE(grx_pointer_image().visible);  // a reset driver hides it
    MouseDisplayCursor();
    EXPECT_TRUE(grx_pointer_image().visible);
    MouseEraseCursor();
    MouseEraseCursor();
    MouseDisplayCursor();
    EXPECT_FALSE(grx_pointer_image().visible);
    MouseDisplayCursor();
    EXPECT_TRUE(grx_pointer_image().visible);
    EXPECT_EQ(std::vector<uint8_t>(grx_framebuffer(), grx_framebuffer() + 640 * 480), before);
    GrSetMode(GR_default_text);
    EXPECT_FALSE(grx_pointer_image().visible);
}

TEST_F(Mouse, DefaultArrowTakesTheSetColours) {
    MouseSetColors(GrXOR | 12, 3);  // only the index counts
    const PointerImage image = grx_pointer_image();
    int foreground = 0, background = 0;
    for (int i = 0; i < image.width * image.height; ++i) {
        const int p = image.pixels[i];
        EXPECT_TRUE(p == -1 || p == 12 || p == 3) << p;
        foreground += p == 12;
        background += p == 3;
    }
    EXPECT_GT(foreground, 0);
    EXPECT_GT(background, 0);
}

}  // namespace
