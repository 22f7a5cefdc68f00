// The track list. The list and its scroll are kept in step here: the
// scroll's position is the list's top row.
#include "library/list.h"

#include <cstring>

#include "base/main_window.h"
#include "cd/cdplay.h"
#include "gui/gui.h"
#include "gui/kanji.h"
#include "library/cdedit.h"
#include "library/cdt.h"
#include "player/cdlist.h"
#include "player/prog.h"

int32_t ID_List_Flame;
int32_t ID_List_List;
int32_t ID_List_Scroll;

namespace {

constexpr int kRowChars = 49;
constexpr int kVisibleRows = 10;
constexpr int kBarColumn = 2;
constexpr int kTitleCentre = 24;
constexpr int kLengthColumn = 44;  // mm:ss in columns 44 to 48
constexpr int kBlankedRows = 49;
// A title this long starts at column 3, just right of the bar, and ends at column 44, where the
// minutes' first digit overwrites its last byte.
constexpr int kTitleLimit = 42;

// Clicks do nothing until a disc has been listed: before that the list
// holds only its empty creation rows, with no disc behind them.
bool disc_listed = false;

struct ListPara {
    int32_t top, count, visible, selected;
};

ListPara para_of(int handle) {
    ListPara p{};
    GUI_GetPara(handle, &p.top, &p.count, &p.visible, &p.selected);
    return p;
}

void set_para(int handle, const ListPara& p) { GUI_SetPara(handle, p.top, p.count, p.visible, p.selected); }

// A double-byte character whose second byte the length covers would join
// its first byte with the minutes' first digit: blank it instead.
void blank_cut_character(char* row, int title_start) {
    // The walk starts on a character boundary and steps over each second byte, so a second byte is
    // not mistaken for a first one. In a 42-byte title of double-byte characters the last one
    // starts at column 43 and is blanked.
    for (int c = title_start; c < kLengthColumn; ++c) {
        if (iskanji(static_cast<unsigned char>(row[c]))) {
            if (c + 1 == kLengthColumn) row[c] = ' ';
            ++c;
        }
    }
}

// "nn|", the title centred on column 24, the length at columns 44 to 48.
void build_row(char* row, int track, const char* title, int minutes, int seconds) {
    // Ends the text at column 49; none of the later writes adds a terminator.
    bufa(row, ' ', kRowChars);
    i2a(track, row);
    row[kBarColumn] = '|';
    const int length = int(std::strlen(title));
    // A 5-byte title starts at 24 - 2 = 22 and fills columns 22 to 26.
    const int start = kTitleCentre - length / 2;
    std::memcpy(row + start, title, size_t(length));
    blank_cut_character(row, start);
    i2a(minutes, row + kLengthColumn);
    row[kLengthColumn + 2] = ':';
    i2a(seconds, row + kLengthColumn + 3);
}

void show_scroll_at(int position, const ListPara& list) {
    set_para(ID_List_Scroll, {position, list.count, list.visible, -1});
    GUI_Show(ID_List_Scroll);
    // The list takes its new top from the scroll, so the scroll's position has to be set before
    // this call.
    ListScrFunc(ID_List_Scroll, 0);
}

void edit_track_title(int track) {
    char text[kListRowBytes];
    CDL_GetTrackText(track, text);
    EditDia("Input CD track title:", text, kTitleLimit);
    CDL_SetTrackText(track, text);
    // Rebuilds the rows from the disc model but keeps the top row, so the view does not jump.
    ListShow();
}

}  // namespace

void i2a(int n, char* buffer) {
    // Only the last two digits are kept: 123 gives "23".
    buffer[0] = char('0' + n / 10 % 10);
    buffer[1] = char('0' + n % 10);
}

void bufa(char* buffer, int c, int n) {
    int i = 0;
    for (; i < n; ++i) buffer[i] = char(c);
    buffer[i] = '\0';
}

void ListInit() {
    ID_List_Flame = GUI_Create(kClassPlate);
    GUI_SetSize(ID_List_Flame, 9, 291, 430, 474);
    GUI_Attach(ID_base, ID_List_Flame);

    ID_List_List = GUI_Create(kClassList);
    GUI_SetSize(ID_List_List, 11, 292, 411, 472);
    GUI_SetPara(ID_List_List, 0, 33, kVisibleRows, -1);
    GUI_SetFunc(ID_List_List, ListListFunc);
    GUI_Attach(ID_List_Flame, ID_List_List);

    ID_List_Scroll = GUI_Create(kClassScroll);
    GUI_SetSize(ID_List_Scroll, 412, 293, 428, 472);
    GUI_SetPara(ID_List_Scroll, 10, 33, kVisibleRows, -1);
    GUI_SetFunc(ID_List_Scroll, ListScrFunc);
    GUI_Attach(ID_List_Flame, ID_List_Scroll);
}

