/*
 * Builds the panel that shows the disc's texts, repaints it from the disc model, and lets a press
 * on a field change its text while edit mode is on. A press runs through edit_field, which takes
 * the value from the model, hands it to the modal EditDia, stores the result and repaints the
 * panel. Edits go into the model first; the mode button writes them to the library when it
 * switches back to play mode. CD_TitleInit has to run before anything is shown, because it fills
 * in the object handles the other functions use.
 */
#include "library/cdt.h"

#include <cstring>
#include <string>

#include "base/main_window.h"
#include "gui/gui.h"
#include "gui/icons.h"
#include "gui/kanji.h"
#include "library/cdedit.h"
#include "library/cdlfile.h"
#include "library/panel_build.h"
#include "library/wl.h"
#include "library/wrd.h"
#include "player/cdlist.h"

// 0 is play mode, where a press on a field does nothing; 1 is edit mode. The start value agrees
// with the caption m1 that CD_TitleInit gives the button.
int32_t Kcd_mode = 0;

// The handles stay 0 until build_panel has created the objects. In each group a plate carries the
// draw button, and the button carries the Text2 object with the value; Text1 is the fixed label on
// its own plate.
int32_t ID_Title_Plate1 = 0;
int32_t ID_Title_Plate2 = 0;
int32_t ID_Title_Bo = 0;
int32_t ID_Title_Text2 = 0;
int32_t ID_Title_Text1 = 0;
int32_t ID_Art_Plate1 = 0;
int32_t ID_Art_Plate2 = 0;
int32_t ID_Art_Bo = 0;
int32_t ID_Art_Text1 = 0;
int32_t ID_Art_Text2 = 0;
int32_t ID_Record_Plate1 = 0;
int32_t ID_Record_Plate2 = 0;
int32_t ID_Record_Bo = 0;
int32_t ID_Record_Text2 = 0;
int32_t ID_Record_Text1 = 0;
int32_t ID_Wrd_Plate1 = 0;
int32_t ID_Wrd_Plate2 = 0;
int32_t ID_Wrd_Bo = 0;
int32_t ID_Wrd_Text2 = 0;
int32_t ID_Wrd_Text1 = 0;
int32_t ID_Bmp_Plate1 = 0;
int32_t ID_Bmp_Plate2 = 0;
int32_t ID_Bmp_Bo = 0;
int32_t ID_Bmp_Text2 = 0;
int32_t ID_Bmp_Text1 = 0;
int32_t ID_Mode_Button = 0;
int32_t ID_Mode_Text = 0;

