#include "tools/lyrstamp/lyrstamp.h"

#include <cstdlib>
#include <cstring>

#include "cd/cdplay.h"
#include "pc/bios.h"
#include "pc/dpmi.h"
#include "pc/console.h"
#include "tools/wrdfile/track_run.h"

namespace {

constexpr int kEntries = kWrdMostEntries;
constexpr int kLineBytes = 100;

FILE* infp = nullptr;
FILE* outfp = nullptr;
char p[kEntries][kLineBytes];
int lenv = 0;

int end_stamp = 0;

// Ended by a signal (or the window's close): the lines stamped so far and
// the end stamp, whole lines only, as a file the player reads.
void end_early() {
    if (outfp != nullptr) {
        putend(end_stamp);
        std::fclose(outfp);
        outfp = nullptr;
    }
    std::exit(-1);
}

void wait_key() {
    RealModeRegs regs{};
    regs.h.ah = 0x10;
    dpmi_simulate_interrupt(0x16, &regs);
}

}  // namespace

int kfgets(char* buffer, FILE* file) {
    int c = std::fgetc(file);
    if (c == EOF) return -1;
    int length = 0;
    bool cut = false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        // A NUL would end the text where the tool writes it, line feed and
        // all, and run the next stamp into it: it is left out.
        if (cut || c == '\0') continue;
        int width = sjis_lead_byte(static_cast<unsigned char>(c)) ? 2 : 1;
        if (length + width > int(kWrdTextBytes)) {
            cut = true;
            continue;
        }
        buffer[length++] = char(c);
        if (width == 2) {
            c = std::fgetc(file);
            if (c == EOF || c == '\n') break;
            if (c != '\0') buffer[length++] = char(c);
        }
    }
    buffer[length++] = '\n';
    buffer[length] = '\0';
    return 0;
}

// The table holds 999 lines and the blank entry; a longer text is cut there.
void readtxt() {
    lenv = 0;
    while (lenv < kEntries - 1 && kfgets(p[lenv], infp) == 0) ++lenv;
    char rest[kLineBytes];
    if (lenv == kEntries - 1 && kfgets(rest, infp) == 0) {
        std::fprintf(stderr, "lyrstamp: the text has more than %d lines; the first %d are used\n", kEntries - 1,
                     kEntries - 1);
    }
    std::strcpy(p[lenv++], "\n");
    std::fprintf(outfp, "%d\n", lenv);
}

void loop() {
    for (int i = 0; i < lenv; ++i) {
        wait_key();
        putwrd(p[i]);
    }
}

void putwrd(const char* text) {
    wrd_put_stamp(outfp, CD_Locate());
    std::fputs(text, outfp);
    dos_printf("%s", text);
}

void putend(int end) { wrd_put_stamp(outfp, end); }

int lyrstamp(int argc, char** argv) {
    console_set_close_handler(end_early);
    TrackRun run;
    if (track_run_begin("lyrstamp", argc, argv, "r", "w", DiscWait::until_readable, &run) != 0) return -1;
    infp = run.in;
    outfp = run.out;
    end_stamp = run.end;
    CD_Play(run.start, run.end);
    readtxt();
    std::fclose(infp);
    run.in = infp = nullptr;
    wrd_put_track(outfp, run.track);
    loop();
    putend(run.end);
    track_run_close(&run);
    outfp = nullptr;
    return 0;
}
