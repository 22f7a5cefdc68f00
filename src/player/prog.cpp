#include "player/prog.h"

#include <cstdio>
#include <cstdlib>

#include "base/main_window.h"
#include "cd/cdplay.h"
#include "gui/gui.h"
#include "gui/icons.h"
#include "player/cdlist.h"

int32_t ProMode = 0;
int32_t ProgramMax = 0;

int32_t ID_Program_Plate;
int32_t ID_ProMode_Bu;
int32_t ID_ProMode_Text;
int32_t ID_ProNum_Plate[kProgCells];
int32_t ID_ProNum_Text[kProgCells];
int32_t ID_ProNum_Bu[kProgCells];

namespace {

constexpr int kGridSide = 5;
constexpr int kCellPitch = 18;
constexpr int kFirstCellKey = 49;  // '1'; the tenth cell gets ':'
constexpr int kKeyedCells = 10;

constexpr int kCellColor = 9;
constexpr int kHighlightColor = 15;
constexpr int kIconColor = 15;
constexpr int kEnteringIconColor = 12;

// The highlighted cell: a track number (cell oldi - 1) while the cells show
// track numbers, a cell index while they show a programme; -1 for none.
int32_t oldi = -1;

void set_cell_number(int cell, int track) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", track);
    GUI_SetText(ID_ProNum_Text[cell], text);
}

// The number a cell shows; 0 for an empty cell.
int cell_number(int cell) {
    char text[kTextBytes];
    GUI_GetText(ID_ProNum_Text[cell], text);
    return std::atoi(text);
}

bool cell_is_empty(int cell) {
    char text[kTextBytes];
    GUI_GetText(ID_ProNum_Text[cell], text);
    return text[0] == '\0';
}

void empty_cells() {
    for (int i = 0; i < kProgCells; ++i) GUI_SetText(ID_ProNum_Text[i], "");
}

void paint_cell(int cell, int32_t color) {
    GUI_SetColor(ID_ProNum_Text[cell], color, 0, 0);
    GUI_Show(ID_ProNum_Text[cell]);
}

void paint_mode_icon(int32_t color) {
    GUI_SetColor(ID_ProMode_Text, color, 0, 0);
    GUI_Show(ID_ProMode_Text);
}

void stop_if_answered() {
    if (CD_ChkDrive() & kDriveAnswered) CD_Stop();
}

void clear_programme() {
    const int none[kCdlProgEntries] = {};
    CDL_SetProg(none);
}

// Removes the highlight in the reading of oldi that ProgramMax gives.
void unhighlight() {
    if (ProgramMax == 0 && oldi > 0) paint_cell(oldi - 1, kCellColor);
    if (ProgramMax > 0 && oldi >= 0) paint_cell(oldi, kCellColor);
    oldi = -1;
}

void follow_track() {
    int track = 0, position = 0;
    if (CDL_in(&track, &position) == 0) return;  // no head position
    // A track without a cell (26 and up on a long disc, or the stretch before
    // track 1) leaves no cell highlighted.
    if (track < 1 || track > kProgCells) {
        unhighlight();
        return;
    }
    if (track == oldi) return;
    paint_cell(track - 1, kHighlightColor);
    if (oldi > 0) paint_cell(oldi - 1, kCellColor);
    oldi = track;
}

void follow_programme() {
    const int point = CDL_GetProgPoint();
    if (point == oldi) return;
    if (oldi >= 0) paint_cell(oldi, kCellColor);
    paint_cell(point, kHighlightColor);
    oldi = point;
}

void start_entry() {
    ProgUnShow();
    // The highlight goes before ProgramMax changes the reading of oldi, so no
    // cell keeps a highlight that the new state cannot find again.
    unhighlight();
    ProMode = 1;
    ProgramMax = 0;
    paint_mode_icon(kEnteringIconColor);
}

