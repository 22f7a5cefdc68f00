// The toolkit's drawing costs: the whole main window, a dialog opened and
// closed without effects, and a list moved by one row against its redraw.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "gui/gui.h"
#include "gui/icons.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"

namespace {

// Creates an object, sizes it, then attaches it to its mother. Coordinates are those of the
// screen, not relative to the mother: callers add the panel's own corner themselves.
int make(int klass, int mother, int x1, int y1, int x2, int y2) {
    const int handle = GUI_Create(klass);
    GUI_SetSize(handle, x1, y1, x2, y2);
    GUI_Attach(mother, handle);
    return handle;
}

// Handles the benchmarks need after the build. The main plate has no field: it is the first object
// made, and the code below names it by the literal handle 1, so nothing may be created before it.
struct Window {
    int dialog = 0;
    int list = 0;
};

// A main window of 150 objects in the player's mix: panels of buttons with
// icons and labels, texts, a list of 33 rows and its scroll, and one dialog
// with a line editor and a button, kept closed.
const Window& window() {
    // A static initialised by a lambda: the boot and the build run once, on the first call,
    // however often the benchmarks ask for the window.
    static const Window built = [] {
        machine_boot_for_tests();
        GrSetMode(GR_width_height_graphics, 640, 480);
        Window w;
        make(kClassPlate, 0, 0, 0, 639, 479);
        // Four panels to a row, two rows: panel 5 gets px = 10 + 1 * 156 = 166 and py = 10 + 1 *
        // 120 = 130.
        for (int panel = 0; panel < 8; ++panel) {
            const int px = 10 + (panel % 4) * 156;
            const int py = 10 + (panel / 4) * 120;
            const int plate = make(kClassPlate, 1, px, py, px + 150, py + 110);
            for (int b = 0; b < 5; ++b) {
                const int bx = px + 5 + b * 29;
                const int button = make(kClassButton, plate, bx, py + 10, bx + 26, py + 50);
                const int icon = make(kClassIcon, button, bx + 1, py + 12, bx + 1, py + 12);
                GUI_SetUni(icon, stopicon.data());
                const int label = make(kClassText, plate, bx, py + 60, bx, py + 60);
                GUI_SetText(label, "B");
            }
            const int title = make(kClassText, plate, px + 5, py + 85, px + 5, py + 85);
            GUI_SetText(title, "Panel title");
        }
        // Ten rows of 18 pixels are in view, matching the 10 passed to GUI_SetPara for the list
        // and its scroll.
        w.list = make(kClassList, 1, 10, 260, 400, 260 + 18 * 10);
        for (int row = 0; row < 33; ++row) {
            char text[32];
            std::snprintf(text, sizeof text, "%02d Track title of the disc", row + 1);
            GUI_SetList(w.list, row, text);
        }
        GUI_SetPara(w.list, 0, 33, 10, 3);
        const int scroll = make(kClassScroll, 1, 402, 260, 420, 440);
        GUI_SetPara(scroll, 0, 33, 10, 0);
        // Fills up with status texts. The plate, 8 panels of 17 objects, the list and the scroll
        // make 139; stopping at 147 leaves room for the dialog, its editor and its button, 150 in
        // all.
        while (objmax < 147) {
            const int text = make(kClassText, 1, 440, 260 + (objmax % 10) * 18, 440, 0);
            GUI_SetText(text, "Status 00:00");
        }
        // Created without make(), because make() would attach it to a mother at once.
        w.dialog = GUI_Create(kClassDialog);
        GUI_SetSize(w.dialog, 100, 200, 540, 300);
        GUI_SetText(w.dialog, "Edit");
        const int editor = make(kClassLineEdit, w.dialog, 110, 230, 530, 250);
        GUI_SetText(editor, "Title of the disc");
        GUI_SetPara(editor, 0, 0, 42, 0);
        make(kClassButton, w.dialog, 110, 260, 190, 290);
        return w;
    }();
    return built;
}

void BM_ShowMainWindow(benchmark::State& state) {
    // Called ahead of the loop so that the build is not timed.
    window();
    for (auto _ : state) GUI_Show(1);
    state.counters["objects"] = objmax;
}
BENCHMARK(BM_ShowMainWindow);

void BM_OpenAndCloseDialog(benchmark::State& state) {
    const int dialog = window().dialog;
    GUI_Show(1);
    for (auto _ : state) {
        GUI_Attach(1, dialog);
        GIN_DIALOG(dialog, 4);
        // Undoes the attachment to the main plate, so every pass starts from the same state.
        GUI_Attach(0, dialog);
        GIN_DIALOG(dialog, 5);
    }
}
BENCHMARK(BM_OpenAndCloseDialog);

void BM_ListScrollOneRow(benchmark::State& state) {
    const int list = window().list;
    GIN_List(list, 1);
    int direction = 1;
    for (auto _ : state) {
        GUI_ListScr(list, direction);
        // Turning round after each step keeps the list between two neighbouring positions, so it
        // cannot run to an end of its 33 rows however many passes are made.
        direction = -direction;
    }
}
BENCHMARK(BM_ListScrollOneRow);

void BM_ListFullRedraw(benchmark::State& state) {
    const int list = window().list;
    for (auto _ : state) GIN_List(list, 1);
}
BENCHMARK(BM_ListFullRedraw);

}  // namespace
