#include "host/host_window.h"
#include "host/host_window_testing.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/backend_links.h"
#include "host/frame.h"
#include "host/host_events.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
// At most about 60 frames a second: a busy animation costs no more than that.
constexpr auto kFrameInterval = std::chrono::microseconds(1000000 / 60);
// Asking the X server for events costs system calls, and passes that a wait
// covered run many to the millisecond: within this long of the last ask,
// a poll takes only the events SDL holds already.
constexpr auto kAskInterval = std::chrono::milliseconds(1);

struct Window {
    SDL_Window* window = nullptr;
    bool shown = false;
    int windowed_width = 0, windowed_height = 0;  // the size to come back to from full screen
    bool stale = true;  // exposed, resized or newly shown: draw every row again
    int surface_width = 0, surface_height = 0;
    FrameLayout layout{1, 0, 0};
    ShownFrame shown_frame;
    std::vector<uint32_t> staging;  // the picture in ARGB8888 for a surface of another format
    std::vector<SDL_Rect> rects;
    uint64_t presented_changes = 0;
    SteadyClock::time_point presented_at{};
    SteadyClock::time_point asked_at{};  // the last time SDL asked the X server for events
};

Window display;

[[noreturn]] void cannot_open() {
    const char* reason = SDL_GetError();
    std::fprintf(stderr, "%s: cannot open a window (%s): set VELCORA_DISPLAY=headless to run without one\n",
                 program_invocation_short_name, *reason ? reason : "the video driver gave no reason");
    std::exit(1);
}

// The window's own surface: on X11 a shared-memory image the picture is
// written into, never a texture on a GPU renderer (without a GPU that is a
// software rasteriser with a thread per core). SDL's Wayland driver has no
// such surface of its own and builds it on a renderer, so there SDL
// chooses.
void choose_surface_path() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool needs_renderer = driver && std::strcmp(driver, "wayland") == 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, needs_renderer ? "1" : "0");
}

// Without a desktop SDL falls back to drivers that show nothing; a window
// nobody can see is only wanted when asked for by name.
bool on_a_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !invisible || (requested && SDL_strcasestr(requested, driver));
}

// The desktop's usable area: without panels and docks where the desktop
// says so, else the whole display.
SDL_Rect usable_area() {
    SDL_Rect area{0, 0, kFrameWidth, kFrameHeight};
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) SDL_GetDisplayBounds(0, &area);
    return area;
}

// A requested scale larger than the desktop is lowered, with a word.
int scale_for(const SDL_Rect& area, int requested) {
    const int scale = frame_scale_for_desktop(requested, area.w, area.h);
    if (requested > scale) {
        std::fprintf(stderr, "%s: VELCORA_SCALE=%d does not fit the desktop's %d x %d: using %d\n",
                     program_invocation_short_name, requested, area.w, area.h, scale);
    }
    return scale;
}

// Centred in the usable area; a window larger than it starts at its top left.
int place_in(int origin, int room, int size) { return origin + std::max(0, (room - size) / 2); }

void open_window(const char* title, int requested_scale) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) cannot_open();
    if (!on_a_display()) {
        SDL_SetError("no display to show it on");
        cannot_open();
    }
    choose_surface_path();
    const SDL_Rect area = usable_area();
    const int scale = scale_for(area, requested_scale);
    const int width = kFrameWidth * scale, height = kFrameHeight * scale;
    display.window = SDL_CreateWindow(title, place_in(area.x, area.w, width), place_in(area.y, area.h, height),
                                      width, height, 0);
    if (!display.window) cannot_open();
    if (!SDL_GetWindowSurface(display.window)) cannot_open();
    // The system draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_StartTextInput();
}

bool is_plain_32_bit(const SDL_PixelFormat& format) {
    return format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 && format.Bloss == 0;
}