namespace {

const char m1[] = "Play Mode";
const char m2[] = "Edit Mode";
constexpr int32_t kTabKey = 9;

// The dialog's buffer: every field and its editor fit in it.
constexpr int kEditBytes = 80;
// Column widths of the two centred fields, one byte to a column. At 8 pixels a column, 42 columns
// take 336 pixels, the width of the title's text object (48 to 384).
constexpr int kTitleColumns = 42;
constexpr int kArtistColumns = 26;

// One field of the panel and how it is edited.
struct FieldEdit {
    const char* prompt;
    // Largest number of bytes the editor accepts. It equals the width of the field's line in the
    // library record (42, 6 or 8), so text within it is not cut when the record is written.
    int limit;
    void (*get)(char*);
    void (*set)(char*);
    // True when the field names the lyrics file, so the lyrics must be loaded again after an edit.
    bool reloads_lyrics;
};

const FieldEdit kTitleEdit{"Input CD Title", 42, CDL_GetTitle, CDL_SetTitle, false};
const FieldEdit kArtistEdit{"Input CD artist", 42, CDL_GetArtist, CDL_SetArtist, false};
const FieldEdit kRecordEdit{"Input CD record vender", 42, CDL_GetRecordVender, CDL_SetRecordVender, false};
const FieldEdit kLyricsEdit{"Input Wrd file ", 6, CDL_GetWrdfile, CDL_SetWrdfile, true};
const FieldEdit kBmpEdit{"Input bmp file ", 8, CDL_GetBmpfile, CDL_SetBmpfile, false};

// Before the first disc has been read the model describes no disc (it has no
// tracks), so there is nothing to edit: the field does nothing, as the track
// list does. A model kept from a disc that has gone is still edited.
bool model_holds_a_disc() { return CDL_List.highest > 0; }

// Shared body of the five field functions; the result is 0 whether or not anything was edited.
int edit_field(const FieldEdit& field) {
    if (Kcd_mode == 0 || !model_holds_a_disc()) return 0;
    char buffer[kEditBytes] = {};
    field.get(buffer);
    // Returns only after the dialog has closed, so the lines below see the final text.
    EditDia(field.prompt, buffer, field.limit);
    // A cancelled dialog stores the value unchanged.
    field.set(buffer);
    CD_TitleShow();
    // Comes after the set call, so the model already holds the new name when the lyrics are
    // loaded. A cancelled dialog reloads them too.
    if (field.reloads_lyrics) Wrdload();
    return 0;
}

// The text behind `width` / 2 − L / 2 spaces, which centres it in `width`
// columns.
std::string centred(const char* text, int width) {
    // Both halves round down: 5 bytes in 42 columns give 21 - 2 = 19 spaces. The text must fit the
    // width, since a negative difference would become a huge count in the cast.
    const int length = static_cast<int>(std::strlen(text));
    return std::string(static_cast<size_t>(width / 2 - length / 2), ' ') + text;
}

// The first `limit` bytes of the text, ending before a double-byte character
// that would not fit whole.
std::string cut_to(const char* text, int limit) {
    int n = 0;
    while (text[n] != '\0') {
        // The cast keeps bytes from 0x80 up from turning negative where char is signed. A lead
        // byte right before the terminator counts as one byte, so the scan cannot step over the
        // end.
        const int bytes = iskanji(static_cast<unsigned char>(text[n])) != 0 && text[n + 1] != '\0' ? 2 : 1;
        // With a limit of 26 and 25 bytes taken, a double-byte character would make 27, so the
        // result stays at 25 bytes.
        if (n + bytes > limit) break;
        n += bytes;
    }
    return std::string(text, static_cast<size_t>(n));
}

// Shows the whole plate, not just the text object on it, so the field is drawn with its background
// and button.
void show_text(int text_object, int plate, const char* text) {
    GUI_SetText(text_object, text);
    GUI_Show(plate);
}

void show_mode(const char* text, int32_t color) {
    GUI_SetText(ID_Mode_Text, text);
    GUI_SetColor(ID_Mode_Text, color, 0, 0);
    GUI_Show(ID_Mode_Button);
}

}  // namespace

