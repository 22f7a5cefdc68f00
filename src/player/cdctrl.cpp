#include "player/cdctrl.h"

#include <algorithm>
#include <cstdlib>

#include "base/main_window.h"
#include "base/tok.h"
#include "cd/cdplay.h"
#include "gui/gui.h"
#include "gui/icons.h"
#include "library/arrival_lookup.h"
#include "library/cdlfile.h"
#include "library/cdt.h"
#include "library/list.h"
#include "library/wl.h"
#include "library/wrd.h"
#include "look/color.h"
#include "look/time.h"
#include "pc/calendar.h"
#include "player/cdlist.h"
#include "player/degi.h"
#include "player/lh.h"
#include "player/prog.h"
#include "player/remote.h"
#include "sound/sbw.h"

// The track the buttons act on. It follows the head during play and is kNoDisc while the drive
// reports no disc.
int32_t TrackSelect = 0;
int32_t CD_INFO_SHOW_LOOP = 0;

// Widget handles, filled by CD_CtrlSet. button_of returns 0 for "no button", so 0 must not be a
// real handle.
int32_t ID_ctrl = 0;
int32_t ID_ctrl_play_button = 0;
int32_t ID_ctrl_bskip_button = 0;
int32_t ID_ctrl_bsearch_button = 0;
int32_t ID_ctrl_fskip_button = 0;
int32_t ID_ctrl_fsearch_button = 0;
int32_t ID_ctrl_stop_button = 0;
int32_t ID_ctrl_pluse_button = 0;
int32_t ID_ctrl_eject_button = 0;
int32_t ID_ctrl_loop_button = 0;
int32_t ID_ctrl_play_icon = 0;
int32_t ID_play_text = 0;
int32_t ID_ctrl_bskip_icon = 0;
int32_t ID_ctrl_bsearch_icon = 0;
int32_t ID_ctrl_fskip_icon = 0;
int32_t ID_ctrl_fsearch_icon = 0;
int32_t ID_ctrl_stop_icon = 0;
int32_t ID_ctrl_pluse_icon = 0;
int32_t ID_ctrl_eject_icon = 0;
int32_t ID_ctrl_loop_icon = 0;
int32_t ID_disk_info_flame = 0;
int32_t ID_disk_info_draw = 0;
int32_t ID_Locate_flame = 0;
int32_t ID_Locate_draw = 0;

