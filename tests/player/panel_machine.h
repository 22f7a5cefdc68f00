#pragma once
// The machine for the player panels' tests: graphics mode, the main window's
// root plate, a test disc in the drive with the request spy in front of the
// CD-ROM extension, and the drive poll's three requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen_pixels.h"
#include "app/velcora.h"
#include "cd/cdplay.h"
#include "cd_request_spy.h"
#include "gui/gui.h"
#include "pc/clock.h"
#include "pc/grx.h"
#include "host/script.h"
#include "host/script_testing.h"
#include "player/cdlist.h"
#include "scratch_dir.h"
#include "test_discs.h"

// A play or stop request as the extension received it.
struct DriveCommand {
    int command;  // 132 play, 133 stop
    int start;    // play: the first frame
    bool operator==(const DriveCommand&) const = default;
};
inline constexpr int kPlayCommand = 132;
inline constexpr int kStopCommand = 133;

inline std::ostream& operator<<(std::ostream& out, const DriveCommand& c) {
    return out << (c.command == kPlayCommand ? "play " : "stop ") << c.start;
}

class PanelMachine : public testing::Test {
protected:
    // Boots with `tracks` in the drive and the disc model built from it.
    void boot(const std::vector<TestTrack>& tracks) { boot_sheet(make_test_disc(".", "disc", tracks)); }
    // Boots with the disc of `sheet` (or album folder) in the drive.
    void boot_sheet(const std::string& sheet) {
        boot_with_spy(sheet);
        CD_GetVer();
        CD_DrvSet();
        GrSetMode(GR_width_height_graphics, 640, 480);
        MouseInit();
        ID_base = GUI_Create(kClassPlate);
        GUI_SetSize(ID_base, 0, 0, 639, 479);
        poll();
        CDL_Set();
    }
    void boot_silent(int count, int32_t sectors) { boot(std::vector<TestTrack>(size_t(count), TestTrack{sectors})); }
    void TearDown() override { cdrom_shutdown(); }

    static void poll() {
        CD_GetDiskInfoSetBuf();
        CD_LocateSetBuf();
        CD_ChkDriveSetBuf();
    }
    // Lets the drive run for `ms`, then polls.
    static void poll_after(int ms) {
        clock_sleep_us(uint64_t(ms) * 1000);
        poll();
    }

    // The play and stop requests sent since the last call.
    static std::vector<DriveCommand> commands() {
        std::vector<DriveCommand> seen;
        for (const SentRequest& r : spy.sent) {
            const int command = r.request.size() > 2 ? r.request[2] : 0;
            if (command == kStopCommand) seen.push_back({command, 0});
            if (command == kPlayCommand && r.request.size() >= 22) {
                seen.push_back({command, int(r.request[14] | r.request[15] << 8 | r.request[16] << 16 |
                                             r.request[17] << 24)});
            }
        }
        spy.sent.clear();
        return seen;
    }

    // The pointer at (x, y) with the left button held, taken by the driver.
    static void hold_pointer(int x, int y) {
        mouse_host_move(x, y);
        mouse_host_button(M_LEFT, true);
        for (int polls = 0; polls < 4; ++polls) {
            int px = 0, py = 0;
            if (MouseWait(&px, &py) == 1 && px == x && py == y) break;
        }
    }
    // A click at (x, y) dispatched as the event loop does it.
    static void click(int x, int y) {
        hold_pointer(x, y);
        std::string error;
        ASSERT_EQ(script_load("wait 20\nup\n", &error), 0) << error;
        acc = 0;
        G_Hantei(ID_base, x, y);
        G_Execute(acc);
    }
    // A key dispatched as the event loop does it while no editor is active.
    static void press_key(int key) {
        acc = 0;
        G_HanteiKey(ID_base, key);
        G_ExecuteKey(acc);
    }

    ScratchDir dir_;
};

