// The display: screenshots, the composed frame, its settings, and the window
// (on SDL's dummy video driver, so no desktop is needed) with its events.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/cdrom.h"
#include "platform/frame.h"
#include "platform/grx.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/media_remote.h"
#include "sound_files.h"
#include "test_discs.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// The defaults stand when the file cannot be opened, so a caller checks read before trusting the
// rest.
struct Png {
    bool read = false;
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> pixels;
};

// libpng reports errors by longjmp, so the file is opened and closed outside.
bool decode_png(std::FILE* file, Png& result) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call jumps back here, which frees the reader and reports
    // failure; read_png then still closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &result.width, &result.height, &result.bit_depth, &result.color_type, nullptr,
                 nullptr, nullptr);
    // Both keep these values if the image has no palette, which leaves result.palette empty
    // instead of reading through an unset pointer.
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    result.palette.assign(entries, entries + count);
    // One byte a pixel, which fits the 8-bit palette images that the screenshots are. The test
    // checks depth and colour type separately.
    result.pixels.resize(size_t(result.width) * result.height);
    for (png_uint_32 y = 0; y < result.height; ++y) png_read_row(png, result.pixels.data() + y * result.width, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

Png read_png(const std::string& path) {
    Png result;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return result;
    result.read = decode_png(file, result);
    std::fclose(file);
    return result;
}

std::string temp_path(const char* name) { return ::testing::TempDir() + name; }

// For tests that need a booted machine in graphics mode but no window: host_init is not called
// here.
class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        machine_boot_for_tests();
        GrSetMode(GR_width_height_graphics, 640, 480);
    }
};

// The DAC keeps 6 bits of each component; the screenshot's palette shows
// them as the display does. Components beyond 0-255 count as the nearest end.
TEST_F(Headless, ScreenshotHoldsPaletteIndicesAndTheSixBitPalette) {
    struct Case {
        int index, red, green, blue;
        png_byte shown_red, shown_green, shown_blue;
    };
    // A component is held to 0-255, cut to its top six bits and widened by repeating its upper
    // bits. So 128 becomes 32 and is shown as 32 * 4 + 2 = 130, 64 becomes 16 and is shown as 65,
    // while 3 becomes 0.
    const Case cases[] = {
        {1, 255, 128, 3, 255, 130, 0},
        {200, 300, -5, 64, 255, 0, 65},
        {255, 4, 8, 252, 4, 8, 255},
    };
    for (const Case& c : cases) {
        GrSetColor(c.index, c.red, c.green, c.blue);
        // Puts each index into the picture at the column of the same number, so the pixel
        // comparison at the end covers more than a blank screen.
        GrPlot(c.index, 7, c.index);
    }
    MouseInit();
    MouseDisplayCursor();
    MouseWarp(1, 7);  // the pointer is not part of the picture
    const std::string path = temp_path("shot.png");
    ASSERT_TRUE(host_screenshot(path.c_str()));
    const Png shot = read_png(path);
    ASSERT_TRUE(shot.read);
    EXPECT_EQ(shot.width, png_uint_32(kW));
    EXPECT_EQ(shot.height, png_uint_32(kH));
    EXPECT_EQ(shot.bit_depth, 8);
    EXPECT_EQ(shot.color_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(shot.palette.size(), 256u);
    for (const Case& c : cases) {
        const png_color& entry = shot.palette[size_t(c.index)];
        EXPECT_EQ(entry.red, c.shown_red) << c.index;
        EXPECT_EQ(entry.green, c.shown_green) << c.index;
        EXPECT_EQ(entry.blue, c.shown_blue) << c.index;
    }
    // Compares raw indices with the framebuffer. A pointer drawn into the picture, or colours
    // already looked up, would fail here.
    EXPECT_EQ(std::vector<uint8_t>(grx_framebuffer(), grx_framebuffer() + kW * kH), shot.pixels);
}

TEST_F(Headless, ScreenshotThatCannotBeWrittenIsReported) {
    // The missing folder makes the file impossible to create; the message has to name the path so
    // the user can see what failed.
    const std::string path = temp_path("no-such-folder/shot.png");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(host_screenshot(path.c_str()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(path), std::string::npos);
}

// The program restoring its saved text mode through the video BIOS leaves
// graphics as the library's own text mode set does.
TEST_F(Headless, BiosTextModeSetLeavesGraphics) {
    ASSERT_TRUE(grx_in_graphics_mode());
    bios_set_video_mode(kTextMode);
    EXPECT_FALSE(grx_in_graphics_mode());
}

TEST(Frame, ComposesThroughTheDacWithThePointerOnTop) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrSetColor(1, 255, 0, 0);
    GrSetColor(2, 0, 0, 128);
    GrFilledBox(0, 0, 639, 479, 1);
    GrPlot(5, 5, 2);
    // A 3 x 3 pointer hanging over the bottom left corner.
    const int16_t shape[] = {2, -1, 2, 2, 2, 2, 2, -1, 2};
    // At (-1, 478) the shape's left column and bottom row fall outside the screen, so clipping is
    // tested on two sides at once. The shape runs row by row and -1 marks a transparent pixel.
    const PointerImage pointer{true, -1, 478, 3, 3, shape};
    constexpr int kPitch = kW + 8;  // padding that must stay untouched
    // The eight words after the last row catch a write past the end. The pitch is counted in
    // pixels, not bytes.
    std::vector<uint32_t> out(size_t(kPitch) * kH + 8, 0xDEADBEEF);
    compose_frame(grx_framebuffer(), grx_dac(), pointer, out.data(), kPitch);
    auto at = [&](int x, int y) { return out[size_t(y) * kPitch + x]; };
    // Blue was set to 128, which the six-bit DAC shows as 130, or 0x82; alpha is always full.
    constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF000082;
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(5, 5), kBlue);
    EXPECT_EQ(at(639, 479), kRed);
    // Screen x 0 is shape column 1 because the pointer starts at -1. That gives column 1 of row 0
    // here, and column 1 of row 1 one line further down.
    EXPECT_EQ(at(0, 478), kRed);   // shape (1, 0) is transparent
    EXPECT_EQ(at(1, 478), kBlue);  // shape (2, 0)
    EXPECT_EQ(at(0, 479), kBlue);  // shape (1, 1)
    EXPECT_EQ(at(2, 479), kRed);
    for (int y = 0; y < kH; ++y)
        for (int x = kW; x < kPitch; ++x) ASSERT_EQ(at(x, y), 0xDEADBEEF) << x << "," << y;
    EXPECT_EQ(out.back(), 0xDEADBEEF);
}