namespace {

int32_t inc = 0;
int32_t cdready = 1;
int32_t playpoint = 0;
int32_t count = 0;
int32_t flag = 1;
// The drive status the last poll found, and how many polls in a row before
// it found the same: a status seen twice has drawn all it draws.
int32_t polled_status = 0;
int32_t same_status_polls = 0;
// When the clock's second next turns after the one the last poll showed.
uint64_t clock_turns_us = 0;
// The values last drawn in the upper row; -1 matches no real value and so forces a redraw.
int32_t oldtr = -1, oldmin = -1, oldss = -1, oldff = -1;
// The same for the lower row, which shows the remaining time.
int32_t ort = -1, orm = -1, ors = -1;
// 1 while the lower row may hold numbers, so that its dashes are drawn once after play ends and
// not at every poll.
int32_t org = 0;

constexpr int kNoDisc = -22;
constexpr int kBlinkPolls = 10;    // the insert message changes at every tenth poll
constexpr int kSettledPolls = 100;  // polls that stand for "no poll draws": more than a wait covers
constexpr int kSearchStep = 750;  // 10 seconds of frames
constexpr int kSkipBackGrace = 2;  // seconds into a track that still go to the one before

constexpr int kLit = 9;
constexpr int kUnlit = 1;
constexpr int kUpperSize = 12;
constexpr int kLowerSize = 8;

// Codes as the BIOS keyboard gives them; terminal_key_codes yields the same numbers for the cursor
// keys and Home.
constexpr int kKeyEnter = 13;
constexpr int kKeySpace = 32;
constexpr int kKeyHome = 327;
constexpr int kKeyLeft = 331;
constexpr int kKeyRight = 333;
constexpr int kKeyDown = 336;

// "　　　　　　　　  ＣＤ－ＲＯＭドライブにＣＤを入れてください"
constexpr char kInsertMessage[] =
    "\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40  "
    "\x82\x62\x82\x63\x81\x7c\x82\x71\x82\x6e\x82\x6c\x83\x68\x83\x89\x83\x43\x83\x75"
    "\x82\xc9\x82\x62\x82\x63\x82\xf0\x93\xfc\x82\xea\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";

bool playing() { return CD_ChkDrive() == kDrivePlaying; }
// The drive answered the last poll (1, 3 or -1).
bool answered() { return (CD_ChkDrive() & kDriveAnswered) != 0; }

int lowest_track() {
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    return lowest;
}

int highest_track() {
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    return highest;
}

int make_button(int x1, int y1, int x2, int y2, GuiFunc func, int32_t key) {
    const int handle = gui_create_at(kClassButton, ID_ctrl, x1, y1, x2, y2);
    GUI_SetFunc(handle, func);
    // A key of 0 means the button has no shortcut.
    if (key != 0) GUI_SetShortCutKey(handle, key);
    return handle;
}

// An icon in colour 10 on a button; x2 and y2 0 give only its corner.
int make_icon(int button, int x1, int y1, int x2, int y2, IconTable& bitmap, int32_t c2 = 0) {
    const int handle = gui_create_at(kClassIcon, button, x1, y1, x2, y2);
    GUI_SetColor(handle, 10, c2, 0);
    GUI_SetUni(handle, bitmap.data());
    return handle;
}

// A sunken black frame with a draw area over the same rectangle.
int make_display(int* frame, int x1, int y1, int x2, int y2, GuiFunc draw) {
    *frame = gui_create_at(kClassPlate, ID_base, x1, y1, x2, y2);
    GUI_SetColor(*frame, 0, 13, 15);
    // The draw area is a child of the frame, so the frame has to exist first.
    const int area = gui_create_at(kClassDraw, *frame, x1, y1, x2, y2);
    GUI_SetFunc(area, draw);
    return area;
}

// Two cells, tens and units, of a number (truncating, so -22 gives two dashes).
void draw_pair(int x, int y, int value, int size) {
    degital(x, y, value / 10, kLit, kUnlit, size);
    degital(x + 20, y, value % 10, kLit, kUnlit, size);
}

void draw_dashes(int x, int y, int size) {
    degital(x, y, kDegiDash, kLit, kUnlit, size);
    degital(x + 20, y, kDegiDash, kLit, kUnlit, size);
}

void draw_colon(int x, int y, int size) { degital(x, y, kDegiColon, kLit, kUnlit, size); }

// Redraws a pair of cells only when its value changed since it was last drawn.
bool redraw_changed(int x, int y, int value, int32_t* last, int size) {
    if (value == *last) return false;
    draw_pair(x, y, value, size);
    *last = value;
    return true;
}

// Field offsets from the left edge of a display.
constexpr int kTrackX = 5;
constexpr int kMinutesX = 75;
constexpr int kFirstColonX = 110;
constexpr int kSecondsX = 125;
constexpr int kSecondColonX = 165;
constexpr int kFramesX = 180;

void upper_row_playing(int x, int y) {
    int track, minutes, seconds, frames;
    // When the head cannot be located, the old digits and TrackSelect stay as they are.
    if (CDL_LocateHead(&track, &minutes, &seconds, &frames) != 0) return;
    // Keeps the skip buttons working from the track being heard, also after play has run into the
    // next one.
    TrackSelect = track;
    redraw_changed(x + kTrackX, y, track, &oldtr, kUpperSize);
    if (redraw_changed(x + kMinutesX, y, minutes, &oldmin, kUpperSize)) draw_colon(x + kFirstColonX, y, kUpperSize);
    if (redraw_changed(x + kSecondsX, y, seconds, &oldss, kUpperSize)) {
        draw_colon(x + kSecondColonX, y, kUpperSize);
        // Tied to the seconds, the position display is refreshed about once a second and not at
        // every poll.
        LoH_Showfunc(0, kLoHPosition);
    }
    redraw_changed(x + kFramesX, y, frames, &oldff, kUpperSize);
}

void upper_row_stopped(int x, int y) {
    draw_pair(x + kTrackX, y, TrackSelect, kUpperSize);
    draw_dashes(x + kMinutesX, y, kUpperSize);
    draw_colon(x + kFirstColonX, y, kUpperSize);
    draw_dashes(x + kSecondsX, y, kUpperSize);
    draw_colon(x + kSecondColonX, y, kUpperSize);
    draw_dashes(x + kFramesX, y, kUpperSize);
    // The dashes have overwritten the digits, so the first poll of the next play must draw every
    // pair afresh.
    oldtr = oldmin = oldss = oldff = -1;
}

// A pause is told from a stop by where the pause button would resume: within
// a poll of the head (the poll period stays below a second).
constexpr int kResumeSpan = 75;

// Which of the coming polls (1: the next) is the first to draw, if the drive
// answers as it did: with no disc, the one that blinks the insert message;
// with a disc at rest, none but the clock's (kSettledPolls stands for none).
// The first poll of a status draws what it changes; a button that a remote
// command shows pressed is released by a poll; a remote seek moves the head,
// also of a paused disc; a playing disc moves.
int polls_until_shown() {
    if (same_status_polls < 1 || remote_press_shown() || remote_seek_unshown()) return 1;
    if (polled_status == kDriveAnswered) return kSettledPolls;
    if (polled_status == -1) return std::max(1, kBlinkPolls - count);
    return 1;
}

}  // namespace