void end_entry() {
    ProMode = 0;
    paint_mode_icon(kIconColor);
    if (ProgramMax == 0) {
        clear_programme();
        ProgShow();
        return;
    }
    int tracks[kCdlProgEntries] = {};
    for (int i = 0; i < ProgramMax; ++i) tracks[i] = cell_number(i);
    CDL_SetProg(tracks);
    stop_if_answered();
    CDL_Play(tracks[0]);
}

}  // namespace

void ProgInit() {
    ID_Program_Plate = gui_create_at(kClassPlate, ID_base, 501, 40, 600, 140);
    ID_ProMode_Bu = gui_create_at(kClassButton, ID_base, 450, 100, 499, 120);
    GUI_SetFunc(ID_ProMode_Bu, PushProMode);
    ID_ProMode_Text = gui_create_at(kClassIcon, ID_ProMode_Bu, 457, 101, 499, 120);
    GUI_SetColor(ID_ProMode_Text, kIconColor, 0, 0);
    GUI_SetUni(ID_ProMode_Text, prog_icon.data());
    for (int r = 0; r < kGridSide; ++r) {
        for (int c = 0; c < kGridSide; ++c) {
            const int i = kGridSide * r + c;
            const int x = kCellPitch * c, y = kCellPitch * r;
            ID_ProNum_Plate[i] = gui_create_at(kClassPlate, ID_Program_Plate, 505 + x, 45 + y, 522 + x, 62 + y);
            ID_ProNum_Text[i] = gui_create_at(kClassText, ID_ProNum_Plate[i], 506 + x, 46 + y, 522 + x, 62 + y);
            GUI_SetColor(ID_ProNum_Text[i], kCellColor, 0, 0);
            GUI_SetText(ID_ProNum_Text[i], "");
            ID_ProNum_Bu[i] = gui_create_at(kClassDrawButton, ID_ProNum_Text[i], 506 + x, 46 + y, 522 + x, 62 + y);
            GUI_SetFunc(ID_ProNum_Bu[i], PushPb);
            if (i < kKeyedCells) GUI_SetShortCutKey(ID_ProNum_Bu[i], kFirstCellKey + i);
        }
    }
}

int PushPb(int handle, int /*kind*/) {
    for (int i = 0; i < kProgCells; ++i) {
        if (ID_ProNum_Bu[i] != handle) continue;
        if (cell_is_empty(i)) return 0;
        stop_if_answered();
        CDL_Play(cell_number(i));
        return 0;
    }
    return 0;
}

int PushProMode(int /*handle*/, int /*kind*/) {
    if (ProMode == 0) {
        start_entry();
    } else {
        end_entry();
    }
    return 0;
}

int ProgSetOne(int track) {
    // Past the 25th cell there is no cell to fill.
    if (ProgramMax >= kProgCells) return 0;
    set_cell_number(ProgramMax, track);
    GUI_Show(ID_ProNum_Plate[ProgramMax]);
    ++ProgramMax;
    if (ProgramMax == kProgCells) PushProMode();
    return 0;
}

void ProgShow() {
    int lowest = 0, highest = 0;
    CDL_GetDisk(&lowest, &highest);
    empty_cells();
    for (int i = 0; i < highest && i < kProgCells; ++i) set_cell_number(i, lowest + i);
    GUI_Show(ID_Program_Plate);
}

void ProgUnShow() {
    empty_cells();
    GUI_Show(ID_Program_Plate);
}

void ProgUnShow2() {
    // An entry in progress is ended first: ending an entry without picks
    // refills the cells from the disc model, which still holds the disc that
    // has just gone, and the cells must end up empty.
    if (ProMode == 1) PushProMode();
    ProgUnShow();
    clear_programme();
    ProgInter(1);
    ProgramMax = 0;
}

void ProgInter(int reset) {
    if (reset == 1 || CD_ChkDrive() != kDrivePlaying) {
        unhighlight();
        return;
    }
    if (ProMode == 1) return;
    if (ProgramMax == 0) {
        follow_track();
    } else {
        follow_programme();
    }
}
