#include "look/time.h"

#include <cstdio>
#include <cstring>

#include "base/main_window.h"
#include "gui/gui.h"
#include "gui/kanji.h"
#include "pc/calendar.h"

int32_t ID_Time_Plate = 0;
int32_t ID_Time_Draw = 0;

namespace {

// The calendar second last drawn.
std::time_t oldtp = 0;

constexpr int kTextColor = 15;
constexpr int kBackColor = 14;
constexpr int kCellWidth = 8;  // a single-byte character's cell
constexpr int kCellHeight = 16;
constexpr size_t kTextBytes = 100;

// The text last drawn, where, and its area's change count right after.
struct ShownText {
    bool valid = false;
    int x = 0, y = 0;
    char text[kTextBytes] = "";
    uint64_t area_changed_at = 0;
};
ShownText shown;

bool single_byte_cells(const char* text) {
    for (; *text != 0; ++text) {
        if (iskanji(*text)) return false;
    }
    return true;
}

uint64_t text_area_changed_at(int x, int y, size_t length) {
    return grx_area_changed_at(x, y, x + int(length) * kCellWidth - 1, y + kCellHeight - 1);
}

// Draws the clock's text. Where the screen still holds the text drawn
// before (the same place and length, one cell a byte, nothing drawn over it
// since), only the characters from the first to the last that changed are
// drawn: the others would be written as they stand.
void draw_clock_text(int x, int y, const char* text) {
    const size_t length = std::strlen(text);
    size_t first = 0;
    size_t end = length;
    if (shown.valid && shown.x == x && shown.y == y && std::strlen(shown.text) == length &&
        single_byte_cells(text) && single_byte_cells(shown.text) &&
        text_area_changed_at(x, y, length) == shown.area_changed_at) {
        while (first < end && text[first] == shown.text[first]) ++first;
        while (end > first && text[end - 1] == shown.text[end - 1]) --end;
    }
    char changed[kTextBytes];
    std::snprintf(changed, sizeof changed, "%.*s", int(end - first), text + first);
    const bool drawn = first == end || kGrTextXY(x + int(first) * kCellWidth, y, changed, kTextColor, kBackColor) == 0;
    shown.valid = drawn;
    shown.x = x;
    shown.y = y;
    std::snprintf(shown.text, sizeof shown.text, "%s", text);
    shown.area_changed_at = text_area_changed_at(x, y, length);
}

}  // namespace

void TimeInit() {
    ID_Time_Plate = GUI_Create(kClassPlate);
    GUI_SetSize(ID_Time_Plate, 436, 425, 638, 447);
    GUI_SetColor(ID_Time_Plate, 14, 13, 15);
    GUI_Attach(ID_base, ID_Time_Plate);

    ID_Time_Draw = GUI_Create(kClassDraw);
    GUI_SetSize(ID_Time_Draw, 436, 425, 638, 447);
    GUI_SetColor(ID_Time_Draw, 0, 13, 15);
    GUI_SetFunc(ID_Time_Draw, timedraw);
    GUI_Attach(ID_Time_Plate, ID_Time_Draw);
}

int timedraw(int handle, int) {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    GUI_GetSize(handle, &x1, &y1, &x2, &y2);
    timefunc(x1 + 16, y1 + 3);
    return 0;
}

void timefunc(int x, int y) {
    const std::time_t t = calendar_now();
    if (t == oldtp) return;
    char text[100] = "";
    // A time that cannot be converted is not drawn; the next second is.
    std::tm local{};
    if (calendar_local(t, &local)) {
        std::strftime(text, sizeof text, "%y/%m/%d(%a) %I:%M:%S", &local);
        draw_clock_text(x, y, text);
    }
    oldtp = t;
}