bool panel_disc_present() {
    int lowest, highest, leadout;
    return cdready == 0 && CD_GetDiskInfo(&lowest, &highest, &leadout) == 0;
}

bool panel_playing() { return playing(); }

bool panel_paused() {
    const int head = CD_Locate();
    return !playing() && panel_disc_present() && head >= playpoint && head - playpoint < kResumeSpan;
}

void panel_pause_at(int32_t hsg) {
    CD_Play(hsg, CDL_GetEndPoint());
    CD_Stop();
    playpoint = hsg;
}

void CD_CtrlSet() {
    // Parents come before children: the plate holds the buttons, and each button holds its icon.
    // ID_base must already exist.
    ID_ctrl = gui_create_at(kClassPlate, ID_base, 252, 141, 607, 207);
    ID_ctrl_play_button = make_button(317, 142, 413, 206, Pushplay, kKeyEnter);
    ID_ctrl_bskip_button = make_button(253, 142, 317, 174, Pushbs, kKeyLeft);
    ID_ctrl_bsearch_button = make_button(253, 174, 317, 206, Pushbsea, 0);
    ID_ctrl_fskip_button = make_button(413, 142, 477, 174, Pushfs, kKeyRight);
    ID_ctrl_fsearch_button = make_button(413, 174, 477, 206, Pushfsea, 0);
    ID_ctrl_stop_button = make_button(477, 142, 541, 174, Pushstop, kKeySpace);
    ID_ctrl_pluse_button = make_button(477, 174, 541, 206, Pushpluse, 0);
    ID_ctrl_eject_button = make_button(541, 142, 605, 174, PushEject, kKeyDown);
    ID_ctrl_loop_button = make_button(541, 174, 605, 206, PushLoopFunc, kKeyHome);

    ID_ctrl_play_icon = make_icon(ID_ctrl_play_button, 349, 158, 413, 206, icon);
    ID_play_text = make_icon(ID_ctrl_play_button, 365, 180, 413, 206, playtext, 1);
    ID_ctrl_bskip_icon = make_icon(ID_ctrl_bskip_button, 277, 150, 0, 0, bskipicon);
    ID_ctrl_bsearch_icon = make_icon(ID_ctrl_bsearch_button, 277, 182, 0, 0, bsearchicon);
    ID_ctrl_fskip_icon = make_icon(ID_ctrl_fskip_button, 437, 150, 0, 0, fskipicon);
    ID_ctrl_fsearch_icon = make_icon(ID_ctrl_fsearch_button, 437, 182, 0, 0, fsearchicon);
    ID_ctrl_stop_icon = make_icon(ID_ctrl_stop_button, 501, 150, 0, 0, stopicon);
    ID_ctrl_pluse_icon = make_icon(ID_ctrl_pluse_button, 501, 182, 0, 0, pluseicon);
    ID_ctrl_eject_icon = make_icon(ID_ctrl_eject_button, 565, 150, 0, 0, eject_icon);
    ID_ctrl_loop_icon = make_icon(ID_ctrl_loop_button, 561, 178, 0, 0, loop_icon0);

    // Each call returns the draw area and stores the frame's handle through its first argument.
    ID_disk_info_draw = make_display(&ID_disk_info_flame, 252, 92, 410, 140, DiskInfoShow);
    ID_Locate_draw = make_display(&ID_Locate_flame, 252, 9, 500, 91, LocateFunc);
}

int Pushplay(int, int) {
    // A press during play is ignored, so it does not restart the track.
    if (!playing()) CDL_Play(TrackSelect);
    return 0;
}

int Pushpluse(int, int) {
    if (playing()) {
        // The position is read before the stop, while the head is still where the listener heard
        // it.
        playpoint = CD_Locate();
        CD_Stop();
    } else {
        // Before any pause playpoint is 0, so the button then plays from the start of the disc.
        CD_Play(playpoint, CDL_GetEndPoint());
    }
    return 0;
}

