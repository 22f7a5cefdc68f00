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
#include <random>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/cdrom.h"
#include "host/frame.h"
#include "pc/grx.h"
#include "host/host.h"
#include "host/host_window.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "desktop/media_remote.h"
#include "sound_files.h"
#include "test_discs.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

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
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &result.width, &result.height, &result.bit_depth, &result.color_type, nullptr,
                 nullptr, nullptr);
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    result.palette.assign(entries, entries + count);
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
    const Case cases[] = {
        {1, 255, 128, 3, 255, 130, 0},
        {200, 300, -5, 64, 255, 0, 65},
        {255, 4, 8, 252, 4, 8, 255},
    };
    for (const Case& c : cases) {
        GrSetColor(c.index, c.red, c.green, c.blue);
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
    EXPECT_EQ(std::vector<uint8_t>(grx_framebuffer(), grx_framebuffer() + kW * kH), shot.pixels);
}

TEST_F(Headless, ScreenshotThatCannotBeWrittenIsReported) {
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

// A 3 x 3 pointer; -1 is transparent.
constexpr int16_t kPointerShape[] = {2, -1, 2, 2, 2, 2, 2, -1, 2};

TEST(Frame, ComposesThroughTheDacWithThePointerOnTop) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrSetColor(1, 255, 0, 0);
    GrSetColor(2, 0, 0, 128);
    GrFilledBox(0, 0, 639, 479, 1);
    GrPlot(5, 5, 2);
    const PointerImage pointer{true, -1, 478, 3, 3, kPointerShape};  // over the bottom left corner
    constexpr int kPitch = kW + 8;  // padding that must stay untouched
    std::vector<uint32_t> out(size_t(kPitch) * kH + 8, 0xDEADBEEF);
    compose_rows(grx_framebuffer(), frame_palette(grx_dac(), kArgb8888), pointer, 0, kH - 1, {1, 0, 0},
                 {out.data(), kPitch, kW, kH});
    auto at = [&](int x, int y) { return out[size_t(y) * kPitch + x]; };
    constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF000082;
    EXPECT_EQ(at(0, 0), kRed);
    EXPECT_EQ(at(5, 5), kBlue);
    EXPECT_EQ(at(639, 479), kRed);
    EXPECT_EQ(at(0, 478), kRed);   // shape (1, 0) is transparent
    EXPECT_EQ(at(1, 478), kBlue);  // shape (2, 0)
    EXPECT_EQ(at(0, 479), kBlue);  // shape (1, 1)
    EXPECT_EQ(at(2, 479), kRed);
    for (int y = 0; y < kH; ++y)
        for (int x = kW; x < kPitch; ++x) ASSERT_EQ(at(x, y), 0xDEADBEEF) << x << "," << y;
    EXPECT_EQ(out.back(), 0xDEADBEEF);
}

