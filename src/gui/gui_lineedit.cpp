// The line editor: a one-line field with a blinking block cursor, edited
// from the keyboard, treating a double-byte character as one unit.
#include <algorithm>
#include <cstring>

#include "gui/gui.h"
#include "gui/kanji.h"
#include "pc/bios.h"
#include "pc/clock.h"

namespace {

constexpr int kCell = 8;
constexpr GrColor kField = 15;
constexpr GrColor kCursor = 3;
constexpr int kShownTicks = 10;
constexpr int kHiddenTicks = 5;

// The blink phase and its next due tick, shared by every editor.
int32_t l = 0;
long oldt = 0;

bool lead_byte(char c) { return iskanji(static_cast<unsigned char>(c)) != 0; }

int text_length(const GuiObject& o) { return static_cast<int>(std::strlen(o.text)); }

// The limit in bytes; the text field itself holds no more than 99.
int limit_of(const GuiObject& o) { return std::min<int32_t>(o.para3, kTextBytes - 1); }

bool full(const GuiObject& o) { return text_length(o) >= limit_of(o); }

// Bytes of the character starting at `at`.
int char_bytes(const char* text, int at) { return lead_byte(text[at]) && text[at + 1] != '\0' ? 2 : 1; }

// The start of the character that holds byte `at`, found by walking the
// text from its beginning: a trail byte may have a lead byte's value, so
// the byte before a position alone cannot tell.
int char_start(const char* text, int at) {
    int start = 0;
    while (text[start] != '\0') {
        const int next = start + char_bytes(text, start);
        if (next > at) break;
        start = next;
    }
    return start;
}

void cursor_block(const GuiObject& o, GrColor color) {
    const int x = o.x1 + kCell * o.para1;
    GrFilledBox(x + 1, o.y1 + 9, x + 5, o.y1 + 17, color);
}

void show_cursor(const GuiObject& o) {
    if (!full(o)) cursor_block(o, kCursor);
}

void hide_cursor(const GuiObject& o) {
    if (full(o)) return;
    cursor_block(o, kField);
    char under[3] = {};
    const int c = o.para1;
    if (o.text[c] != '\0') std::memcpy(under, o.text + c, char_bytes(o.text, c));
    kGrTextXY(o.x1 + kCell * c + 1, o.y1 + 1, under, 0, GrNOCOLOR);
}

void draw_text(const GuiObject& o) { kGrTextXY(o.x1 + 1, o.y1 + 1, o.text, 0, GrNOCOLOR); }

void draw_field(GuiObject& o) {
    GrBox(o.x1, o.y1, o.x2, o.y1 + 20, 0);
    GrFilledBox(o.x1 + 1, o.y1 + 1, o.x2 - 1, o.y1 + 19, kField);
    o.para1 = text_length(o);
    draw_text(o);
}

// Clears the cells from the cursor to byte `end`.
void clear_cells(const GuiObject& o, int end) {
    GrFilledBox(o.x1 + kCell * o.para1 + 1, o.y1 + 1, o.x1 + kCell * end + 1, o.y1 + 19, kField);
}

void press_field(int handle) {
    GuiObject& o = obj[handle];
    GUI_ActEdit(handle);
    hide_cursor(o);
    int x = 0;
    int y = 0;
    MouseWait(&x, &y);
    const int k = (x - o.x1) / kCell;
    const int length = text_length(o);
    // A click on the right half of a double-byte character lands before it.
    o.para1 = k >= length ? length : char_start(o.text, std::max(k, 0));
    show_cursor(o);
}

void remove_bytes(GuiObject& o, int from, int count) {
    const int old_length = text_length(o);
    for (int i = 0; i < count; ++i) TE_strdel(o.text, from + 1);
    o.para1 = from;
    clear_cells(o, old_length);
}

void insert_byte(GuiObject& o, int byte) {
    TE_strins(o.text, byte, o.para1);
    clear_cells(o, text_length(o));
    ++o.para1;
}

void type_character(GuiObject& o, int key) {
    if (full(o)) return;
    if (!lead_byte(static_cast<char>(key))) {
        insert_byte(o, key);
        return;
    }
    // The second byte follows at once. A character that would not fit whole,
    // or a second key that is no byte, is dropped with both its keys, so the
    // text never passes its limit nor holds half a character.
    const int trail = getkey();
    if (trail < 1 || trail > 255 || text_length(o) + 2 > limit_of(o)) return;
    insert_byte(o, key);
    insert_byte(o, trail);
}

void take_key(int handle) {
    GuiObject& o = obj[handle];
    const int key = getkey();
    hide_cursor(o);
    const int c = o.para1;
    const int length = text_length(o);
    switch (key) {
    case 8:
        if (c > 0) {
            const int start = char_start(o.text, c - 1);
            remove_bytes(o, start, c - start);
        }
        break;
    case 339:
        if (c < length) remove_bytes(o, c, char_bytes(o.text, c));
        break;
    case 331:
        if (c > 0) o.para1 = char_start(o.text, c - 1);
        break;
    case 333:
        if (c < length) o.para1 = c + char_bytes(o.text, c);
        break;
    case 13:
        GUI_ActEdit(0);
        break;
    default:
        if (key >= 20 && key <= 255) type_character(o, key);
        break;
    }
    show_cursor(o);
    draw_text(o);
}

}  // namespace

void GIN_LineEdit(int handle, int kind) {
    GuiObject& o = obj[handle];
    switch (kind) {
    case 1: draw_field(o); break;
    case 2: take_key(handle); break;
    case 100: show_cursor(o); break;
    case 101: hide_cursor(o); break;
    case 200: press_field(handle); break;
    default: break;
    }
}

void GUI_ActEdit(int handle) { ActEditor = handle; }

void te_brank(int handle) {
    const long now = rawclock();
    if (!(now > oldt)) return;
    if (l == 0) {
        oldt = now + kShownTicks;
        GIN_LineEdit(handle, 100);
        l = 1;
    } else {
        oldt = now + kHiddenTicks;
        GIN_LineEdit(handle, 101);
        l = 0;
    }
}

void TE_strdel(char* text, int n) {
    const size_t length = std::strlen(text);
    if (n < 1 || static_cast<size_t>(n) > length) return;
    std::memmove(text + n - 1, text + n, length - n + 1);
}

void TE_strins(char* text, int byte, int n) {
    const size_t length = std::strlen(text);
    // The field holds 99 bytes; a full text takes nothing more.
    if (n < 0 || static_cast<size_t>(n) > length || length + 1 >= static_cast<size_t>(kTextBytes)) return;
    std::memmove(text + n + 1, text + n, length - n + 1);
    text[n] = static_cast<char>(byte);
}