void CD_TitleInit() {
    // Mothers are given as addresses because the handles are still 0 while this table is filled.
    // Every mother made here stands before its children, and ID_base must exist already. Each draw
    // button covers its value plate exactly, so the whole field reacts to a press.
    const PanelObject objects[] = {
        {.handle = &ID_Title_Plate1, .klass = kClassPlate, .x1 = 9, .y1 = 272, .x2 = 46, .y2 = 290, .mother = &ID_base},
        {.handle = &ID_Title_Plate2, .klass = kClassPlate, .x1 = 47, .y1 = 272, .x2 = 384, .y2 = 290,
         .mother = &ID_base},
        {.handle = &ID_Title_Bo, .klass = kClassDrawButton, .x1 = 47, .y1 = 272, .x2 = 384, .y2 = 290,
         .mother = &ID_Title_Plate2, .func = PushCDtitle},
        {.handle = &ID_Title_Text2, .klass = kClassText, .x1 = 48, .y1 = 274, .x2 = 384, .y2 = 290,
         .mother = &ID_Title_Bo, .colored = true, .c1 = 9},
        {.handle = &ID_Title_Text1, .klass = kClassIcon, .x1 = 14, .y1 = 273, .x2 = 384, .y2 = 290,
         .mother = &ID_Title_Plate1, .colored = true, .c1 = 10, .icon = title_icon.data()},
        {.handle = &ID_Art_Plate1, .klass = kClassPlate, .x1 = 386, .y1 = 272, .x2 = 420, .y2 = 290,
         .mother = &ID_base},
        {.handle = &ID_Art_Plate2, .klass = kClassPlate, .x1 = 421, .y1 = 272, .x2 = 629, .y2 = 290,
         .mother = &ID_base},
        {.handle = &ID_Art_Bo, .klass = kClassDrawButton, .x1 = 421, .y1 = 272, .x2 = 629, .y2 = 290,
         .mother = &ID_Art_Plate2, .func = PushCDartist},
        {.handle = &ID_Art_Text1, .klass = kClassIcon, .x1 = 389, .y1 = 275, .x2 = 420, .y2 = 290,
         .mother = &ID_Art_Plate1, .colored = true, .c1 = 10, .icon = ar_icon.data()},
        {.handle = &ID_Art_Text2, .klass = kClassText, .x1 = 422, .y1 = 274, .x2 = 629, .y2 = 290,
         .mother = &ID_Art_Bo, .colored = true, .c1 = 9},
        {.handle = &ID_Record_Plate1, .klass = kClassPlate, .x1 = 440, .y1 = 300, .x2 = 488, .y2 = 318,
         .mother = &ID_base},
        {.handle = &ID_Record_Plate2, .klass = kClassPlate, .x1 = 490, .y1 = 300, .x2 = 626, .y2 = 318,
         .mother = &ID_base},
        {.handle = &ID_Record_Bo, .klass = kClassDrawButton, .x1 = 490, .y1 = 300, .x2 = 626, .y2 = 318,
         .mother = &ID_Record_Plate2, .func = PushCDrecord},
        {.handle = &ID_Record_Text2, .klass = kClassText, .x1 = 491, .y1 = 301, .x2 = 626, .y2 = 318,
         .mother = &ID_Record_Bo, .colored = true, .c1 = 9},
        {.handle = &ID_Record_Text1, .klass = kClassText, .x1 = 441, .y1 = 301, .x2 = 626, .y2 = 318,
         .mother = &ID_Record_Plate1, .text = "Record", .colored = true, .c1 = 10},
        {.handle = &ID_Wrd_Plate1, .klass = kClassPlate, .x1 = 440, .y1 = 320, .x2 = 488, .y2 = 338,
         .mother = &ID_base},
        {.handle = &ID_Wrd_Plate2, .klass = kClassPlate, .x1 = 490, .y1 = 320, .x2 = 538, .y2 = 338,
         .mother = &ID_base},
        {.handle = &ID_Wrd_Bo, .klass = kClassDrawButton, .x1 = 490, .y1 = 320, .x2 = 538, .y2 = 338,
         .mother = &ID_Wrd_Plate2, .func = PushCDlyrics},
        {.handle = &ID_Wrd_Text2, .klass = kClassText, .x1 = 491, .y1 = 321, .x2 = 538, .y2 = 338,
         .mother = &ID_Wrd_Bo, .colored = true, .c1 = 9},
        {.handle = &ID_Wrd_Text1, .klass = kClassText, .x1 = 441, .y1 = 321, .x2 = 538, .y2 = 338,
         .mother = &ID_Wrd_Plate1, .text = "WRD", .colored = true, .c1 = 10},
        {.handle = &ID_Bmp_Plate1, .klass = kClassPlate, .x1 = 440, .y1 = 340, .x2 = 488, .y2 = 358,
         .mother = &ID_base},
        {.handle = &ID_Bmp_Plate2, .klass = kClassPlate, .x1 = 490, .y1 = 340, .x2 = 554, .y2 = 358,
         .mother = &ID_base},
        {.handle = &ID_Bmp_Bo, .klass = kClassDrawButton, .x1 = 490, .y1 = 340, .x2 = 554, .y2 = 358,
         .mother = &ID_Bmp_Plate2, .func = PushCDbmp},
        {.handle = &ID_Bmp_Text2, .klass = kClassText, .x1 = 491, .y1 = 341, .x2 = 554, .y2 = 358,
         .mother = &ID_Bmp_Bo, .colored = true, .c1 = 9},
        {.handle = &ID_Bmp_Text1, .klass = kClassText, .x1 = 441, .y1 = 341, .x2 = 554, .y2 = 358,
         .mother = &ID_Bmp_Plate1, .text = "Bmp", .colored = true, .c1 = 10},
        {.handle = &ID_Mode_Button, .klass = kClassButton, .x1 = 440, .y1 = 450, .x2 = 520, .y2 = 475,
         .mother = &ID_base, .func = PushMode, .key = kTabKey},
        {.handle = &ID_Mode_Text, .klass = kClassText, .x1 = 445, .y1 = 453, .x2 = 520, .y2 = 470,
         .mother = &ID_Mode_Button, .text = m1, .colored = true, .c1 = 15},
    };
    build_panel(objects);
}

