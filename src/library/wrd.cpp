#include "library/wrd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/main_window.h"
#include "base/tok.h"
#include "cd/cdplay.h"
#include "gui/gui.h"
#include "gui/kanji.h"
#include "library/line_numbers.h"
#include "library/text_fit.h"
#include "pc/dosfs.h"
#include "pc/grx.h"
#include "player/cdctrl.h"
#include "player/cdlist.h"

namespace {

constexpr int kStartEntries = 5000;  // the size of the start table
constexpr int kSpareEntries = 13;    // room beyond the count the file gives
constexpr int kLineColumns = 77;  // the lyrics line's width in half-width cells
constexpr int kCentreColumn = 38;
constexpr int kLyricsColour = 5;
constexpr int kFullIntensity = 256;
constexpr int kFadeStep = 5;
constexpr int kFramesPerMinute = 4500;
constexpr int kFramesPerSecond = 75;
constexpr int kLeadFrames = 150;  // a line shows up two seconds before its stamp

std::vector<std::string> wrd;  // the entries' texts
int32_t WrdStart[kStartEntries];
int32_t wrdmaxalloc = 0;
int loadflag = 0;
int oldi = -1;
int wm = 1;  // 1 while a fade runs
int bc = 0;  // red and blue of the lyrics colour

// Lyrics are looked for in wrd\ only: a name that carries a folder or a
// drive would open a file elsewhere. A trail byte of a double-byte
// character may be "\" and is no separator.
bool is_base_name(const char* name) {
    if (name[0] == '\0') return false;
    for (const char* c = name; *c != '\0'; ++c) {
        if (iskanji(static_cast<unsigned char>(*c)) && c[1] != '\0') {
            ++c;
            continue;
        }
        if (*c == '\\' || *c == '/' || *c == ':') return false;
    }
    return true;
}

// A stamp past the range of a disc position is never reached.
int32_t entry_start(int minutes, int seconds) {
    const int64_t start = int64_t(minutes) * kFramesPerMinute + int64_t(seconds) * kFramesPerSecond - kLeadFrames;
    return int32_t(std::min<int64_t>(start, INT32_MAX));
}

}  // namespace

// Entries beyond the room the count gives (N + 13) or beyond the start
// table are ignored: the file's last loaded entry then ends the spans.
int Wrdload() {
    char name[kCdlFileBytes + 1];
    CDL_GetWrdfile(name);
    wrdfree();
    oldi = -1;
    if (!is_base_name(name)) return -1;
    const std::string path = std::string("wrd\\") + name + ".wrd";
    FILE* file = dos_fopen(path.c_str(), "r");
    if (file == nullptr) return -1;
    char line[kLineBytes] = "";
    kfgets(line, file);
    const int room = std::min(decimal_value(line) + kSpareEntries, kStartEntries);
    wrd.reserve(size_t(room));
    loadflag = 1;
    while (wrdmaxalloc < room && kfgets(line, file) == 0) {
        if (line[0] == '#') continue;
        int minutes, seconds;
        line_minutes_seconds(line, &minutes, &seconds);
        WrdStart[wrdmaxalloc] = entry_start(minutes, seconds);
        char text[kLineBytes] = "";
        kfgets(text, file);
        wrd.emplace_back(text);
        ++wrdmaxalloc;
    }
    std::fclose(file);
    return 0;
}

void wrdfree() {
    std::vector<std::string>().swap(wrd);
    wrdmaxalloc = 0;
    loadflag = 0;
}

int getwrdline(char* buffer) {
    if (loadflag == 0) {
        buffer[0] = '\0';
        return 1;
    }
    const int position = CD_Locate();
    for (int i = 0; i + 1 < wrdmaxalloc; ++i) {
        if (WrdStart[i] < position && position < WrdStart[i + 1]) {
            if (i == oldi) return 1;
            oldi = i;
            std::strcpy(buffer, wrd[size_t(i)].c_str());
            return 0;
        }
    }
    return 1;
}

// A negative CDINFO polls as 0 does (on every call) and fades as 0 does:
// from -5 down the step would never bring the line up.
void wrdshow(int) {
    if (bc > kFullIntensity) wm = 0;
    if (wm == 1) {
        bc += kFadeStep + std::max(CD_INFO_SHOW_LOOP, 0);
        GrSetColor(kLyricsColour, bc, 0, bc);
        return;
    }
    char text[kLineBytes];
    if (getwrdline(text) != 0) return;
    // Wider texts than the line are cut at its width, on a character boundary.
    const int length = text_fit(text, kLineColumns);
    text[length] = '\0';
    char shown[kLineBytes];
    const int indent = kCentreColumn - length / 2;
    std::memset(shown, ' ', size_t(indent));
    std::memcpy(shown + indent, text, size_t(length) + 1);
    GrSetColor(kLyricsColour, 0, 0, 0);
    bc = 0;
    GUI_SetText(ID_Word_Text, shown);
    GUI_Show(ID_Word_Flame);
    wm = 1;
}

void wrdunshow() {
    GUI_SetText(ID_Word_Text, " ");
    GUI_Show(ID_Word_Flame);
}