int Pushfsea(int, int) {
    // The test is for an answering drive, not a playing one, so searching also starts play on a
    // stopped disc.
    if (!answered()) return 0;
    const int point = CD_Locate() + kSearchStep;
    const int end = CDL_GetEndPoint();
    // A jump past the end is ignored and play goes on: from 10000 with the end at 10500, the
    // target 10750 is refused.
    if (point > end) return 0;
    CD_Stop();
    CD_Play(point, end);
    return 0;
}

int Pushbsea(int, int) {
    if (!answered()) return 0;
    int point = CD_Locate() - kSearchStep;
    // Unlike the forward search, this one clamps: from frame 500 the target -250 becomes 0.
    if (point <= 0) point = 0;
    CD_Stop();
    CD_Play(point, CDL_GetEndPoint());
    return 0;
}

int Pushfs(int, int) {
    // No wrap to the first track; the last one is the limit.
    if (TrackSelect == highest_track()) return 0;
    ++TrackSelect;
    // When stopped, the press only changes the selection, which Pushplay uses later.
    if (playing()) {
        CD_Stop();
        CDL_Play(TrackSelect);
    }
    return 0;
}

int Pushbs(int, int) {
    // Read once at the start, as the branches below and the restart at the end depend on it.
    const bool was_playing = playing();
    if (TrackSelect != lowest_track()) {
        if (!was_playing) {
            --TrackSelect;
            return 0;
        }
        // Early in a track the press goes to the one before; later it restarts this one.
        int track = 0, minutes = 0, seconds = 0, frames = 0;
        CDL_LocateHead(&track, &minutes, &seconds, &frames);
        // At 0:01 the press selects the track before; from 0:02 on it leaves TrackSelect alone,
        // and the current track restarts.
        if (minutes * 60 + seconds < kSkipBackGrace) --TrackSelect;
    } else if (!was_playing) {
        // On the first track a stopped disc has nowhere to go back to; a playing one falls through
        // and restarts that track.
        return 0;
    }
    CD_Stop();
    CDL_Play(TrackSelect);
    return 0;
}

int Pushstop(int, int) {
    // playpoint is left alone, so the pause button pressed after a stop resumes from the last
    // pause and not from here.
    if (playing()) CD_Stop();
    return 0;
}

int PushEject(int, int) {
    constexpr int kDoorOpen = 1;
    // One button does both: with the door open it closes the tray, otherwise it stops any play and
    // ejects.
    if ((CD_Ck() & kDoorOpen) != 0) {
        CD_CloseTray();
        return 0;
    }
    if (playing()) CD_Stop();
    CD_Eject();
    return 0;
}

int PushLoopFunc(int, int) {
    IconTable* next_icon = nullptr;
    // The icon chosen is that of the mode about to be set, not of the current one. loop_icon0
    // closes the circle and is also the icon CD_CtrlSet starts with.
    const int mode = CDL_GetLoopMode();
    if (mode == kLoopNone) next_icon = &loop_icon1;
    else if (mode == kLoopTrack) next_icon = &loop_icon2;
    else if (mode == kLoopDisc) next_icon = &loop_icon0;
    // An unknown mode changes neither the setting nor the icon.
    if (next_icon == nullptr) return 0;
    CDL_SetLoopMode((mode + 1) % kLoopModes);
    GUI_SetUni(ID_ctrl_loop_icon, next_icon->data());
    // Shows the whole button again so that the new icon appears on it.
    GUI_Show(ID_ctrl_loop_button);
    return 0;
}

void Cdshowloop() {
    char value[kTokFieldBytes] = "";
    TokGet("CDINFO", value);
    // Text that is not a number reads as 0, and then every call of IntCD does the full poll.
    CD_INFO_SHOW_LOOP = std::atoi(value);
}

IntervalOutlook IntCDOutlook() {
    if (sb_switched_on() && !ksb_at_rest()) return {0, true};
    IntervalOutlook next{std::max(0, CD_INFO_SHOW_LOOP - 1 - inc), false};
    next.calls_per_poll = std::max(1, CD_INFO_SHOW_LOOP);
    const int polls = polls_until_shown();
    if (polls > 1) next.settled_quiet_calls = next.quiet_calls + (polls - 1) * next.calls_per_poll;
    next.settled_change_us = clock_turns_us;
    return next;
}