// Scaled rows fill whole blocks at the picture's place and nothing beside
// it; only the rows asked for are written, the pointer's included; a
// picture larger than the surface is cut at its edges.
TEST(Frame, ComposesScaledRowsOnlyWhereAsked) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrSetColor(1, 255, 255, 255);
    GrPlot(10, 20, 1);
    GrPlot(639, 21, 1);
    GrPlot(300, 200, 1);
    constexpr uint32_t kUntouched = 0x12345678, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kBlue = 0xFF000000 | 0x82;
    GrSetColor(2, 0, 0, 128);
    const PointerImage pointer{true, 100, 21, 3, 3, kPointerShape};
    // Scale 2 at (7, 3) on a surface with room to spare.
    const int width = 1300, height = 970;
    std::vector<uint32_t> out(size_t(width) * height, kUntouched);
    const FramePalette palette = frame_palette(grx_dac(), kArgb8888);
    compose_rows(grx_framebuffer(), palette, pointer, 20, 21, {2, 7, 3}, {out.data(), width, width, height});
    auto at = [&](int x, int y) { return out[size_t(y) * width + x]; };
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            EXPECT_EQ(at(7 + 20 + dx, 3 + 40 + dy), kWhite);
            EXPECT_EQ(at(7 + 1278 + dx, 3 + 42 + dy), kWhite);
            EXPECT_EQ(at(7 + 200 + dx, 3 + 42 + dy), kBlue);  // the pointer's first row
        }
    EXPECT_EQ(at(7 + 22, 3 + 40), kBlack);
    EXPECT_EQ(at(6, 3 + 40), kUntouched);         // left of the picture
    EXPECT_EQ(at(7 + 1280, 3 + 40), kUntouched);  // right of it
    EXPECT_EQ(at(7 + 20, 3 + 39), kUntouched);    // row 19: not asked for
    EXPECT_EQ(at(7 + 200, 3 + 44), kUntouched);   // the pointer's row 22: not asked for
    // Scale 1 centred on a surface smaller than the picture: cut both sides.
    const int small_width = 600, small_height = 400;
    std::vector<uint32_t> small(size_t(small_width) * small_height, kUntouched);
    const FrameLayout cut = frame_layout(small_width, small_height);
    EXPECT_EQ(cut.scale, 1);
    EXPECT_EQ(cut.left, -20);
    EXPECT_EQ(cut.top, -40);
    compose_rows(grx_framebuffer(), palette, pointer, 0, kH - 1, cut, {small.data(), small_width, small_width,
                                                                      small_height});
    EXPECT_EQ(small[0], kBlack);                                  // screen (20, 40)
    EXPECT_EQ(small[size_t(200 - 40) * small_width + 300 - 20], kWhite);  // screen (300, 200)
    EXPECT_TRUE(std::none_of(small.begin(), small.end(), [](uint32_t p) { return p == kUntouched; }));
}

// Only the columns asked for are written, scaled and cut like whole rows,
// the pointer's pixels among them included.
TEST(Frame, ComposesOnlyTheColumnsAsked) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrSetColor(1, 255, 255, 255);
    GrFilledBox(0, 20, 639, 21, 1);
    constexpr uint32_t kUntouched = 0x12345678, kWhite = 0xFFFFFFFF, kBlue = 0xFF000000 | 0x82;
    GrSetColor(2, 0, 0, 128);
    const PointerImage pointer{true, 99, 21, 3, 3, kPointerShape};
    const int width = 1300, height = 970;
    std::vector<uint32_t> out(size_t(width) * height, kUntouched);
    const FramePalette palette = frame_palette(grx_dac(), kArgb8888);
    compose_rows(grx_framebuffer(), palette, pointer, 20, 21, {2, 7, 3}, {out.data(), width, width, height}, 100, 101);
    auto at = [&](int x, int y) { return out[size_t(y) * width + x]; };
    for (int line = 3 + 40; line < 3 + 44; ++line) {
        EXPECT_EQ(at(7 + 199, line), kUntouched) << "column 99, line " << line;
        EXPECT_EQ(at(7 + 204, line), kUntouched) << "column 102, line " << line;
    }
    EXPECT_EQ(at(7 + 200, 3 + 40), kWhite);
    EXPECT_EQ(at(7 + 203, 3 + 41), kWhite);
    EXPECT_EQ(at(7 + 200, 3 + 42), kWhite) << "the pointer's first row: its second column is clear";
    EXPECT_EQ(at(7 + 202, 3 + 42), kBlue) << "the pointer's first row, its third column";
    EXPECT_EQ(at(7 + 203, 3 + 43), kBlue);
    // At the picture's right edge, cut by a narrower surface.
    std::vector<uint32_t> narrow(size_t(1000) * 970, kUntouched);
    compose_rows(grx_framebuffer(), palette, pointer, 20, 20, {2, 0, 0}, {narrow.data(), 1000, 1000, 970}, 495, 639);
    EXPECT_EQ(narrow[size_t(40) * 1000 + 989], kUntouched);
    EXPECT_EQ(narrow[size_t(40) * 1000 + 990], kWhite);
    EXPECT_EQ(narrow[size_t(41) * 1000 + 999], kWhite);
}

