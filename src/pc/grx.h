#pragma once
// The subset of the GRX 1.x graphics and mouse interface the system uses,
// on an 8-bit framebuffer with a 256-entry palette behind a 6-bit DAC.
// Drawing is clipped to the current context; the mouse pointer is an overlay
// composited when the screen is presented, never written into the framebuffer.
#include <cstdint>

#include "host/backend.h"

using GrColor = long;

// Colour operators, in the high byte of a colour value.
constexpr GrColor GrWRITE = 0x00000000L;
constexpr GrColor GrXOR = 0x01000000L;
constexpr GrColor GrOR = 0x02000000L;
constexpr GrColor GrAND = 0x03000000L;
// XOR with 0: leaves pixels unchanged (the transparent colour).
constexpr GrColor GrNOCOLOR = GrXOR | 0;

enum GrGraphicsMode {
    GR_80_25_text,
    GR_default_text,
    GR_width_height_text,
    GR_biggest_text,
    GR_320_200_graphics,
    GR_default_graphics,
    GR_width_height_graphics,
    GR_biggest_noninterlaced_graphics,
    GR_biggest_graphics,
    GR_width_height_color_graphics,
};

// A drawing context: the screen, or an off-screen block of pixels.
struct GrContext;

// The screen of every graphics mode, in pixels: kScreenWidth x kScreenHeight
// (host/backend.h).

// Sets a mode. Graphics modes are 640 x 480 with 256 colours; text modes go
// back to the text screen. Returns 1.
int GrSetMode(int mode, int width = kScreenWidth, int height = kScreenHeight, GrColor colors = 256);
// Palette entry from components 0-255; the DAC keeps their top 6 bits.
void GrSetColor(int color, int red, int green, int blue);
GrColor GrBlack();
int GrMaxX();
int GrMaxY();
int GrScreenX();
int GrScreenY();

void GrClearScreen(GrColor color);
void GrPlot(int x, int y, GrColor color);
// Eight pixels of row y from x on, one for each bit of `bits`, the highest
// first: a set bit in `color`, a clear one in `background`, each as GrPlot
// draws it (a glyph's row in one call).
void grx_plot_bits(int x, int y, uint8_t bits, GrColor color, GrColor background);
void GrLine(int x1, int y1, int x2, int y2, GrColor color);
void GrHLine(int x1, int x2, int y, GrColor color);
void GrVLine(int x, int y1, int y2, GrColor color);
void GrBox(int x1, int y1, int x2, int y2, GrColor color);
void GrFilledBox(int x1, int y1, int x2, int y2, GrColor color);

// A framed box: the interior (x1, y1)-(x2, y2) filled with fbx_intcolor, and
// `width` pixels of frame around it, outside the interior: top and left
// in their colours, right and bottom in theirs (each edge a trapezoid).
struct GrFBoxColors {
    GrColor fbx_intcolor;
    GrColor fbx_topcolor;
    GrColor fbx_rightcolor;
    GrColor fbx_bottomcolor;
    GrColor fbx_leftcolor;
};
void GrFramedBox(int x1, int y1, int x2, int y2, int width, const GrFBoxColors* colors);

// Off-screen contexts. `memory` and `where` are accepted for the interface
// and ignored (the context owns its pixels). Returns nullptr on failure.
GrContext* GrCreateContext(int width, int height, char* memory = nullptr, GrContext* where = nullptr);
void GrDestroyContext(GrContext* context);
// The screen context (a nullptr context argument also means the screen).
GrContext* GrScreenContext();
// Copies the rectangle (x1, y1)-(x2, y2) of `source` to (x, y) of
// `destination`; both rectangles are clipped to their contexts, overlapping
// copies on one context move correctly. `op` is a colour operator
// (GrWRITE, GrXOR, ...).
void GrBitBlt(GrContext* destination, int x, int y, GrContext* source, int x1, int y1, int x2,
              int y2, GrColor op = GrWRITE);