void CD_TitleShow() {
    // One buffer serves all five fields, so each text is shown before the next getter overwrites
    // it.
    char text[kEditBytes] = {};
    CDL_GetTitle(text);
    show_text(ID_Title_Text2, ID_Title_Plate2, centred(text, kTitleColumns).c_str());
    CDL_GetArtist(text);
    // A long artist is shown flush left, cut to the field.
    const std::string artist = static_cast<int>(std::strlen(text)) > kArtistColumns ? cut_to(text, kArtistColumns)
                                                                                    : centred(text, kArtistColumns);
    show_text(ID_Art_Text2, ID_Art_Plate2, artist.c_str());
    CDL_GetRecordVender(text);
    show_text(ID_Record_Text2, ID_Record_Plate2, text);
    CDL_GetWrdfile(text);
    show_text(ID_Wrd_Text2, ID_Wrd_Plate2, text);
    CDL_GetBmpfile(text);
    show_text(ID_Bmp_Text2, ID_Bmp_Plate2, text);
    wl(2);
}

// Blanks the five values on screen only. The model keeps its texts, and CD_TitleShow brings them
// back.
void CD_TitleUnShow() {
    show_text(ID_Title_Text2, ID_Title_Plate2, " ");
    show_text(ID_Art_Text2, ID_Art_Plate2, " ");
    show_text(ID_Record_Text2, ID_Record_Plate2, " ");
    show_text(ID_Wrd_Text2, ID_Wrd_Plate2, " ");
    show_text(ID_Bmp_Text2, ID_Bmp_Plate2, " ");
}

// Switches between the modes. Both arguments are ignored, which lets EdModeToPlay call it with
// zeros.
int PushMode(int, int) {
    if (Kcd_mode != 0) {
        Kcd_mode = 0;
        show_mode(m1, 15);
        // Saves the model's record on every return to play mode, even when no field was changed.
        // Before the first disc has been read, the save does nothing.
        CDLFILE_Read(1);
    } else {
        Kcd_mode = 1;
        show_mode(m2, 4);
    }
    return 0;
}

// Leaves edit mode the way the button does, save included. In play mode it does nothing, so a
// second call does not save again.
void EdModeToPlay() {
    if (Kcd_mode != 0) PushMode(0, 0);
}

// The panel table ties one of these to each field's button, so the function itself tells which
// field was pressed and the arguments are not needed.
int PushCDtitle(int, int) { return edit_field(kTitleEdit); }
int PushCDartist(int, int) { return edit_field(kArtistEdit); }
int PushCDrecord(int, int) { return edit_field(kRecordEdit); }
int PushCDlyrics(int, int) { return edit_field(kLyricsEdit); }
int PushCDbmp(int, int) { return edit_field(kBmpEdit); }
