#include "look/time.h"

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
        kGrTextXY(x, y, text, kTextColor, kBackColor);
    }
    oldtp = t;
}
