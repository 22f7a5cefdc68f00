#pragma once
// The title panel: the disc's title and artist under the lyrics line, its
// record label, lyrics and picture names in three labelled fields, and the
// mode button that switches between play mode and edit mode. In edit mode a
// click on a field edits it; leaving edit mode saves the disc's record.
#include <cstdint>

// 0 in play mode (at start), 1 in edit mode.
extern int32_t Kcd_mode;

extern int32_t ID_Title_Plate1;
extern int32_t ID_Title_Plate2;
extern int32_t ID_Title_Bo;
extern int32_t ID_Title_Text2;
extern int32_t ID_Title_Text1;
extern int32_t ID_Art_Plate1;
extern int32_t ID_Art_Plate2;
extern int32_t ID_Art_Bo;
extern int32_t ID_Art_Text1;
extern int32_t ID_Art_Text2;
extern int32_t ID_Record_Plate1;
extern int32_t ID_Record_Plate2;
extern int32_t ID_Record_Bo;
extern int32_t ID_Record_Text2;
extern int32_t ID_Record_Text1;
extern int32_t ID_Wrd_Plate1;
extern int32_t ID_Wrd_Plate2;
extern int32_t ID_Wrd_Bo;
extern int32_t ID_Wrd_Text2;
extern int32_t ID_Wrd_Text1;
extern int32_t ID_Bmp_Plate1;
extern int32_t ID_Bmp_Plate2;
extern int32_t ID_Bmp_Bo;
extern int32_t ID_Bmp_Text2;
extern int32_t ID_Bmp_Text1;
extern int32_t ID_Mode_Button;
extern int32_t ID_Mode_Text;

// Builds the panel (once, at start-up, after EditDialogInit).
void CD_TitleInit();
// Shows the disc's texts, then its picture (wl(2)).
void CD_TitleShow();
// Blanks the five fields (the disc has gone).
void CD_TitleUnShow();

// The mode button's function (Tab): toggles the mode; edit -> play saves.
int PushMode(int handle, int kind);
// Leaves edit mode (with the save) if it is on; otherwise nothing.
void EdModeToPlay();

// The five fields' functions: in edit mode each opens the edit dialog.
int PushCDtitle(int handle, int kind);
int PushCDartist(int handle, int kind);
int PushCDrecord(int handle, int kind);
int PushCDlyrics(int handle, int kind);
int PushCDbmp(int handle, int kind);
