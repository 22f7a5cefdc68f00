#include "host/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <deque>
#include <vector>

// Xlib's interface for its extensions (the send without a read), last: it
// defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace {

struct Image {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    FrameTarget target{};
};

struct X11Window {
    Display* events = nullptr;  // SDL's connection: only looked at, never read here
    Display* frames = nullptr;  // ours: the image and its completions
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    int completion_event = 0;
    // What each frame's puts read from the shared memory, oldest first, while
    // its completion is not taken.
    std::deque<std::vector<ImageRect>> puts_in_flight;
    bool sent_events = false;  // a wait saw SDL's connection readable, or events queued
    std::chrono::steady_clock::time_point looked_at{};  // the last look at it, a wait's or a pump's
    Image image;
};

X11Window x11;

// Attaching a segment fails on a server that cannot reach our memory (a
// display forwarded from another machine): the error is caught here, not
// left to Xlib's default handler, which ends the program.
bool attach_failed = false;
int note_attach_error(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

// Sends what Xlib holds for the server. XFlush would then read the
// connection as well, a system call or two that mostly finds nothing, and
// what it reads is no longer seen by a poll of the socket; Xlib's own send
// (the call its extensions make) only writes, and nothing when nothing is
// held.
void send_requests(Display* display) {
    LockDisplay(display);
    _XSend(display, nullptr, 0);
    UnlockDisplay(display);
}

// Frames whose completions are not taken stay at most this many: their
// events wait in the connection meanwhile.
constexpr size_t kMostPutsInFlight = 16;
// A rectangle of at most this many pixels (16 KB: the meter's bars, a few
// digits) goes up inside its request: the server keeps nothing of our
// memory to read, so there is no completion to wait for and read back (two
// system calls for us and a write for the server, dearer than copying that
// much through the socket). A larger one the server reads from the shared
// memory itself.
constexpr int64_t kMostPixelsInRequest = 4096;

bool sent_in_request(const ImageRect& r) { return int64_t(r.width) * r.height <= kMostPixelsInRequest; }

// Each put ends with one completion event, and they come in order; takes
// them until the oldest `count` puts are done, and then any others that
// came with them. A read finds them long there, a frame after their put,
// and takes all that came at once; a completion never wakes the program by
// itself.
void take_completions(size_t count) {
    count = std::min(count, x11.puts_in_flight.size());
    while (!x11.puts_in_flight.empty() && (count > 0 || XEventsQueued(x11.frames, QueuedAlready) > 0)) {
        XEventsQueued(x11.frames, QueuedAfterReading);  // reads only when none is queued
        XEvent event;
        XNextEvent(x11.frames, &event);
        if (event.type != x11.completion_event) continue;
        x11.puts_in_flight.pop_front();
        if (count > 0) --count;
    }
}

void take_all_completions() { take_completions(x11.puts_in_flight.size()); }

bool overlap(const ImageRect& a, const ImageRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

void drop_image() {
    if (!x11.image.image) return;
    take_all_completions();
    XShmDetach(x11.frames, &x11.image.segment);
    x11.image.image->data = nullptr;  // the pixels are the segment's
    XDestroyImage(x11.image.image);
    shmdt(x11.image.segment.shmaddr);
    x11.image = Image{};
}

// Made in place: the image keeps a pointer to its segment's description.
bool make_image(int width, int height) {
    Image& made = x11.image;
    made.image = XShmCreateImage(x11.frames, x11.visual, unsigned(x11.depth), ZPixmap, nullptr, &made.segment,
                                 unsigned(width), unsigned(height));
    if (!made.image) return false;
    const size_t bytes = size_t(made.image->bytes_per_line) * size_t(height);
    made.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    char* const none = reinterpret_cast<char*>(-1);
    made.segment.shmaddr = made.segment.shmid < 0 ? none : static_cast<char*>(shmat(made.segment.shmid, nullptr, 0));
    made.segment.readOnly = False;
    bool attached = false;
    if (made.segment.shmaddr != none) {
        attach_failed = false;
        XErrorHandler before = XSetErrorHandler(note_attach_error);
        attached = XShmAttach(x11.frames, &made.segment);
        XSync(x11.frames, False);  // once a size: the server has the segment before it goes
        XSetErrorHandler(before);
        attached = attached && !attach_failed;
    }
    if (made.segment.shmid >= 0) shmctl(made.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (made.segment.shmaddr != none) shmdt(made.segment.shmaddr);
        XDestroyImage(made.image);
        made = Image{};
        return false;
    }
    made.image->data = made.segment.shmaddr;
    std::fill_n(reinterpret_cast<uint32_t*>(made.image->data), bytes / 4, 0u);
    made.target = {reinterpret_cast<uint32_t*>(made.image->data), made.image->bytes_per_line / 4, width, height};
    return true;
}

// 8-bit components at the places SDL's surface has them. A direct colour
// visual (Xvfb's default) takes the same pixels through its colour map, as
// SDL's surface has them taken.
bool plain_true_colour(const XVisualInfo& info) {
    return (info.c_class == TrueColor || info.c_class == DirectColor) && info.red_mask == 0xFF0000 &&
           info.green_mask == 0xFF00 && info.blue_mask == 0xFF;
}

}  // namespace

bool x11_window_open(SDL_Window* window) {
    x11_window_close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* events = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(events, info.info.x11.window, &attributes)) return false;
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int found = 0;
    XVisualInfo* visual = XGetVisualInfo(events, VisualIDMask, &wanted, &found);
    const bool usable = visual && found > 0 && plain_true_colour(*visual) && (attributes.depth == 24 || attributes.depth == 32);
    if (visual) XFree(visual);
    if (!usable) return false;
    Display* frames = XOpenDisplay(DisplayString(events));
    if (!frames) return false;
    if (!XShmQueryExtension(frames)) {
        XCloseDisplay(frames);
        return false;
    }
    x11.events = events;
    x11.frames = frames;
    x11.window = info.info.x11.window;
    x11.visual = attributes.visual;
    x11.depth = attributes.depth;
    // No NoExpose event for every put: only the completions come back.
    XGCValues values{};
    values.graphics_exposures = False;
    x11.gc = XCreateGC(frames, x11.window, GCGraphicsExposures, &values);
    x11.completion_event = XShmGetEventBase(frames) + ShmCompletion;
    if (!make_image(std::max(1, attributes.width), std::max(1, attributes.height))) {
        x11_window_close();
        return false;
    }
    return true;
}

