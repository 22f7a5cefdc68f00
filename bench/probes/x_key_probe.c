/* Input to screen, as the X server sees it: sends keys to a window through
 * the XTEST extension and reports when the X server next takes drawing on
 * that window (a DamageNotify of the DAMAGE extension), on the monotonic
 * clock. Nothing of a tool's start-up lies between the key and the figure,
 * and the moment the key leaves is printed too, for a caller that times
 * what else the key causes (the sound).
 *
 *   x_key_probe WINDOW_ID [X Y WIDTH HEIGHT]
 *
 * Reads commands from stdin, one a line: "key NAME" or "screen NAME", NAME
 * an X keysym name (Return, space, Home ...). Each focuses the window,
 * presses and releases the key and prints "sent SECONDS" at once; "screen"
 * then waits for the window to be drawn on (within the rectangle, in window
 * pixels, when one is given) and prints "screen MS", or "screen timeout"
 * after 2 s. Drawing that was under way before the key is dropped first.
 *
 * Built by bench/perf_window.sh:  cc -O2 x_key_probe.c -lX11 -lXdamage -lXfixes -lXtst */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_s(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int damage_event_base;

/* True when the next events hold a damage of the rectangle; waits at most
 * `timeout_s`. With `timeout_s` 0, only what has arrived is looked at. */
static int wait_damage(Display* display, Damage damage, const XRectangle* want, double timeout_s) {
    const double until = now_s() + timeout_s;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damage_event_base + XDamageNotify) continue;
            const XDamageNotifyEvent* notify = (const XDamageNotifyEvent*)&event;
            XDamageSubtract(display, damage, None, None);
            const XRectangle* a = &notify->area;
            if (want == NULL || (a->x < want->x + want->width && want->x < a->x + a->width &&
                                 a->y < want->y + want->height && want->y < a->y + a->height))
                return 1;
        }
        const double left = until - now_s();
        if (left <= 0) return 0;
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, (int)(left * 1000) + 1);
    }
}

int main(int argc, char** argv) {
    if (argc != 2 && argc != 6) {
        fprintf(stderr, "usage: x_key_probe WINDOW_ID [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "x_key_probe: cannot open the display\n");
        return 2;
    }
    int error_base, major, minor;
    if (!XDamageQueryExtension(display, &damage_event_base, &error_base) ||
        !XTestQueryExtension(display, &error_base, &error_base, &major, &minor)) {
        fprintf(stderr, "x_key_probe: the X server lacks DAMAGE or XTEST\n");
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    XRectangle rectangle, *want = NULL;
    if (argc == 6) {
        rectangle.x = (short)atoi(argv[2]);
        rectangle.y = (short)atoi(argv[3]);
        rectangle.width = (unsigned short)atoi(argv[4]);
        rectangle.height = (unsigned short)atoi(argv[5]);
        want = &rectangle;
    }
    const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    setvbuf(stdout, NULL, _IOLBF, 0);

    char line[128];
    while (fgets(line, sizeof line, stdin) != NULL) {
        line[strcspn(line, "\r\n")] = '\0';
        const int screen = strncmp(line, "screen ", 7) == 0;
        if (!screen && strncmp(line, "key ", 4) != 0) {
            printf("unknown %s\n", line);
            continue;
        }
        const char* name = line + (screen ? 7 : 4);
        const KeySym keysym = XStringToKeysym(name);
        const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
        if (code == 0) {
            printf("unknown %s\n", name);
            continue;
        }
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        wait_damage(display, damage, NULL, 0); /* drawing from before the key */
        const double sent = now_s();
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        printf("sent %.6f\n", sent);
        if (!screen) continue;
        if (wait_damage(display, damage, want, 2.0))
            printf("screen %.2f\n", (now_s() - sent) * 1000);
        else
            printf("screen timeout\n");
    }
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
}
