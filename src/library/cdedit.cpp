#include "library/cdedit.h"

#include <cstring>

#include "gui/gui.h"
#include "library/panel_build.h"

int32_t ID_EditDialog = 0;
int32_t ID_EditText = 0;
int32_t ID_EditButton = 0;
int32_t ID_EditOK = 0;

namespace {

// "タイトルの設定": the creation caption; every opening replaces it.
const char kCaption[] = "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xcc\x90\xdd\x92\xe8";
constexpr int32_t kEnterKey = 13;
constexpr int kCell = 8;
constexpr int kEditorHeight = 18;
// The caller's buffer holds at least 80 bytes.
constexpr int kCallerBytes = 80;

// 1 when the dialog was closed with "O.K.", 0 with the close box.
int32_t s = 0;

void close_dialog(int32_t confirmed) {
    GUI_Attach(0, ID_EditDialog);
    GUI_ActEdit(0);
    GUI_Erase(ID_EditDialog);
    s = confirmed;
}

}  // namespace

void EditDialogInit() {
    const PanelObject objects[] = {
        {.handle = &ID_EditDialog, .klass = kClassDialog, .x1 = 100, .y1 = 200, .x2 = 540, .y2 = 300,
         .mother = nullptr, .func = PushEditFunc, .text = kCaption, .colored = true, .c1 = 14, .c2 = 15, .c3 = 13},
        {.handle = &ID_EditText, .klass = kClassLineEdit, .x1 = 160, .y1 = 230, .x2 = 480, .y2 = 248,
         .mother = &ID_EditDialog},
        {.handle = &ID_EditButton, .klass = kClassButton, .x1 = 400, .y1 = 270, .x2 = 480, .y2 = 296,
         .mother = &ID_EditDialog, .func = EditFunc, .key = kEnterKey},
        {.handle = &ID_EditOK, .klass = kClassText, .x1 = 420, .y1 = 275, .x2 = 480, .y2 = 296,
         .mother = &ID_EditButton, .text = "O.K.", .colored = true, .c1 = 15},
    };
    build_panel(objects);
}

void EditDia(const char* prompt, char* text, int limit) {
    s = 0;
    GUI_Attach(1, ID_EditDialog);
    GUI_SetText(ID_EditDialog, prompt);
    GUI_SetText(ID_EditText, text);
    GUI_SetPara(ID_EditText, 0, 0, limit, 0);
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    GUI_GetSize(ID_EditText, &x1, &y1, &x2, &y2);
    GUI_SetSize(ID_EditText, x1, y1, x1 + limit * kCell + 2, y1 + kEditorHeight);
    GUI_Show(ID_EditDialog);
    GUI_ActEdit(ID_EditText);
    SuperClassMain();
    if (s == 1) {
        char edited[kTextBytes] = {};
        GUI_GetText(ID_EditText, edited);
        // The editor holds no more than the larger of the value it was
        // given and the limit, both below the buffer's size.
        const size_t length = strnlen(edited, kCallerBytes - 1);
        std::memcpy(text, edited, length);
        text[length] = '\0';
    }
}

int EditFunc(int, int) {
    close_dialog(1);
    return 0;
}

int PushEditFunc(int, int kind) {
    if (kind == kKindCloseBox) close_dialog(0);
    return 0;
}

void edit_dialog_cancel() {
    if (SuperClassID == ID_EditDialog && ID_EditDialog != 0) close_dialog(0);
}
