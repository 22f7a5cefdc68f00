// The text demo: a mixed Shift-JIS line drawn through the kanji text output on
// a cleared screen, until Esc or the window is closed.
#include "gui/kanji.h"
#include "platform/bios.h"
#include "platform/grx.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

bool closing = false;
void request_close() { closing = true; }

// "Velcora ＣＤ－ＲＯＭ ﾃｽﾄ 漢字 Ａ" in Shift-JIS.
const char kDemoLine[] =
    "Velcora \x82\x62\x82\x63\x81\x7c\x82\x71\x82\x6e\x82\x6c \xc3\xbd\xc4 \x8a\xbf\x8e\x9a \x82\x60";

}  // namespace

int main() {
    machine_boot("Velcora");
    host_set_close_handler(request_close);
    GrSetMode(GR_width_height_graphics, 640, 480);
    GrSetColor(0, 0, 0, 0);
    GrSetColor(14, 255, 255, 0);
    GrSetColor(15, 255, 255, 255);
    GrClearScreen(GrBlack());
    kGrTextXY(16, 16, kDemoLine, 15, 0);
    kGrTextXY(16, 40, "Esc: end", 14, GrNOCOLOR);
    MouseInit();
    MouseDisplayCursor();
    while (!closing) {
        if (kbhit() && getkey() == 27) break;
        MouseEvent event;
        MouseGetEvent(M_EVENT | M_POLL | M_NOPAINT, &event);
    }
    MouseUnInit();
    GrSetMode(GR_default_text);
    return 0;
}
