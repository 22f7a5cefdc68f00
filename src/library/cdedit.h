#pragma once
// The one-line edit dialog that every edit of a disc text uses (the title
// panel's fields and the track list's titles).
#include <cstdint>

extern int32_t ID_EditDialog;
extern int32_t ID_EditText;
extern int32_t ID_EditButton;
extern int32_t ID_EditOK;

// Builds the dialog (once, at start-up, before CD_TitleInit).
void EditDialogInit();

// Modal one-line edit. `text` is the caller's buffer of at least 80 bytes:
// on entry the value to edit, on return the edited value when the dialog
// was confirmed with "O.K.", else unchanged. `limit` is the largest number
// of bytes the editor accepts (below 80).
void EditDia(const char* prompt, char* text, int limit);

// The "O.K." button's function: closes the dialog, confirmed.
int EditFunc(int handle, int kind);
// The dialog's function: kind 20 (the close box) closes it, cancelled.
int PushEditFunc(int handle, int kind);

// Closes the dialog as its close box does, if it is open: the window is
// being closed, and the modal loop must end for the program to end.
void edit_dialog_cancel();