TEST(Settings, BadValuesEndTheRunWithAClearLine) {
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {{"VELCORA_DISPLAY", "fullscreen"}, {"VELCORA_SCALE", "5"}, {"VELCORA_SCALE", "x"}};
    for (const Case& c : cases) {
        // The body runs in a child process, so neither the changed variable nor the exit reaches
        // the next case. The expected text is matched against what the child writes to stderr.
        EXPECT_EXIT(
            {
                setenv(c.name, c.value, 1);
                host_init("test");
            },
            ::testing::ExitedWithCode(1), std::string(c.name) + "=\"" + c.value + "\"")
            << c.name << "=" << c.value;
    }
}

// --- the window ----------------------------------------------------------

class Window : public ::testing::Test {
protected:
    // The variables are set before host_init, which takes its settings from them. Scale 2 is what
    // makes the window 1280 x 960 and halves pointer positions in the tests below.
    void SetUp() override {
        machine_boot_for_tests();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("VELCORA_DISPLAY", "window", 1);
        setenv("VELCORA_SCALE", "2", 1);
        host_init("Velcora");
    }
    void TearDown() override { host_shutdown(); }

    // The host does not hand out its window, so this tries the low SDL ids until one exists. It
    // returns null before the first graphics mode, when no window has been opened.
    static SDL_Window* window() {
        for (Uint32 id = 1; id < 16; ++id)
            if (SDL_Window* found = SDL_GetWindowFromID(id)) return found;
        return nullptr;
    }
    // A missing window counts as not shown, and testing for it first keeps a null away from
    // SDL_GetWindowFlags.
    static bool shown() { return window() && (SDL_GetWindowFlags(window()) & SDL_WINDOW_SHOWN); }
    static Uint32 window_id() { return SDL_GetWindowID(window()); }
    // SDL copies the event into its queue and returns 1 when it was added; 0 would mean it was
    // filtered out and the test would be checking nothing.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // Takes out all waiting keys, so the next check starts with an empty buffer.
    static std::vector<int> keys() {
        std::vector<int> got;
        while (kbhit()) got.push_back(getkey());
        return got;
    }
};

