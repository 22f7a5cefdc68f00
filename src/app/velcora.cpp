#include "app/velcora.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/end.h"
#include "app/init.h"
#include "base/kwait.h"
#include "base/tok.h"
#include "cd/cdplay.h"
#include "desktop/lookup.h"
#include "gui/gui.h"
#include "gui/kanji.h"
#include "gui/mopat.h"
#include "library/cdedit.h"
#include "library/cdlfile.h"
#include "library/cdt.h"
#include "library/list.h"
#include "library/wl.h"
#include "look/ccange.h"
#include "look/color.h"
#include "look/klogo.h"
#include "look/time.h"
#include "pc/cdrom.h"
#include "pc/grx.h"
#include "player/cdctrl.h"
#include "player/lh.h"
#include "player/prog.h"
#include "sound/sbw.h"
#include "sound/vo.h"

namespace {

// 45 single-byte characters, so it centres at x = 144.
const char kBanner[] = "Velcora v1.1f - CD player, library and lyrics";
static_assert(sizeof kBanner - 1 == 45);

constexpr int kBannerColor = 15;
constexpr int kEscKey = 27;

// Set by a close asked from outside: the shutdown leaves the closing effect out.
bool closing_at_once = false;
// Only while the event loop runs is there anything a close must save first.
bool in_event_loop = false;

// The fixed objects, in the order that gives them the handles 1 to 9.
void create_fixed_objects() {
    // The root is attached to nothing (mother 0); the objects after it name its handle or that of
    // an earlier object, so a mother must be created before its children.
    ID_base = gui_create_at(kClassPlate, 0, 0, 0, 639, 479);
    ID_jaket = gui_create_at(kClassPlate, ID_base, 9, 9, 251, 251);
    ID_Inge = gui_create_at(kClassPlate, ID_base, 252, 208, 631, 224);
    GUI_SetColor(ID_Inge, 0, 13, 15);
    ID_Exit_Button = gui_create_at(kClassButton, ID_base, 590, 9, 631, 30);
    GUI_SetFunc(ID_Exit_Button, Pushexit);
    GUI_SetShortCutKey(ID_Exit_Button, kEscKey);
    ID_Exit_Text = gui_create_at(kClassText, ID_Exit_Button, 594, 12, 631, 30);
    GUI_SetColor(ID_Exit_Text, 15, 1, 1);
    GUI_SetText(ID_Exit_Text, "Exit");
    ID_Word_Flame = gui_create_at(kClassPlate, ID_base, 9, 252, 630, 270);
    GUI_SetColor(ID_Word_Flame, 0, 13, 15);
    ID_Word_Text = gui_create_at(kClassText, ID_Word_Flame, 9, 253, 630, 270);
    GUI_SetColor(ID_Word_Text, 5, 0, 0);
    ID_Klogo_Plate = gui_create_at(kClassPlate, ID_base, 436, 369, 638, 421);
    GUI_SetColor(ID_Klogo_Plate, 0, 13, 15);
    // On ID_base, not on its plate: the higher handle draws it over the plate.
    ID_Klogo_Draw = gui_create_at(kClassDraw, ID_base, 436, 369, 638, 421);
    GUI_SetColor(ID_Klogo_Draw, 0, 13, 15);
    GUI_SetFunc(ID_Klogo_Draw, Klogofunc);
}

void start_mouse() {
    MouseInit();
    MouseSetColors(15, 0);
    GUI_SetMouseDrag();
    MouseDisplayCursor();
}

// Closing the window is the Exit button's path, so that whatever Exit saves
// is saved then too.
void close_window() {
    edit_dialog_cancel();
    Pushexit(0, 0);
}

// DEEMPHASIS=NO turns the drive's de-emphasis of flagged tracks off; any
// other value, or none, leaves it on.
void set_deemphasis() {
    char value[kTokFieldBytes] = "";
    TokGet("DEEMPHASIS", value);
    cdrom_set_deemphasis(std::strcmp(value, "NO") != 0);
}

}  // namespace

void build_main_window() {
    // The dialog stack is emptied and the fixed objects made before the panels, which attach their
    // own objects to the ID_ handles.
    GON_SuperClassInit();
    create_fixed_objects();
    GUI_SetCloseFunc(close_window);
    CD_CtrlSet();
    ListInit();
    LoH_Init();
    EditDialogInit();
    CD_TitleInit();
    TimeInit();
    if (sb_switched_on()) {
        in_sb();
        SBcInit();
    }
    ProgInit();
    CCangeInit();
    GUI_IntervalFunc(IntCD);
    GUI_SetIntervalOutlook(IntCDOutlook);
}

int velcora() {
    tokread();
    set_deemphasis();
    graphic_init(640, 480);
    ColorSet();
    start_mouse();
    opening();
    CD_GetVer();
    CD_DrvSet();
    build_main_window();
    GUI_Show(ID_base);
    wl(0);
    ColorNomal();
    GUI_SetGUILoop();
    Cdshowloop();
    in_event_loop = true;
    GUI_Main();
    in_event_loop = false;
    // Whatever a look-up's server is doing, the program ends now.
    lookup_stop();
    if (sb_switched_on()) ksb_end();
    if (!closing_at_once) velcoraend();
    MouseUnInit();
    graphic_end();
    // Edits the library could not take end with the program: the run failed.
    if (const int lost = library_unsaved_records(); lost > 0) {
        std::fprintf(stderr, "%s: tond.cdl: the texts of %d disc%s could not be saved\n", program_invocation_short_name,
                     lost, lost == 1 ? "" : "s");
        return 1;
    }
    return 0;
}

void opening() {
    const int n = int(std::strlen(kBanner));
    // Glyphs are 8 pixels wide and 45 / 2 is 22, so x is 320 - 176 = 144.
    kGrTextXY(320 - 8 * (n / 2), 240, kBanner, kBannerColor, 0);
    // Measures the delay; without it k_wait(1) returns at once and the fade has no length.
    k_wait(0);
    // 256 steps of a thirty-second of a tick make 8 ticks, a little under half a second.
    for (int i = 0; i <= 255; ++i) {
        k_wait(1);
        GrSetColor(kBannerColor, i, i, i);
    }
    k_wait(1);
    k_wait(1);
    for (int i = 255; i >= 0; --i) {
        k_wait(1);
        GrSetColor(kBannerColor, i, i, i);
    }
    GrSetColor(kBannerColor, 0, 0, 0);
}

void velcora_close_at_once() {
    // Before the loop (the banner, the first fade) and after it (the closing
    // effect) nothing is left to save: the program ends here.
    if (!in_event_loop) std::exit(0);
    closing_at_once = true;
    GUI_CloseRequest();
}

int Pushexit(int, int) {
    // Editing goes back to play mode before the loop is asked to end.
    EdModeToPlay();
    GUI_Terminat();
    return 0;
}