TEST(Frame, LayoutLetterboxesAtWholePixelsAndMapsThePointerBothWays) {
    struct Case {
        int width, height;
        FrameLayout expected;
    };
    const Case cases[] = {{640, 480, {1, 0, 0}},     {1280, 960, {2, 0, 0}},  {1920, 1080, {2, 320, 60}},
                          {1024, 768, {1, 192, 144}}, {2560, 1440, {3, 320, 0}}, {500, 300, {1, -70, -90}}};
    for (const Case& c : cases) {
        const FrameLayout layout = frame_layout(c.width, c.height);
        EXPECT_EQ(layout.scale, c.expected.scale) << c.width << "x" << c.height;
        EXPECT_EQ(layout.left, c.expected.left) << c.width << "x" << c.height;
        EXPECT_EQ(layout.top, c.expected.top) << c.width << "x" << c.height;
    }
    // Every point of a screen pixel's block maps to it; the bars map to the
    // nearest edge pixel; a pixel's centre maps back to it.
    const FrameLayout layout{3, 320, 0};
    struct Point {
        int x, y, screen_x, screen_y;
    };
    const Point points[] = {{320, 0, 0, 0},     {322, 2, 0, 0},     {323, 3, 1, 1},    {319, 0, 0, 0},
                            {0, 1439, 0, 479},  {2239, 1439, 639, 479}, {2240, 100, 639, 33}, {2559, -5, 639, 0}};
    for (const Point& p : points) {
        int x = p.x, y = p.y;
        frame_point_to_screen(layout, x, y);
        EXPECT_EQ(x, p.screen_x) << p.x << "," << p.y;
        EXPECT_EQ(y, p.screen_y) << p.x << "," << p.y;
    }
    for (const Point& p : {Point{0, 0, 0, 0}, Point{100, 50, 0, 0}, Point{639, 479, 0, 0}}) {
        int x = p.x, y = p.y;
        frame_point_to_surface(layout, x, y);
        EXPECT_EQ(x, 320 + p.x * 3 + 1);
        EXPECT_EQ(y, p.y * 3 + 1);
        frame_point_to_screen(layout, x, y);
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
    }
}