TEST_F(Window, OpensAtTheFirstGraphicsModeAndHidesInTextMode) {
    host_pump();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // a text-mode program needs no display
    GrSetMode(GR_width_height_graphics, 640, 480);
    ASSERT_TRUE(shown());
    EXPECT_STREQ(SDL_GetWindowTitle(window()), "Velcora");
    int width, height;
    SDL_GetWindowSize(window(), &width, &height);
    // 640 x 480 at the fixture's scale of 2.
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 960);
    GrSetMode(GR_default_text);
    EXPECT_FALSE(shown());
    GrSetMode(GR_width_height_graphics, 640, 480);
    EXPECT_TRUE(shown());
    bios_set_video_mode(kTextMode);
    EXPECT_FALSE(shown());
}

TEST_F(Window, KeysArriveAsGetkeyCodes) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    struct Case {
        SDL_Keycode key;
        int code;
    };
    // Keys without a character give 256 plus their PC scan code: Up is 72, so 328. A code of 0
    // means that nothing may arrive; plain letters such as "a" come as text events, and taking
    // them here too would type them twice.
    const Case cases[] = {{SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8},
                          {SDLK_TAB, 9},     {SDLK_UP, 328},      {SDLK_LEFT, 331},  {SDLK_RIGHT, 333},
                          {SDLK_DOWN, 336},  {SDLK_HOME, 327},    {SDLK_END, 335},   {SDLK_PAGEUP, 329},
                          {SDLK_PAGEDOWN, 337}, {SDLK_INSERT, 338}, {SDLK_DELETE, 339}, {SDLK_F1, 315},
                          {SDLK_F10, 324},   {SDLK_a, 0},         {SDLK_F11, 0}};
    for (const Case& c : cases) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = c.key;
        push(event);
        host_pump();
        const std::vector<int> expected = c.code ? std::vector<int>{c.code} : std::vector<int>{};
        EXPECT_EQ(keys(), expected) << SDL_GetKeyName(c.key);
    }
}

// Media keys are presses of the panel's buttons, named by scan code or key
// code; they put nothing in the keyboard buffer, and a held one does not repeat.
TEST_F(Window, MediaKeysArriveAsThePanelsCommands) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode key;
        bool repeat;
        MediaCommand want;
    };
    // Either code alone is enough to name the button, so two cases leave the other one unknown.
    // The repeat case follows a play_pause and expects none, which also shows that taking a
    // request clears it.
    const Case cases[] = {
        {SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, false, MediaCommand::play_pause},
        {SDL_SCANCODE_AUDIOSTOP, SDLK_AUDIOSTOP, false, MediaCommand::stop},
        {SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT, false, MediaCommand::next},
        {SDL_SCANCODE_AUDIOPREV, SDLK_AUDIOPREV, false, MediaCommand::previous},
        {SDL_SCANCODE_EJECT, SDLK_EJECT, false, MediaCommand::eject},
        {SDL_SCANCODE_UNKNOWN, SDLK_AUDIONEXT, false, MediaCommand::next},
        {SDL_SCANCODE_AUDIOPLAY, SDLK_UNKNOWN, false, MediaCommand::play_pause},
        {SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, true, MediaCommand::none},
        {SDL_SCANCODE_A, SDLK_a, false, MediaCommand::none},
    };
    for (const Case& c : cases) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = c.scancode;
        event.key.keysym.sym = c.key;
        event.key.repeat = c.repeat;
        push(event);
        // The pump reports that it handled something even for a held media key, although no
        // command results; an ordinary letter key reports nothing.
        EXPECT_EQ(host_pump(), c.want != MediaCommand::none || c.repeat) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(media_take_request().command, c.want) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(keys(), std::vector<int>{});
    }
}

