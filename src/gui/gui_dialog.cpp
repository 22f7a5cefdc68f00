// The modal dialog: a framed panel with a caption bar and a close box that
// saves the screen under itself, and the stack of open dialogs.
#include <initializer_list>

#include "gui/gui.h"
#include "gui/guimenu.h"
#include "gui/guisub1.h"
#include "gui/kanji.h"

namespace {

// Open dialogs sit in `super`, newest in slot 0, with 0 marking an unused slot. GON_SuperClassAdd
// and GON_SuperClassDel keep that order, while GIN_DIALOG draws, erases, presses or recolours one
// dialog according to its kind. The pop has to come before the erase: it sets GstaActDia, and the
// erase then relights the caption of the dialog that has become the top.
int32_t super[kDialogStack] = {};
int32_t GstaActDia = 0;

constexpr GrColor kActiveCaption = 12;
constexpr GrColor kInactiveCaption = 1;

void fill_caption(const GuiObject& o, GrColor color) {
    GrFilledBox(o.x1 + 28, o.y1 + 4, o.x2 - 4, o.y1 + 18, color);
    kGrTextXY(o.x1 + 28, o.y1 + 3, o.text, 0, GrNOCOLOR);
}

void draw_dialog(int handle, bool opening_effect) {
    GuiObject& o = obj[handle];
    // A dialog that already holds a background is on screen, so a redraw skips the effect and
    // keeps the saved pixels. Saving again would capture the dialog itself.
    if (o.back == nullptr) {
        if (opening_effect) GON_DialogFopen(handle);
        gui_save_background(handle);
    }
    UserFrame(o.x1, o.y1, o.x2, o.y2, o.c2, 0);
    UserFrame(o.x1 + 1, o.y1 + 1, o.x2 - 1, o.y2 - 1, o.c2, o.c3);
    GrFilledBox(o.x1 + 2, o.y1 + 2, o.x2 - 2, o.y2 - 2, o.c1);
    if (o.text[0] != '\0') {
        UserFrame(o.x1 + 3, o.y1 + 3, o.x2 - 3, o.y1 + 19, o.c3, o.c2);
        // The close box: three nested raised squares (the outer ring twice).
        for (const int i : {0, 0, 2, 4}) {
            UserFrame(o.x1 + 4 + i, o.y1 + 4 + i, o.x1 + 27 - i, o.y1 + 18 - i, o.c2, o.c3);
        }
        fill_caption(o, kActiveCaption);
    }
    gui_show_children(handle);
}

void erase_dialog(int handle, bool closing_effect) {
    gui_restore_background(handle);
    if (closing_effect) GON_DialogFclose(handle);
    // The new top is recoloured only after the restore, because the saved pixels may include its
    // caption in the inactive colour and would cover the change. With an empty stack super[0] is 0
    // and GON_DialogAct does nothing.
    if (GstaActDia == 1) {
        GON_DialogAct(super[0], 30);
        GstaActDia = 0;
    }
}

void press_dialog(int handle) {
    const GuiObject& o = obj[handle];
    // Without a caption there is no close box: every press drags.
    const int box = o.text[0] != '\0' ? GON_PushCoButton(o.x1 + 4, o.y1 + 4, o.x1 + 27, o.y1 + 18) : -1;
    if (box == 1) {
        // The close box only tells the handler; closing is left to it. A result other than 1 or -1
        // does nothing.
        if (o.func != nullptr) o.func(handle, kKindCloseBox);
    } else if (box == -1) {
        GON_Drag(handle);
        if (obj[handle].func != nullptr) obj[handle].func(handle, kKindTitleBar);
    }
}

}  // namespace

void GIN_DIALOG(int handle, int kind) {
    const GuiObject& o = obj[handle];
    switch (kind) {
    case 1: draw_dialog(handle, true); break;
    case 4: draw_dialog(handle, false); break;
    case 10: erase_dialog(handle, true); break;
    case 5: erase_dialog(handle, false); break;
    case 2: press_dialog(handle); break;
    case 30:
        if (o.text[0] != '\0') fill_caption(o, kActiveCaption);
        break;
    case 31:
        if (o.text[0] != '\0') fill_caption(o, kInactiveCaption);
        break;
    default: break;
    }
}

void GON_DialogAct(int handle, int kind) {
    if (handle != 0) GIN_DIALOG(handle, kind);
}

void GON_SuperClassInit() {
    for (int32_t& entry : super) entry = 0;
}

bool GON_SuperClassAdd(int handle) {
    // Checked before any change, so a refused dialog leaves the stack and the captions as they
    // were.
    if (super[kDialogStack - 1] != 0) return false;
    // Runs from the far end so that each entry is copied before it is overwritten: 7, 4, 0 becomes
    // 7, 7, 4, and then slot 0 takes the new handle.
    for (int i = kDialogStack - 1; i >= 1; --i) super[i] = super[i - 1];
    super[0] = handle;
    GON_DialogAct(super[1], 31);
    return true;
}

// Removes the newest dialog and returns the next one, or 0 when none is left; attach_dialog stores
// that in SuperClassID, where 0 ends the modal loop.
int GON_SuperClassDel() {
    for (int i = 1; i < kDialogStack; ++i) super[i - 1] = super[i];
    super[kDialogStack - 1] = 0;
    GstaActDia = 1;
    return super[0];
}

void GON_ShowSuperClass() {
    // Goes from oldest to newest so that newer dialogs cover older ones. Drawing lights each
    // caption, so the lower ones are dimmed again at once.
    for (int i = kDialogStack - 1; i >= 1; --i) {
        if (super[i] == 0) continue;
        GIN_DIALOG(super[i], 1);
        GIN_DIALOG(super[i], 31);
    }
    GON_DialogAct(super[0], 1);
}

void GUI_Erase(int handle) {
    const int32_t klass = obj[handle].klass;
    if (klass == kClassDialog) GIN_DIALOG(handle, 10);
    else if (klass == kClassPullDown) GIN_MenuY(handle, 10);
}

void gui_save_background(int handle) {
    GuiObject& o = obj[handle];
    if (o.back != nullptr) return;
    // Both corners belong to the object, hence the + 1: x from 100 to 199 needs 100 columns. If no
    // context can be made, `back` stays null and the later restore does nothing.
    o.back = GrCreateContext(o.x2 - o.x1 + 1, o.y2 - o.y1 + 1);
    if (o.back != nullptr) GrBitBlt(o.back, 0, 0, GrScreenContext(), o.x1, o.y1, o.x2, o.y2);
}

void gui_restore_background(int handle) {
    GuiObject& o = obj[handle];
    if (o.back == nullptr) return;
    // The source rectangle is clipped to the context: its whole size comes back.
    GrBitBlt(GrScreenContext(), o.x1, o.y1, o.back, 0, 0, GrMaxX(), GrMaxY());
    GrDestroyContext(o.back);
    o.back = nullptr;
}