void x11_window_close() {
    if (!x11.frames) return;
    drop_image();
    if (x11.gc) XFreeGC(x11.frames, x11.gc);
    XCloseDisplay(x11.frames);
    x11 = X11Window{};
}

bool x11_window_is_open() { return x11.frames != nullptr; }

const FrameTarget* x11_window_image(int width, int height, bool* fresh) {
    if (!x11.frames) return nullptr;
    *fresh = false;
    if (!x11.image.image || x11.image.target.width != width || x11.image.target.height != height) {
        drop_image();
        if (!make_image(width, height)) return nullptr;
        *fresh = true;
    }
    return &x11.image.target;
}

void x11_window_wait_for_puts(const ImageRect* rects, int count) {
    size_t needed = x11.puts_in_flight.size() >= kMostPutsInFlight ? x11.puts_in_flight.size() : 0;
    for (size_t put = x11.puts_in_flight.size(); put > needed; --put) {
        for (const ImageRect& read : x11.puts_in_flight[put - 1]) {
            if (std::any_of(rects, rects + count, [&](const ImageRect& r) { return overlap(read, r); })) needed = put;
        }
    }
    if (needed > 0) take_completions(needed);
}

PixelLayout x11_window_pixels() { return PixelLayout{16, 8, 0, 0}; }

void x11_window_put(const ImageRect* rects, int count) {
    if (!x11.image.image || count == 0) return;
    std::vector<ImageRect> from_memory;
    for (int i = 0; i < count; ++i) {
        const ImageRect& r = rects[i];
        if (!sent_in_request(r)) {
            from_memory.push_back(r);
            continue;
        }
        XPutImage(x11.frames, x11.window, x11.gc, x11.image.image, r.x, r.y, r.x, r.y, unsigned(r.width),
                  unsigned(r.height));
    }
    for (const ImageRect& r : from_memory) {
        // Only the last asks for its completion: the server takes them in order.
        const bool last = &r == &from_memory.back();
        XShmPutImage(x11.frames, x11.window, x11.gc, x11.image.image, r.x, r.y, r.x, r.y, unsigned(r.width),
                     unsigned(r.height), last ? True : False);
    }
    if (!from_memory.empty()) x11.puts_in_flight.push_back(std::move(from_memory));
    send_requests(x11.frames);
}

void x11_window_wait(uint64_t us, int also) {
    if (!x11.events) return;
    if (XEventsQueued(x11.events, QueuedAlready) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        x11.sent_events = true;  // the pump takes them
        return;
    }
    send_requests(x11.events);  // what SDL asked of the server goes before the wait
    pollfd fds[2] = {{ConnectionNumber(x11.events), POLLIN, 0}, {also, POLLIN, 0}};
    // poll waits in milliseconds: a wait under one rounds up, so it still waits.
    const int ms = int(std::min<uint64_t>((us + 999) / 1000, INT_MAX));
    if (poll(fds, also >= 0 ? 2 : 1, ms) > 0 && fds[0].revents != 0) x11.sent_events = true;
    x11.looked_at = std::chrono::steady_clock::now();
}

bool x11_window_events_pending() {
    if (!x11.events) return true;
    if (x11.sent_events) return true;
    // The event loop pumps several times a pass, and the passes a wait
    // covered run many to the millisecond: within one of the last look
    // (most often the wait's), a pump finds what that look found, and
    // costs no lock and no system call.
    const auto now = std::chrono::steady_clock::now();
    if (now - x11.looked_at < std::chrono::milliseconds(1)) return false;
    x11.looked_at = now;
    if (XEventsQueued(x11.events, QueuedAlready) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    pollfd fd{ConnectionNumber(x11.events), POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

void x11_window_events_taken() { x11.sent_events = false; }