// Text arrives in Shift-JIS, a byte a key: a full-width character is its
// lead byte, then its trail byte. Control characters come from key events.
TEST_F(Window, TypedTextArrivesAsShiftJisBytes) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The literal is split because the "A" would otherwise be read as one more hex digit of the
    // escape before it.
    std::strcpy(event.text.text, "\xE6\xBC\xA2" "A\t ");  // "漢A", a tab, a space
    push(event);
    host_pump();
    // The kanji becomes the two bytes 0x8A 0xBF, the letter and the space one byte each, and the
    // tab is dropped.
    EXPECT_EQ(keys(), (std::vector<int>{0x8A, 0xBF, 'A', ' '}));
}

TEST_F(Window, PointerArrivesInScreenPixels) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window_id();  // pointer positions are scaled for the window they are over
    // Odd positions check the rounding: at scale 2, 201 becomes 100 and 101 becomes 50.
    motion.motion.x = 201;
    motion.motion.y = 101;
    push(motion);
    MouseEvent event{};
    // There is no host_pump here: the call itself has to fetch the waiting SDL events. M_POLL
    // makes it return without waiting for one.
    MouseGetEvent(M_EVENT | M_POLL, &event);
    EXPECT_EQ(event.flags, M_MOTION);
    EXPECT_EQ(event.x, 100);
    EXPECT_EQ(event.y, 50);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = window_id();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 400;
    press.button.y = 300;
    push(press);
    MouseGetEvent(M_EVENT | M_POLL, &event);
    // The press came at a new place, so the same event also reports motion. The flags tell what
    // changed, while buttons holds what is down now.
    EXPECT_EQ(event.flags, M_MOTION | M_LEFT_DOWN);
    EXPECT_EQ(event.x, 200);
    EXPECT_EQ(event.y, 150);
    EXPECT_EQ(event.buttons, M_LEFT);
}

// The handlers below capture nothing and leave their results in these two variables.
std::string dropped;
bool closed = false;

TEST_F(Window, ClosingAndDroppingReachTheProgramsHandlers) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    host_set_close_handler([] { closed = true; });
    host_set_drop_handler([](const char* path) { dropped = path; });
    SDL_Event drop{};
    drop.type = SDL_DROPFILE;
    // Allocated with SDL's own function, because whoever takes a drop event off the queue releases
    // the name with SDL_free.
    drop.drop.file = SDL_strdup("/discs/album.cue");
    push(drop);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // A single pump has to deliver both queued events.
    EXPECT_TRUE(host_pump());
    EXPECT_EQ(dropped, "/discs/album.cue");
    EXPECT_TRUE(closed);
}

// Alt+Enter fills the desktop and back; the picture keeps whole pixels,
// centred between bars, and the pointer still arrives in screen pixels.
TEST_F(Window, AltEnterTogglesFullScreenLetterboxed) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    // Presses Enter with Alt held and pumps once, so the window has switched by the time it
    // returns.
    auto alt_enter = [] {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = window_id();
        event.key.keysym.sym = SDLK_RETURN;
        event.key.keysym.mod = KMOD_LALT;
        push(event);
        host_pump();
    };
    alt_enter();
    EXPECT_TRUE(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(keys(), std::vector<int>{});  // not a key of the program's
    int width, height;
    SDL_GetWindowSize(window(), &width, &height);
    EXPECT_EQ(width, desktop.w);
    EXPECT_EQ(height, desktop.h);
    // The largest whole factor that fits both ways. A 1920 x 1080 desktop would give min(3, 2) =
    // 2.
    const int scale = std::min(desktop.w / kW, desktop.h / kH);
    SDL_Rect shown;
    SDL_RenderGetViewport(SDL_GetRenderer(window()), &shown);
    float scale_x, scale_y;
    SDL_RenderGetScale(SDL_GetRenderer(window()), &scale_x, &scale_y);
    EXPECT_EQ(scale_x, float(scale));
    EXPECT_EQ(scale_y, float(scale));
    // The viewport is measured in scaled units, so the bar in desktop pixels is divided by the
    // scale again. On that 1920 x 1080 desktop the bars would be 320 and 60 pixels, giving left
    // 160 and top 30.
    const int left = (desktop.w - kW * scale) / 2 / scale, top = (desktop.h - kH * scale) / 2 / scale;
    EXPECT_EQ(shown.x, left);
    EXPECT_EQ(shown.y, top);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window_id();
    // Goes the other way, from a screen pixel to a desktop position: with the same numbers (160 +
    // 100) * 2 = 520 has to come back as 100.
    motion.motion.x = (left + 100) * scale;
    motion.motion.y = (top + 50) * scale;
    push(motion);
    MouseEvent event{};
    MouseGetEvent(M_EVENT | M_POLL, &event);
    EXPECT_EQ(event.x, 100);
    EXPECT_EQ(event.y, 50);
    // The second press has to restore the window's former size as well as leave full screen.
    alt_enter();
    EXPECT_FALSE(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN);
    SDL_GetWindowSize(window(), &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 960);
}