void ListShow() {
    int first = 0, last = 0;
    CDL_GetDisk(&first, &last);
    // Kept across a refresh; after ListUnShow has set it to 0, the next disc starts at its first
    // row.
    const int top = para_of(ID_List_List).top;
    for (int t = first; t <= last; ++t) {
        char title[kCdlTrackTextBytes + 1];
        char row[kRowChars + 1];
        int minutes = 0, seconds = 0, frames = 0;
        CDL_GetTrackText(t, title);
        CDL_GetTrack(t, &minutes, &seconds, &frames);
        build_row(row, t, title, minutes, seconds);
        // Rows count from 0 and tracks from 1, so clicks add 1 to a row and ListInterval subtracts
        // 1 from a track.
        GUI_SetList(ID_List_List, t - 1, row);
    }
    // Leaves no row selected; while the disc plays outside edit mode, ListInterval brings the
    // highlight back.
    const ListPara shown{top, last, kVisibleRows, -1};
    set_para(ID_List_List, shown);
    GUI_Show(ID_List_List);
    set_para(ID_List_Scroll, shown);
    GUI_Show(ID_List_Scroll);
    disc_listed = true;
}

void ListUnShow() {
    char blank[kRowChars + 1];
    bufa(blank, ' ', kRowChars);
    for (int r = 0; r < kBlankedRows; ++r) GUI_SetList(ID_List_List, r, blank);
    GUI_SetPara(ID_List_List, 0, 11, kVisibleRows, -1);
    GUI_Show(ID_List_List);
    // Comes after GUI_Show so that the blank rows are drawn first; a count of 0 then leaves no row
    // to click.
    GUI_SetPara(ID_List_List, 0, 0, 0, 0);
    GUI_SetPara(ID_List_Scroll, 0, 10, kVisibleRows, -1);
    GUI_Show(ID_List_Scroll);
}

int ListListFunc(int, int) {
    const int s = para_of(ID_List_List).selected;
    if (s < 0 || !disc_listed) return 0;
    // Edit mode is tested first, so it wins even while a programme is being set up.
    if (Kcd_mode == 1) {
        edit_track_title(s + 1);
    } else if (ProMode == 1) {
        ProgSetOne(s + 1);
    } else {
        if (CD_ChkDrive() == kDrivePlaying) CD_Stop();
        CDL_Play(s + 1);
    }
    return 0;
}

int ListScrFunc(int, int) {
    int32_t p = 0, total = 0, page = 0, unused = 0;
    GUI_GetPara(ID_List_Scroll, &p, &total, &page, &unused);
    ListPara list = para_of(ID_List_List);
    if (p == list.top) return 0;
    if (p == list.top + 1) {
        GUI_ListScr(ID_List_List, 1);
    } else if (p == list.top - 1) {
        GUI_ListScr(ID_List_List, -1);
    } else {
        // The count, page and selection read above go back unchanged with the new top.
        list.top = p;
        set_para(ID_List_List, list);
        GUI_Show(ID_List_List);
    }
    return 0;
}

void ListInterval() {
    ListPara list = para_of(ID_List_List);
    if (CD_ChkDrive() != kDrivePlaying) {
        // Later polls find -1 here and skip the redraw.
        if (list.selected != -1) {
            list.selected = -1;
            set_para(ID_List_List, list);
            GUI_Show(ID_List_List);
        }
        return;
    }
    int n = 0, minutes = 0, seconds = 0, frames = 0;
    if (CDL_LocateHead(&n, &minutes, &seconds, &frames) == -1) return;
    // Nothing is redrawn while the right row is highlighted, and edit mode keeps the list from
    // following the disc.
    if (list.selected == n - 1 || Kcd_mode == 1) return;
    // With top 5, track 3 is row 2, above the view: the scroll goes to 2 and track 3 becomes the
    // top row. A poll that scrolls does not highlight; a later one does, once the row is in view.
    if (list.top > n - 1) {
        show_scroll_at(n - 1, list);
    } else if (n > list.top + list.visible) {
        show_scroll_at(list.count > n + list.visible - 1 ? list.count - list.visible : n - list.visible, list);
    } else {
        list.selected = n - 1;
        set_para(ID_List_List, list);
        GUI_Show(ID_List_List);
    }
}
