#include "sound/vo.h"

#include <algorithm>

#include "base/main_window.h"
#include "gui/gui.h"
#include "pc/cpu.h"
#include "pc/grx.h"
#include "sound/sb.h"

int32_t ID_SBvol_plate = 0;
int32_t ID_SBvol_scr = 0;
int32_t ID_SBvol_p = 0;

namespace {

constexpr uint16_t kMixerIndexPort = 4;
constexpr uint16_t kMixerDataPort = 5;
constexpr int kCdVolumeLeft = 0x36;
constexpr int kCdVolumeRight = 0x37;

// Position 0 at the top is the loudest; each of the 32 steps is one of the
// card's 5-bit levels.
constexpr int kPositions = kVolumeLevels;
constexpr int kLoudest = 255;
constexpr int kStep = 8;

constexpr int kIndicatorColor = 2;

void show_volume(int volume) { GrSetColor(kIndicatorColor, 0, volume, 0); }

}  // namespace

// The mixer keeps the top 5 bits of a level and reads back with the low 3
// clear, so the volume read for position p is 248 - 8p, and (255 - v) / 8
// gives p back.
void SBcInit() {
    ID_SBvol_plate = gui_create_at(kClassPlate, ID_base, 610, 70, 632, 207);
    ID_SBvol_scr = gui_create_at(kClassScroll, ID_SBvol_plate, 612, 80, 630, 205);
    const int v = get_sb_cd_vol();
    GUI_SetPara(ID_SBvol_scr, (kLoudest - v) / kStep, kPositions, 1, -1);
    GUI_SetFunc(ID_SBvol_scr, vfunc);
    ID_SBvol_p = gui_create_at(kClassPlate, ID_SBvol_plate, 612, 72, 630, 79);
    GUI_SetColor(ID_SBvol_p, kIndicatorColor, 15, 13);
    show_volume(get_sb_cd_vol());
}

int vfunc(int handle, int) {
    int32_t p = 0, total = 0, page = 0, unused = 0;
    GUI_GetPara(handle, &p, &total, &page, &unused);
    sb_cd_vol(kLoudest - kStep * p);
    show_volume(get_sb_cd_vol());
    return 0;
}

// The slider stands where the mixer's CD volume is (it is placed from the
// mixer and writes it), so it is read in place of the mixer's ports.
int SBcLevel() {
    if (ID_SBvol_scr == 0) return -1;
    int32_t p = 0, total = 0, page = 0, unused = 0;
    GUI_GetPara(ID_SBvol_scr, &p, &total, &page, &unused);
    return kPositions - 1 - p;
}

void SBcSetLevel(int level) {
    if (ID_SBvol_scr == 0) return;
    const int position = kPositions - 1 - std::clamp(level, 0, kPositions - 1);
    GUI_SetPara(ID_SBvol_scr, position, kPositions, 1, -1);
    GUI_Show(ID_SBvol_scr);
    vfunc(ID_SBvol_scr, 0);
}

void sb_writemixer(int reg, int value) {
    outportb(uint16_t(sb_ioaddr + kMixerIndexPort), uint8_t(reg));
    outportb(uint16_t(sb_ioaddr + kMixerDataPort), uint8_t(value));
}

int sb_readmixer(int reg) {
    outportb(uint16_t(sb_ioaddr + kMixerIndexPort), uint8_t(reg));
    return inportb(uint16_t(sb_ioaddr + kMixerDataPort));
}

void sb_cd_vol(int value) {
    sb_writemixer(kCdVolumeLeft, value);
    sb_writemixer(kCdVolumeRight, value);
}

int get_sb_cd_vol() { return sb_readmixer(kCdVolumeLeft); }