// The drive takes what is dropped on the window: a sheet, an album folder.
TEST_F(Window, DroppedSheetOrAlbumGoesIntoTheTray) {
    const std::string folder = temp_path("dropped");
    std::filesystem::create_directories(folder + "/album");
    const std::string sheet = make_silent_disc(folder, "disc", 3, 75);
    ASSERT_TRUE(write_sound_file(folder + "/album/1.flac", {}));
    // Set before cdrom_boot, so the drive starts empty and a disc found later can have come from
    // the drop alone.
    setenv("VELCORA_CD", "none", 1);
    cdrom_boot();
    GrSetMode(GR_width_height_graphics, 640, 480);
    // The track counts differ, so the second drop passes only if the album has replaced the
    // sheet's disc in the tray.
    const struct {
        std::string path;
        size_t tracks;
    } cases[] = {{sheet, 3}, {folder + "/album", 1}};
    for (const auto& c : cases) {
        SDL_Event drop{};
        drop.type = SDL_DROPFILE;
        drop.drop.file = SDL_strdup(c.path.c_str());
        push(drop);
        host_pump();
        // Stops the test when no disc went in, since the next line reads through the pointer.
        ASSERT_NE(cdrom_toc(), nullptr) << c.path;
        EXPECT_EQ(cdrom_toc()->tracks.size(), c.tracks) << c.path;
    }
    // The fixture's TearDown shuts down the host but not the drive, which was booted here.
    cdrom_shutdown();
}

TEST_F(Window, PresentedFrameShowsTheScreenThroughThePalette) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrSetColor(3, 0, 255, 0);
    GrFilledBox(0, 0, 639, 479, 3);
    SDL_Delay(20);  // older than a frame
    // Draws when the last frame is old enough, which is why the delay comes first; without it the
    // renderer might still hold the earlier picture.
    host_present_maybe();
    SDL_Renderer* renderer = SDL_GetRenderer(window());
    ASSERT_NE(renderer, nullptr);
    Uint32 shown_pixel = 0;
    const SDL_Rect one{100, 100, 1, 1};
    // Reads one pixel back as ARGB, so the pitch is 4 bytes. Index 3 was set to pure green, which
    // survives the six-bit DAC unchanged as 0xFF00FF00.
    ASSERT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &shown_pixel, 4), 0) << SDL_GetError();
    EXPECT_EQ(shown_pixel, 0xFF00FF00u);
}

// A driver that cannot start, or no desktop at all (where SDL would fall
// back to a window nobody sees).
TEST(WindowUnavailable, EndsTheRunPointingToHeadless) {
    // A null entry stands for leaving SDL_VIDEODRIVER unset, so that SDL picks a driver itself
    // with no desktop variables to go by.
    const char* drivers[] = {"no-such-driver", nullptr};
    for (const char* driver : drivers) {
        // Everything happens in a child process, so clearing the desktop variables does not affect
        // other tests. The graphics mode is part of the body because the window is opened there
        // and not in host_init.
        EXPECT_EXIT(
            {
                machine_boot_for_tests();
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                driver ? setenv("SDL_VIDEODRIVER", driver, 1) : unsetenv("SDL_VIDEODRIVER");
                setenv("VELCORA_DISPLAY", "window", 1);
                host_init("Velcora");
                GrSetMode(GR_width_height_graphics, 640, 480);
            },
            ::testing::ExitedWithCode(1), "cannot open a window .*: set VELCORA_DISPLAY=headless")
            << (driver ? driver : "no desktop");
    }
}

}  // namespace