// The frame's rows that differ from what the window shows go onto its
// surface, and only those rows to the screen. Returns false when no pixel
// changed.
bool draw_changed_rows() {
    SDL_Surface* surface = SDL_GetWindowSurface(display.window);
    if (!surface) return false;
    if (display.stale || surface->w != display.surface_width || surface->h != display.surface_height) {
        // A new or exposed surface: the bars around the picture too.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        display.surface_width = surface->w;
        display.surface_height = surface->h;
        display.layout = frame_layout(surface->w, surface->h);
        display.shown_frame.forget();
        display.stale = false;
    }
    const HostScreen& screen = host_screen();
    const PointerImage pointer = screen.pointer();
    const uint8_t* pixels = screen.pixels();
    const uint8_t* dac = screen.dac();
    const std::vector<RowRun>& runs = display.shown_frame.take_changes(pixels, dac, pointer, screen.take_drawn_rows());
    if (runs.empty()) return false;

    const SDL_PixelFormat& format = *surface->format;
    const bool direct = is_plain_32_bit(format);
    const PixelLayout layout = direct ? PixelLayout{format.Rshift, format.Gshift, format.Bshift, format.Amask}
                                      : kArgb8888;
    const FramePalette palette = frame_palette(dac, layout);
    FrameTarget target{static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h};
    if (!direct) {
        display.staging.resize(size_t(surface->w) * size_t(surface->h));
        target = {display.staging.data(), surface->w, surface->w, surface->h};
    }
    const int scale = display.layout.scale;
    display.rects.clear();
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (const RowRun& run : runs) {
        compose_rows(pixels, palette, pointer, run.first, run.last, display.layout, target);
        SDL_Rect rect{display.layout.left, display.layout.top + run.first * scale, kFrameWidth * scale,
                      (run.last - run.first + 1) * scale};
        const SDL_Rect whole{0, 0, surface->w, surface->h};
        if (!SDL_IntersectRect(&rect, &whole, &rect)) continue;
        if (!direct) {
            SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_ARGB8888, target.pixels + rect.y * target.pitch + rect.x,
                              target.pitch * 4, format.format,
                              static_cast<uint8_t*>(surface->pixels) + rect.y * surface->pitch +
                                  rect.x * format.BytesPerPixel,
                              surface->pitch);
        }
        display.rects.push_back(rect);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // The first frame of a surface shows its bars as well.
    if (runs.size() == 1 && runs[0].first == 0 && runs[0].last == kFrameHeight - 1) {
        SDL_UpdateWindowSurface(display.window);
    } else {
        SDL_UpdateWindowSurfaceRects(display.window, display.rects.data(), int(display.rects.size()));
    }
    return true;
}

// The picture's place on the window as it is now (the surface may not have
// caught up with a new size yet).
FrameLayout window_layout() {
    int width, height;
    SDL_GetWindowSize(display.window, &width, &height);
    return frame_layout(width, height);
}

// Host pointer positions are in window pixels; the mouse driver takes
// screen pixels.
void to_screen_pixels(int& x, int& y) { frame_point_to_screen(window_layout(), x, y); }

void present_frame() {
    display.presented_changes = host_screen().change_count();
    if (!draw_changed_rows()) return;
    display.presented_at = SteadyClock::now();
}

}  // namespace

void window_set_hints() {
    // Ctrl+C in the terminal ends the program at once, window or not.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
    const SteadyClock::time_point now = SteadyClock::now();
    if (now - display.asked_at < kAskInterval && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
    display.asked_at = now;
    bool input = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    display.stale = true;
                }
                continue;
            case SDL_MOUSEMOTION: to_screen_pixels(event.motion.x, event.motion.y); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: to_screen_pixels(event.button.x, event.button.y); break;
            default: break;
        }
        input |= host_handle_event(event);
    }
    return input;
}

void window_wait_event(uint64_t us) {
    // SDL waits in milliseconds; round up so a short wait still waits.
    SDL_WaitEventTimeout(nullptr, int(std::min<uint64_t>((us + 999) / 1000, INT_MAX)));
    display.asked_at = SteadyClock::now();  // the wait asked the server last
}

void window_present_maybe() {
    if (!display.shown) return;
    if (!window_has_unshown_change() || window_present_wait_us() != 0) return;
    present_frame();
}

bool window_has_unshown_change() { return display.stale || host_screen().change_count() != display.presented_changes; }

uint64_t window_present_wait_us() {
    const SteadyClock::time_point now = SteadyClock::now();
    const SteadyClock::time_point allowed = display.presented_at + kFrameInterval;
    if (now >= allowed) return 0;
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(allowed - now).count());
}

void window_present() {
    if (!display.shown) return;
    display.stale = true;
    present_frame();
}

void window_warp_pointer(int x, int y) {
    if (!display.shown || SDL_GetMouseFocus() != display.window) return;
    frame_point_to_surface(window_layout(), x, y);
    SDL_WarpMouseInWindow(display.window, x, y);
}

// The picture keeps whole pixels, centred between black bars, on whatever
// size the window takes. Leaving full screen asks for the window's own size
// again, as not every video driver gives it back by itself.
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
    SDL_DestroyWindow(display.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    display = Window{};
}