// --- mouse -----------------------------------------------------------------
// Event flags of MouseGetEvent.
constexpr int M_MOTION = 0x001;
constexpr int M_LEFT_DOWN = 0x002;
constexpr int M_LEFT_UP = 0x004;
constexpr int M_RIGHT_DOWN = 0x008;
constexpr int M_RIGHT_UP = 0x010;
constexpr int M_MIDDLE_DOWN = 0x020;
constexpr int M_MIDDLE_UP = 0x040;
constexpr int M_BUTTON_DOWN = M_LEFT_DOWN | M_MIDDLE_DOWN | M_RIGHT_DOWN;
constexpr int M_BUTTON_UP = M_LEFT_UP | M_MIDDLE_UP | M_RIGHT_UP;
constexpr int M_BUTTON_CHANGE = M_BUTTON_UP | M_BUTTON_DOWN;
constexpr int M_KEYPRESS = 0x080;
constexpr int M_POLL = 0x100;    // do not wait for an event
constexpr int M_NOPAINT = 0x200; // do not move the drawn pointer
constexpr int M_EVENT = M_MOTION | M_KEYPRESS | M_BUTTON_CHANGE;

// Button bits of MouseEvent::buttons.
constexpr int M_LEFT = 1;
constexpr int M_RIGHT = 2;
constexpr int M_MIDDLE = 4;

struct MouseEvent {
    int flags;
    int x, y;
    int buttons;
    int key;
    int kbstat;
    long time;
};

struct GrCursor;
using GrColorTableP = GrColor*;

// 1 when a pointing device is present (VELCORA_MOUSE is not "off").
int MouseDetect();
void MouseInit();
void MouseUnInit();
// Reports the pointer: position, buttons held, and the flags of what changed
// since the previous call. With M_POLL it never blocks; when nothing is
// pending it paces the caller (see console.h).
void MouseGetEvent(int flags, MouseEvent* event);
// Colours of the default arrow pointer.
void MouseSetColors(GrColor foreground, GrColor background);
// A pointer shape: width x height bytes, 0 transparent, n >= 1 drawn in
// colors[n] (colors[0] holds the count of colours). Returns nullptr on failure.
GrCursor* GrBuildCursor(char* pixels, int width, int height, int xoffset, int yoffset,
                        const GrColorTableP colors);
void GrDestroyCursor(GrCursor* cursor);
void MouseSetCursor(GrCursor* cursor);
void MouseDisplayCursor();
// Erase and display nest: the pointer shows when every erase was matched.
void MouseEraseCursor();
void MouseSetLimits(int x1, int y1, int x2, int y2);
void MouseWarp(int x, int y);

// --- machine side (not part of the GRX interface) --------------------------
// The framebuffer of the screen: 640 x 480 palette indices, row by row.
const uint8_t* grx_framebuffer();
// The DAC's 6-bit components, 256 x (r, g, b).
const uint8_t* grx_dac();
bool grx_in_graphics_mode();
// The pointer as composited (host/backend.h).
PointerImage grx_pointer_image();
// Counts changes of what the display shows (the screen's pixels, the
// palette, the pointer); the display looks for changed rows when it moved.
uint64_t grx_change_count();
// The change count at which a pixel of the screen's rectangle (x1, y1) -
// (x2, y2), clipped to the screen, last took a new value, told coarsely (by
// tiles of 32 columns and 8 rows): while it stays what it was right after
// a drawing, the area still holds what that drawing left, and drawing the
// same again with plain writes would change nothing. 0 for an area nothing
// ever changed.
uint64_t grx_area_changed_at(int x1, int y1, int x2, int y2);
// The rows of the screen drawn on since the previous call (whether or not a
// pixel took a new value), then starts afresh: the display compares only
// those with what it showed.
ScreenRows grx_take_drawn_rows();

// The mouse driver's hardware side, fed by the display or a script:
// positions in screen pixels, `button` one of M_LEFT, M_RIGHT, M_MIDDLE.
void mouse_host_move(int x, int y);
void mouse_host_button(int button, bool down);
// Calls of MouseGetEvent so far (a script's click waits for two).
uint64_t mouse_poll_count();
