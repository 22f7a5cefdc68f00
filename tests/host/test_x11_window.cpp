// The window's picture on an X server past SDL's surface: what is put is
// what the server shows, and only that; the wait for the server's events
// ends on a wake. On a private Xvfb.
#include "host/x11_window.h"

// GoogleTest before Xlib, whose macros (None, Bool ...) would clash with its names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/wake.h"
#include "private_x_server.h"

namespace {

uint32_t pixel_on_server(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xDEADBEEF;
    const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

void fill(const FrameTarget& target, int x0, int y0, int width, int height, uint32_t pixel) {
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) target.pixels[size_t(y) * size_t(target.pitch) + size_t(x)] = pixel;
}

}  // namespace

TEST(X11Window, WhatIsPutIsWhatTheServerShowsAndAWakeEndsTheWait) {
    if (!program_on_path("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    PrivateXServer server;
    ASSERT_TRUE(server.ready());
    setenv("DISPLAY", server.display().c_str(), 1);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("x11 window", 0, 0, 320, 200, SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_TRUE(x11_window_open(window));
    EXPECT_TRUE(x11_window_is_open());
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    Display* reader = XOpenDisplay(nullptr);
    ASSERT_NE(reader, nullptr);
    // The window is viewable once the server has mapped it.
    for (int i = 0; i < 100; ++i) {
        XWindowAttributes attributes;
        XGetWindowAttributes(reader, info.info.x11.window, &attributes);
        if (attributes.map_state == IsViewable) break;
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    bool fresh = false;
    const FrameTarget* image = x11_window_image(320, 200, &fresh);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->pixels[0], 0u) << "made black at the window's size when it opened";
    const PixelLayout layout = x11_window_pixels();
    const uint32_t red = 0xFFu << layout.red_shift, green = 0xFFu << layout.green_shift;
    fill(*image, 0, 0, 320, 200, red);
    const ImageRect whole{0, 0, 320, 200};
    x11_window_put(&whole, 1);
    image = x11_window_image(320, 200, &fresh);
    EXPECT_FALSE(fresh);
    x11_window_wait_for_puts(&whole, 1);  // the server has taken it
    fill(*image, 50, 60, 10, 10, green);
    fill(*image, 100, 100, 1, 1, green);  // drawn but not put
    const ImageRect part{50, 60, 10, 10};
    x11_window_put(&part, 1);
    // A small part goes up inside its request, on a connection of its own:
    // the reader sees it once the server has come to it.
    for (int i = 0; i < 500 && pixel_on_server(reader, info.info.x11.window, 55, 65) != 0x00FF00u; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(pixel_on_server(reader, info.info.x11.window, 55, 65), 0x00FF00u);
    EXPECT_EQ(pixel_on_server(reader, info.info.x11.window, 0, 0), 0xFF0000u);
    EXPECT_EQ(pixel_on_server(reader, info.info.x11.window, 100, 100), 0xFF0000u) << "only what is put shows";

    // A new size is a new image, black.
    image = x11_window_image(200, 100, &fresh);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(image->pixels[0], 0u);

    while (wake_take()) {
    }
    const auto start = std::chrono::steady_clock::now();
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        wake_post();
    });
    x11_window_wait(20'000'000, wake_fd());
    poster.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the wake ended the wait";
    EXPECT_TRUE(wake_take());

    XCloseDisplay(reader);
    x11_window_close();
    EXPECT_FALSE(x11_window_is_open());
    SDL_DestroyWindow(window);
    SDL_Quit();  // SDL's video keeps a session bus connection until then
}