// A requested scale the desktop has no room for is lowered; with no request
// the largest that fits, up to 4 on a 4K screen; never below 1.
TEST(Frame, ScaleFitsTheDesktop) {
    struct Case {
        int requested, width, height, expected;
    };
    const Case cases[] = {{0, 1920, 1050, 2}, {0, 3840, 2100, 4}, {0, 2560, 1400, 2}, {0, 2560, 1440, 3},
                          {0, 1024, 740, 1},  {0, 600, 400, 1},
                          {3, 1920, 1050, 2}, {3, 2560, 1400, 2}, {3, 2560, 1440, 3}, {4, 3840, 2100, 4},
                          {4, 1024, 740, 1},  {1, 3840, 2100, 1}, {2, 1280, 959, 1},  {2, 600, 400, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(frame_scale_for_desktop(c.requested, c.width, c.height), c.expected)
            << c.requested << " on " << c.width << "x" << c.height;
    }
}

// What differs from the shown frame: every row the first time; the rows
// whose pixels changed; nothing for drawing that changed no pixel; for a
// palette change the rows and the pointer that show a changed colour (every
// row for many colours at once); the pointer's old and new rows when it moves.
TEST(Frame, ShownFrameFindsTheRowsThatDiffer) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    ShownFrame shown;
    PointerImage pointer{false, 0, 0, 3, 3, kPointerShape};
    auto changes = [&] {
        return shown.take_changes(grx_framebuffer(), grx_dac(), pointer, grx_take_drawn_rows());
    };
    auto runs = [](std::initializer_list<std::pair<int, int>> list) {
        std::vector<std::pair<int, int>> result(list);
        return result;
    };
    auto as_pairs = [](const std::vector<RowRun>& found) {
        std::vector<std::pair<int, int>> result;
        for (const RowRun& run : found) result.emplace_back(run.first, run.last);
        return result;
    };
    EXPECT_EQ(as_pairs(changes()), runs({{0, 479}}));
    EXPECT_EQ(as_pairs(changes()), runs({}));
    GrFilledBox(0, 10, 639, 12, 4);
    GrPlot(7, 300, 4);
    GrPlot(9, 301, 4);
    GrPlot(3, 302, 4);
    {
        // The columns that changed come with each run.
        const std::vector<RowRun> found = changes();
        ASSERT_EQ(as_pairs(found), runs({{10, 12}, {300, 302}}));
        EXPECT_EQ(std::make_pair(found[0].left, found[0].right), std::make_pair(0, 639));
        EXPECT_EQ(std::make_pair(found[1].left, found[1].right), std::make_pair(3, 9));
    }
    GrFilledBox(0, 10, 639, 12, 4);
    GrPlot(7, 300, 4);
    GrPlot(9, 301, 0);
    GrPlot(3, 302, 0);
    {
        const std::vector<RowRun> found = changes();
        ASSERT_EQ(as_pairs(found), runs({{301, 302}}));
        EXPECT_EQ(std::make_pair(found[0].left, found[0].right), std::make_pair(3, 9));
    }
    GrFilledBox(0, 10, 639, 12, 4);  // the same pixels again
    GrPlot(7, 300, 4);
    EXPECT_EQ(as_pairs(changes()), runs({}));
    GrFilledBox(0, 11, 639, 11, GrXOR | 4);  // undone
    GrFilledBox(0, 11, 639, 11, GrXOR | 4);
    EXPECT_EQ(as_pairs(changes()), runs({}));
    GrSetColor(4, 10, 20, 30);  // a colour some rows show: those rows, where they show it
    {
        const std::vector<RowRun> found = changes();
        ASSERT_EQ(as_pairs(found), runs({{10, 12}, {300, 300}}));
        EXPECT_EQ(std::make_pair(found[0].left, found[0].right), std::make_pair(0, 639));
        EXPECT_EQ(std::make_pair(found[1].left, found[1].right), std::make_pair(7, 7));
    }
    GrSetColor(4, 10, 20, 30);  // the same entry again
    EXPECT_EQ(as_pairs(changes()), runs({}));
    GrSetColor(200, 10, 20, 30);  // a colour no pixel shows
    EXPECT_EQ(as_pairs(changes()), runs({}));
    for (int colour = 100; colour < 105; ++colour) GrSetColor(colour, 40, 255 - colour, 128);  // a fade's many
    EXPECT_EQ(as_pairs(changes()), runs({{0, 479}}));
    pointer.visible = true;
    pointer.y = 100;
    EXPECT_EQ(as_pairs(changes()), runs({{100, 102}}));
    GrSetColor(4, 40, 50, 60);  // the pointer shows in palette colours too
    EXPECT_EQ(as_pairs(changes()), runs({{10, 12}, {100, 102}, {300, 300}}));
    pointer.y = 200;
    EXPECT_EQ(as_pairs(changes()), runs({{100, 102}, {200, 202}}));
    pointer.y = 478;  // hanging over the bottom edge
    EXPECT_EQ(as_pairs(changes()), runs({{200, 202}, {478, 479}}));
    const int16_t other_shape[] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    pointer.pixels = other_shape;
    EXPECT_EQ(as_pairs(changes()), runs({{478, 479}}));
    pointer.visible = false;
    EXPECT_EQ(as_pairs(changes()), runs({{478, 479}}));
    shown.forget();
    EXPECT_EQ(as_pairs(changes()), runs({{0, 479}}));
}

