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
#include "host/wake.h"
#include "host/x11_window.h"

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
    std::vector<ImageRect> image_rects;  // the rectangles of a frame put on X11
    // The palette as pixels, made again only when the DAC or the layout changed.
    FramePalette palette{};
    uint8_t palette_dac[256 * 3] = {};
    PixelLayout palette_layout{-1, -1, -1, 0};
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
    // On X11 the picture goes up past SDL's surface, which waits for the
    // server at every frame; elsewhere SDL's surface.
    if (!x11_window_open(display.window) && !SDL_GetWindowSurface(display.window)) cannot_open();
    // The system draws its own pointer.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
    SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
    SDL_StartTextInput();
}

bool is_plain_32_bit(const SDL_PixelFormat& format) {
    return format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 && format.Bloss == 0;
}

// The rows to draw onto a `width` x `height` picture: every row when it is
// new, exposed or of another size (true in `*whole`: the bars around the
// picture are to be blackened as well), else those that differ from what the
// window shows; none when no pixel changed.
const std::vector<RowRun>& rows_to_draw(int width, int height, bool fresh, bool* whole) {
    *whole = display.stale || fresh || width != display.surface_width || height != display.surface_height;
    if (*whole) {
        display.surface_width = width;
        display.surface_height = height;
        display.layout = frame_layout(width, height);
        display.shown_frame.forget();
        display.stale = false;
    }
    const HostScreen& screen = host_screen();
    return display.shown_frame.take_changes(screen.pixels(), screen.dac(), screen.pointer(), screen.take_drawn_rows());
}

const FramePalette& palette_for(const uint8_t* dac, PixelLayout layout) {
    const PixelLayout& had = display.palette_layout;
    const bool same_layout = had.red_shift == layout.red_shift && had.green_shift == layout.green_shift &&
                             had.blue_shift == layout.blue_shift && had.always_set == layout.always_set;
    if (!same_layout || std::memcmp(dac, display.palette_dac, sizeof display.palette_dac) != 0) {
        display.palette = frame_palette(dac, layout);
        std::memcpy(display.palette_dac, dac, sizeof display.palette_dac);
        display.palette_layout = layout;
    }
    return display.palette;
}

// The screen rows and columns of a run, as a rectangle of the picture, cut
// to it.
SDL_Rect rows_rect(const RowRun& run, int width, int height) {
    const int scale = display.layout.scale;
    SDL_Rect rect{display.layout.left + run.left * scale, display.layout.top + run.first * scale,
                  (run.right - run.left + 1) * scale, (run.last - run.first + 1) * scale};
    const SDL_Rect picture{0, 0, width, height};
    if (!SDL_IntersectRect(&rect, &picture, &rect)) return SDL_Rect{0, 0, 0, 0};
    return rect;
}

// On X11: the rows go into our shared image and up to the window, with no
// wait for the server.
bool draw_changed_rows_on_x11() {
    int width, height;
    SDL_GetWindowSize(display.window, &width, &height);
    bool fresh = false;
    const FrameTarget* target = x11_window_image(width, height, &fresh);
    if (!target) {
        // No image of this size to be had: SDL's surface takes over.
        x11_window_close();
        display.stale = true;
        return false;
    }
    bool whole = false;
    const std::vector<RowRun>& runs = rows_to_draw(width, height, fresh, &whole);
    if (runs.empty()) return false;
    // A whole picture shows its bars as well.
    std::vector<ImageRect>& rects = display.image_rects;
    rects.clear();
    if (whole) rects.push_back(ImageRect{0, 0, width, height});
    for (const RowRun& run : runs) {
        if (whole) break;
        const SDL_Rect rect = rows_rect(run, width, height);
        if (rect.w > 0 && rect.h > 0) rects.push_back({rect.x, rect.y, rect.w, rect.h});
    }
    x11_window_wait_for_puts(rects.data(), int(rects.size()));
    if (whole && !fresh) {
        for (int y = 0; y < target->height; ++y) std::fill_n(target->pixels + size_t(y) * size_t(target->pitch), target->width, 0u);
    }
    const HostScreen& screen = host_screen();
    const PointerImage pointer = screen.pointer();
    const FramePalette& palette = palette_for(screen.dac(), x11_window_pixels());
    for (const RowRun& run : runs) {
        compose_rows(screen.pixels(), palette, pointer, run.first, run.last, display.layout, *target, run.left,
                     run.right);
    }
    x11_window_put(rects.data(), int(rects.size()));
    return true;
}

// The frame's rows that differ from what the window shows go onto its
// surface, and only those rows to the screen. Returns false when no pixel
// changed.
bool draw_changed_rows() {
    if (x11_window_is_open()) return draw_changed_rows_on_x11();
    SDL_Surface* surface = SDL_GetWindowSurface(display.window);
    if (!surface) return false;
    bool whole = false;
    const std::vector<RowRun>& runs = rows_to_draw(surface->w, surface->h, false, &whole);
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (runs.empty()) return false;

    const HostScreen& screen = host_screen();
    const PointerImage pointer = screen.pointer();
    const SDL_PixelFormat& format = *surface->format;
    const bool direct = is_plain_32_bit(format);
    const PixelLayout layout = direct ? PixelLayout{format.Rshift, format.Gshift, format.Bshift, format.Amask}
                                      : kArgb8888;
    const FramePalette& palette = palette_for(screen.dac(), layout);
    FrameTarget target{static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w, surface->h};
    if (!direct) {
        display.staging.resize(size_t(surface->w) * size_t(surface->h));
        target = {display.staging.data(), surface->w, surface->w, surface->h};
    }
    display.rects.clear();
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (const RowRun& run : runs) {
        // SDL's surface takes whole rows.
        compose_rows(screen.pixels(), palette, pointer, run.first, run.last, display.layout, target);
        const SDL_Rect rect = rows_rect(RowRun{run.first, run.last}, surface->w, surface->h);
        if (rect.w == 0 || rect.h == 0) continue;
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
    if (whole) {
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
    if (x11_window_is_open()) {
        // The server is asked only when it has sent something.
        if (!x11_window_events_pending()) return false;
        x11_window_events_taken();
    } else {
        const SteadyClock::time_point now = SteadyClock::now();
        if (now - display.asked_at < kAskInterval && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
        display.asked_at = now;
    }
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
    // A wake (a remote command, a signal) ends the wait too.
    if (x11_window_is_open()) {
        x11_window_wait(us, wake_fd());
        return;
    }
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

void window_raise() {
    if (!display.window) return;
    SDL_RestoreWindow(display.window);
    SDL_RaiseWindow(display.window);
}

void window_close() {
    if (!display.window) return;
    x11_window_close();
    SDL_DestroyWindow(display.window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    display = Window{};
}
