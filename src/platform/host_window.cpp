#include "platform/host_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/frame.h"
#include "platform/grx.h"
#include "platform/host_events.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
// At most about 60 frames a second: a busy animation costs no more than that.
constexpr auto kFrameInterval = std::chrono::microseconds(1000000 / 60);
constexpr int kLargestAutomaticScale = 2;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool shown = false;
    int windowed_width = 0, windowed_height = 0;  // the size to come back to from full screen
    bool stale = true;  // exposed or newly shown: present even without a change
    uint64_t presented_changes = 0;
    SteadyClock::time_point presented_at{};
};

Window display;

[[noreturn]] void cannot_open() {
    std::fprintf(stderr, "%s: cannot open a window (%s): set VELCORA_DISPLAY=headless to run without one\n",
                 program_invocation_short_name, SDL_GetError());
    std::exit(1);
}

// Without a desktop SDL falls back to drivers that show nothing; a window
// nobody can see is only wanted when asked for by name.
bool on_a_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !invisible || (requested && SDL_strcasestr(requested, driver));
}

int automatic_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int fits = std::min(usable.w / kFrameWidth, usable.h / kFrameHeight);
    return std::clamp(fits, 1, kLargestAutomaticScale);
}

void open_window(const char* title, int scale) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) cannot_open();
    if (!on_a_display()) {
        SDL_SetError("no display to show it on");
        cannot_open();
    }
    if (scale == 0) scale = automatic_scale();
    display.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kFrameWidth * scale,
                                      kFrameHeight * scale, 0);
    if (!display.window) cannot_open();
    display.renderer = SDL_CreateRenderer(display.window, -1, 0);
    if (!display.renderer) display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_SOFTWARE);
    if (!display.renderer) cannot_open();
    // SDL has no palette textures: each frame goes through the DAC into this.
    display.texture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        kFrameWidth, kFrameHeight);
    if (!display.texture) cannot_open();
    // A resized or maximised window keeps whole pixels, and host pointer
    // positions arrive in screen pixels.
    SDL_RenderSetLogicalSize(display.renderer, kFrameWidth, kFrameHeight);
    SDL_RenderSetIntegerScale(display.renderer, SDL_TRUE);
    // The system draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_StartTextInput();
}

void present_frame() {
    void* pixels;
    int pitch;
    if (SDL_LockTexture(display.texture, nullptr, &pixels, &pitch) != 0) return;
    compose_frame(grx_framebuffer(), grx_dac(), grx_pointer_image(), static_cast<uint32_t*>(pixels),
                  pitch / int(sizeof(uint32_t)));
    SDL_UnlockTexture(display.texture);
    SDL_RenderClear(display.renderer);
    SDL_RenderCopy(display.renderer, display.texture, nullptr, nullptr);
    SDL_RenderPresent(display.renderer);
    display.presented_changes = grx_change_count();
    display.presented_at = SteadyClock::now();
    display.stale = false;
}

}  // namespace

void window_set_hints() {
    // Ctrl+C in the terminal ends the program at once, window or not.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The first click on an inactive window is a click, as on the real screen.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
}

void window_show(bool shown, const char* title, int scale) {
    if (shown == display.shown) return;
    if (!display.window) {
        if (!shown) return;
        open_window(title, scale);
    } else if (shown) {
        SDL_ShowWindow(display.window);
    } else {
        SDL_HideWindow(display.window);
    }
    display.shown = shown;
    display.stale = true;
    if (shown) present_frame();
}

bool window_is_open() { return display.window != nullptr; }

bool window_poll_events() {
    if (!display.window) return false;
    bool input = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                display.stale = true;
            }
            continue;
        }
        input |= host_handle_event(event);
    }
    return input;
}

void window_wait_event(uint64_t us) {
    // SDL waits in milliseconds; round up so a short wait still waits.
    SDL_WaitEventTimeout(nullptr, int(std::min<uint64_t>((us + 999) / 1000, INT_MAX)));
}

void window_present_maybe() {
    if (!display.shown) return;
    if (!display.stale && grx_change_count() == display.presented_changes) return;
    if (SteadyClock::now() - display.presented_at < kFrameInterval) return;
    present_frame();
}

void window_present() {
    if (display.shown) present_frame();
}

void window_warp_pointer(int x, int y) {
    if (!display.shown || SDL_GetMouseFocus() != display.window) return;
    int window_x, window_y;
    SDL_RenderLogicalToWindow(display.renderer, float(x) + 0.5f, float(y) + 0.5f, &window_x, &window_y);
    SDL_WarpMouseInWindow(display.window, window_x, window_y);
}

// The renderer's logical size and integer scale letterbox the picture on
// whatever size the window takes.
// Leaving full screen asks for the window's own size again, as not every
// video driver gives it back by itself.
void window_toggle_fullscreen() {
    if (!display.window) return;
    if (SDL_GetWindowFlags(display.window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(display.window, 0);
        SDL_SetWindowSize(display.window, display.windowed_width, display.windowed_height);
    } else {
        SDL_GetWindowSize(display.window, &display.windowed_width, &display.windowed_height);
        SDL_SetWindowFullscreen(display.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    display.stale = true;
}

void window_close() {
    if (!display.window) return;
    SDL_DestroyTexture(display.texture);
    SDL_DestroyRenderer(display.renderer);
    SDL_DestroyWindow(display.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    display = Window{};
}