// A display that takes only the runs, columns and all, keeps the whole
// picture: scattered boxes, so rows change in several places at once.
TEST(Frame, APictureDrawnOnlyWhereTheRunsSayStaysWhole) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    ShownFrame shown;
    const PointerImage pointer{false, 0, 0, 0, 0, nullptr};
    const FramePalette palette = frame_palette(grx_dac(), kArgb8888);
    const FrameLayout layout{1, 0, 0};
    std::vector<uint32_t> kept(size_t(kFrameWidth) * kFrameHeight), whole(kept.size());
    const FrameTarget kept_target{kept.data(), kFrameWidth, kFrameWidth, kFrameHeight};
    const FrameTarget whole_target{whole.data(), kFrameWidth, kFrameWidth, kFrameHeight};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        for (int box = int(random() % 8); box > 0; --box) {
            const int x = int(random() % kFrameWidth), y = int(random() % kFrameHeight);
            GrFilledBox(x, y, x + int(random() % 12), y + int(random() % 4), GrColor(random() % 16));
        }
        for (const RowRun& run : shown.take_changes(grx_framebuffer(), grx_dac(), pointer, grx_take_drawn_rows())) {
            compose_rows(grx_framebuffer(), palette, pointer, run.first, run.last, layout, kept_target, run.left,
                         run.right);
        }
        compose_rows(grx_framebuffer(), palette, pointer, 0, kFrameHeight - 1, layout, whole_target);
        ASSERT_TRUE(kept == whole) << "round " << round;
    }
}

TEST(Settings, BadValuesEndTheRunWithAClearLine) {
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {{"VELCORA_DISPLAY", "fullscreen"}, {"VELCORA_SCALE", "5"}, {"VELCORA_SCALE", "x"}};
    for (const Case& c : cases) {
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
    void SetUp() override {
        machine_boot_for_tests();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("VELCORA_DISPLAY", "window", 1);
        setenv("VELCORA_SCALE", "1", 1);  // the dummy driver's desktop is 1024 x 768
        host_init("Velcora");
    }
    void TearDown() override { host_shutdown(); }

    static SDL_Window* window() {
        for (Uint32 id = 1; id < 16; ++id)
            if (SDL_Window* found = SDL_GetWindowFromID(id)) return found;
        return nullptr;
    }
    static bool shown() { return window() && (SDL_GetWindowFlags(window()) & SDL_WINDOW_SHOWN); }
    static Uint32 window_id() { return SDL_GetWindowID(window()); }
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // The window's own surface pixel at (x, y), and the colour the surface
    // gives (r, g, b).
    static uint32_t surface_pixel(int x, int y) {
        SDL_Surface* surface = SDL_GetWindowSurface(window());
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
    static void set_surface_pixel(int x, int y, uint32_t value) {
        SDL_Surface* surface = SDL_GetWindowSurface(window());
        static_cast<uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] = value;
    }
    static uint32_t surface_colour(uint8_t r, uint8_t g, uint8_t b) {
        return SDL_MapRGB(SDL_GetWindowSurface(window())->format, r, g, b);
    }
    // Presents what changed once a frame's time has passed.
    static void present_after_a_frame() {
        SDL_Delay(17);
        console_present_maybe();
    }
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
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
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
    media_remote_hear_keys();  // as the player's start does
    GrSetMode(GR_width_height_graphics, 640, 480);
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode key;
        bool repeat;
        MediaCommand want;
    };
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
    std::strcpy(event.text.text, "\xE6\xBC\xA2" "A\t ");  // "漢A", a tab, a space
    push(event);
    host_pump();
    EXPECT_EQ(keys(), (std::vector<int>{0x8A, 0xBF, 'A', ' '}));
}

TEST_F(Window, PointerArrivesInScreenPixels) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window_id();
    motion.motion.x = 201;
    motion.motion.y = 101;
    push(motion);
    MouseEvent event{};
    MouseGetEvent(M_EVENT | M_POLL, &event);
    EXPECT_EQ(event.flags, M_MOTION);
    EXPECT_EQ(event.x, 201);
    EXPECT_EQ(event.y, 101);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = window_id();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 400;
    press.button.y = 300;
    push(press);
    MouseGetEvent(M_EVENT | M_POLL, &event);
    EXPECT_EQ(event.flags, M_MOTION | M_LEFT_DOWN);
    EXPECT_EQ(event.x, 400);
    EXPECT_EQ(event.y, 300);
    EXPECT_EQ(event.buttons, M_LEFT);
}