void IntCD() {
    ++inc;
    if (sb_switched_on()) ksb_show();
    remote_serve();
    if (inc < CD_INFO_SHOW_LOOP) return;
    inc = 0;
    remote_release_press();

    CD_GetDiskInfoSetBuf();
    CD_LocateSetBuf();
    CD_ChkDriveSetBuf();
    GUI_Show(ID_Time_Draw);
    int lowest, highest, leadout;
    const int result = CD_GetDiskInfo(&lowest, &highest, &leadout);
    GUI_Show(ID_Locate_draw);
    ListInterval();

    if (cdready == 1 && result == 0) {
        cdready = 0;
        pleseCDinst(0);
        ColorUnDark();
        CDL_Set();
        GUI_Show(ID_disk_info_draw);
        CDLFILE_Read(0);
        ListShow();
        ProgShow();
        CD_TitleShow();
        TrackSelect = 1;
        LoH_Showfunc(0, kLoHFull);
        CDL_PlayAll();
    } else if (result == -1) {
        pleseCDinst(1);
        if (cdready == 0) {
            GUI_Show(ID_disk_info_draw);
            ListUnShow();
            GUI_Show(ID_Locate_draw);
            EdModeToPlay();
            LoH_Showfunc(0, kLoHBlank);
            CD_TitleUnShow();
            wrdunshow();
            ProgUnShow2();
            arrival_lookup_forget();
            wl(1);
            ColorDark();
        }
        cdready = 1;
        TrackSelect = kNoDisc;
    }

    if (cdready == 0) arrival_lookup_poll();
    if (playing()) {
        CDL_Event();
        wrdshow(0);
    }
    ProgInter(0);
    // The desktop hears of a seek from the next poll, which reads its result.
    if (!remote_serve_seek()) remote_publish();
    same_status_polls = CD_ChkDrive() == polled_status ? same_status_polls + 1 : 0;
    polled_status = CD_ChkDrive();
    clock_turns_us = calendar_next_second_us();
}

int LocateFunc(int handle, int) {
    int x1, y1, x2, y2;
    GUI_GetSize(handle, &x1, &y1, &x2, &y2);
    if (playing()) upper_row_playing(x1, y1 + 10);
    else upper_row_stopped(x1, y1 + 10);
    // Both rows share this one draw area: the upper starts 10 pixels below its top, the lower 40.
    LocateRemainFunc(x1, y1);
    return 0;
}

void LocateRemainFunc(int x, int y) {
    y += 40;
    if (playing()) {
        // Set before the position is asked for, so the dashes come back after play even if that
        // call fails.
        org = 1;
        draw_colon(x + kFirstColonX, y, kLowerSize);
        int tracks, minutes, seconds, frames;
        if (CDL_LocateRemain(&tracks, &minutes, &seconds, &frames) != 0) return;
        redraw_changed(x + kTrackX, y, tracks, &ort, kLowerSize);
        redraw_changed(x + kMinutesX, y, minutes, &orm, kLowerSize);
        redraw_changed(x + kSecondsX, y, seconds, &ors, kLowerSize);
    } else if (org == 1) {
        draw_dashes(x + kTrackX, y, kLowerSize);
        draw_dashes(x + kMinutesX, y, kLowerSize);
        draw_colon(x + kFirstColonX, y, kLowerSize);
        draw_dashes(x + kSecondsX, y, kLowerSize);
        // Forces all pairs to be drawn over the dashes when play starts again.
        ort = orm = ors = -1;
        org = 0;
    }
}

int DiskInfoShow(int handle, int) {
    int x1, y1, x2, y2;
    GUI_GetSize(handle, &x1, &y1, &x2, &y2);
    const int y = y1 + 10;
    int lowest, highest, leadout;
    if (CD_GetDiskInfo(&lowest, &highest, &leadout) == 0) {
        int minutes, seconds, frames;
        // The lead-out marks the end of the last track, so its position serves as the disc's
        // length; the frames are worked out but not drawn.
        FrameToRed(leadout, &minutes, &seconds, &frames);
        draw_pair(x1 + kTrackX, y, highest, kLowerSize);
        draw_pair(x1 + kMinutesX, y, minutes, kLowerSize);
        draw_pair(x1 + kSecondsX, y, seconds, kLowerSize);
    } else {
        draw_dashes(x1 + kTrackX, y, kLowerSize);
        draw_dashes(x1 + kMinutesX, y, kLowerSize);
        draw_dashes(x1 + kSecondsX, y, kLowerSize);
    }
    draw_colon(x1 + kFirstColonX, y, kLowerSize);
    return 0;
}

void pleseCDinst(int blink) {
    if (blink == 0) {
        GUI_SetText(ID_Word_Text, "");
        GUI_Show(ID_Word_Flame);
        return;
    }
    if (++count < kBlinkPolls) return;
    count = 0;
    GUI_SetText(ID_Word_Text, flag == 0 ? kInsertMessage : "");
    GUI_Show(ID_Word_Flame);
    flag = flag == 0 ? 1 : 0;
}