std::vector<std::vector<std::string>> drops;
bool closed = false;

SDL_Event drop_event(Uint32 type, const char* file = nullptr) {
    SDL_Event drop{};
    drop.type = type;
    drop.drop.file = file ? SDL_strdup(file) : nullptr;
    return drop;
}

// A file dropped alone is a drop of its own; files dragged together arrive
// between a begin and a complete and are handed over as one drop.
TEST_F(Window, ClosingAndDroppingReachTheProgramsHandlers) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    host_set_close_handler([] { closed = true; });
    host_set_drop_handler([](const std::vector<std::string>& paths) { drops.push_back(paths); });
    push(drop_event(SDL_DROPFILE, "/discs/album.cue"));
    push(drop_event(SDL_DROPBEGIN));
    push(drop_event(SDL_DROPFILE, "/rips/01.flac"));
    push(drop_event(SDL_DROPFILE, "/rips/02.flac"));
    push(drop_event(SDL_DROPCOMPLETE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_TRUE(host_pump());
    EXPECT_EQ(drops, (std::vector<std::vector<std::string>>{{"/discs/album.cue"}, {"/rips/01.flac", "/rips/02.flac"}}));
    EXPECT_TRUE(closed);
}

// Alt+Enter fills the desktop and back; the picture keeps whole pixels,
// centred between bars, and the pointer still arrives in screen pixels.
TEST_F(Window, AltEnterTogglesFullScreenLetterboxed) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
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
    // The picture centred on the surface at whole pixels, black bars around.
    GrSetColor(3, 0, 255, 0);
    GrFilledBox(0, 0, 639, 479, 3);
    present_after_a_frame();
    ASSERT_EQ(SDL_GetWindowSurface(window())->w, desktop.w);
    ASSERT_EQ(SDL_GetWindowSurface(window())->h, desktop.h);
    const int scale = std::min(desktop.w / kW, desktop.h / kH);
    const int left = (desktop.w - kW * scale) / 2, top = (desktop.h - kH * scale) / 2;
    const uint32_t green = surface_colour(0, 255, 0), black = surface_colour(0, 0, 0);
    EXPECT_EQ(surface_pixel(left, top), green);
    EXPECT_EQ(surface_pixel(left + kW * scale - 1, top + kH * scale - 1), green);
    EXPECT_EQ(surface_pixel(left - 1, top), black);
    EXPECT_EQ(surface_pixel(left, top - 1), black);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window_id();
    motion.motion.x = left + 100 * scale;
    motion.motion.y = top + 50 * scale;
    push(motion);
    MouseEvent event{};
    MouseGetEvent(M_EVENT | M_POLL, &event);
    EXPECT_EQ(event.x, 100);
    EXPECT_EQ(event.y, 50);
    alt_enter();
    EXPECT_FALSE(SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN);
    SDL_GetWindowSize(window(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

// The drive takes what is dropped on the window: a sheet, an album folder.
TEST_F(Window, DroppedSheetOrAlbumGoesIntoTheTray) {
    const std::string folder = temp_path("dropped");
    std::filesystem::create_directories(folder + "/album");
    const std::string sheet = make_silent_disc(folder, "disc", 3, 75);
    ASSERT_TRUE(write_sound_file(folder + "/album/1.flac", {}));
    setenv("VELCORA_CD", "none", 1);
    cdrom_boot();
    GrSetMode(GR_width_height_graphics, 640, 480);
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
        // In place of a disc the tray closes once a request has found it open.
        const DiscToc* toc = cdrom_disc_info();
        if (toc == nullptr) toc = cdrom_disc_info();
        ASSERT_NE(toc, nullptr) << c.path;
        EXPECT_EQ(toc->tracks.size(), c.tracks) << c.path;
    }
    cdrom_shutdown();
}

TEST_F(Window, PresentedFrameShowsTheScreenThroughThePalette) {
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrSetColor(3, 0, 255, 0);
    GrFilledBox(0, 0, 639, 479, 3);
    present_after_a_frame();
    EXPECT_EQ(surface_pixel(100, 100), surface_colour(0, 255, 0));
}

// The dummy driver writes a picture file of each frame that reaches the
// window when SDL_VIDEO_DUMMY_SAVE_FRAMES is set: the count of frames.
int frames_presented() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        count += entry.path().extension() == ".bmp";
    return count;
}

// Only rows whose pixels changed are drawn again (a marker written into the
// surface behind them stays), and no frame is presented when drawing
// changed no pixel; the pointer redraws its rows; being uncovered redraws
// everything. Presents stay at most one a frame's time.
TEST_F(Window, OnlyChangedRowsAreDrawnAndUnchangedFramesNotPresented) {
    const std::string folder = temp_path("frames");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
    MouseInit();  // the pointer hidden until it is shown below
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrSetColor(3, 0, 255, 0);
    GrFilledBox(0, 0, 639, 479, 3);
    present_after_a_frame();
    const int frames = frames_presented();
    EXPECT_GE(frames, 1);
    EXPECT_NE(window_present_wait_us(), 0u);  // just presented

    constexpr uint32_t kMarker = 0x00ABCDEF;
    for (int y : {50, 100, 200, 250}) set_surface_pixel(600, y, kMarker);
    GrFilledBox(0, 40, 639, 60, 3);  // the same pixels again
    present_after_a_frame();
    EXPECT_EQ(frames_presented(), frames);
    EXPECT_EQ(surface_pixel(600, 50), kMarker);

    GrPlot(5, 100, 4);
    present_after_a_frame();
    EXPECT_EQ(frames_presented(), frames + 1);
    EXPECT_EQ(surface_pixel(600, 100), surface_colour(0, 255, 0));
    EXPECT_EQ(surface_pixel(600, 50), kMarker);

    MouseWarp(300, 200);
    MouseDisplayCursor();
    present_after_a_frame();
    EXPECT_EQ(frames_presented(), frames + 2);
    EXPECT_EQ(surface_pixel(600, 200), surface_colour(0, 255, 0));
    EXPECT_EQ(surface_pixel(600, 250), kMarker);
    EXPECT_EQ(surface_pixel(600, 50), kMarker);

    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.windowID = window_id();
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    push(exposed);
    SDL_Delay(17);
    host_pump();
    EXPECT_EQ(frames_presented(), frames + 3);
    EXPECT_EQ(surface_pixel(600, 50), surface_colour(0, 255, 0));
}

// A scale the desktop has no room for is lowered with one line, and the
// window lies on the desktop.
TEST_F(Window, ScaleLargerThanTheDesktopIsLoweredAndTheWindowPlacedOnIt) {
    setenv("VELCORA_SCALE", "3", 1);
    host_init("Velcora");
    ::testing::internal::CaptureStderr();
    GrSetMode(GR_width_height_graphics, 640, 480);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("VELCORA_SCALE=3 does not fit the desktop's 1024 x 768: using 1"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    int x, y, width, height;
    SDL_GetWindowPosition(window(), &x, &y);
    SDL_GetWindowSize(window(), &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    SDL_Rect desktop;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &desktop), 0);
    EXPECT_GE(x, desktop.x);
    EXPECT_GE(y, desktop.y);
    EXPECT_LE(x + width, desktop.x + desktop.w);
    EXPECT_LE(y + height, desktop.y + desktop.h);
}

// A driver that cannot start, or no desktop at all (where SDL would fall
// back to a window nobody sees).
TEST(WindowUnavailable, EndsTheRunPointingToHeadless) {
    const char* drivers[] = {"no-such-driver", nullptr};
    for (const char* driver : drivers) {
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
