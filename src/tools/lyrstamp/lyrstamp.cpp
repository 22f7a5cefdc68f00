#include "tools/lyrstamp/lyrstamp.h"

#include <cstdlib>
#include <cstring>

#include "cd/cdplay.h"
#include "platform/bios.h"
#include "platform/dosfs.h"
#include "platform/dpmi.h"
#include "platform/host.h"

namespace {

constexpr int kEntries = 1000;
constexpr int kLineBytes = 100;
constexpr int kKeptBytes = 98;

FILE* infp = nullptr;
FILE* outfp = nullptr;
char p[kEntries][kLineBytes];
int lenv = 0;

bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void put_stamp(int position) {
    int minutes, seconds, frames;
    FrameToRed(position, &minutes, &seconds, &frames);
    char m[3], s[3];
    i2a(minutes, m);
    i2a(seconds, s);
    std::fprintf(outfp, "%s:%s:00= 1\n", m, s);
}

void wait_key() {
    RealModeRegs regs{};
    regs.h.ah = 0x10;
    dpmi_simulate_interrupt(0x16, &regs);
}

// The tool waits for a readable disc without end; each try lets the
// machine's clock and a session script's tray actions move on.
void wait_for_disc(int* lowest, int* highest, int* leadout) {
    while (CD_GetDiskInfo(lowest, highest, leadout) == -1) {
        host_wait_event();
        host_pump();
    }
}

void close_files() {
    if (infp != nullptr) std::fclose(infp);
    if (outfp != nullptr) std::fclose(outfp);
    infp = outfp = nullptr;
}

}  // namespace

int kfgets(char* buffer, FILE* file) {
    int c = std::fgetc(file);
    if (c == EOF) return -1;
    int length = 0;
    bool cut = false;
    for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
        if (cut) continue;
        int width = lead_byte(static_cast<unsigned char>(c)) ? 2 : 1;
        if (length + width > kKeptBytes) {
            cut = true;
            continue;
        }
        buffer[length++] = char(c);
        if (width == 2) {
            c = std::fgetc(file);
            if (c == EOF || c == '\n') break;
            buffer[length++] = char(c);
        }
    }
    buffer[length++] = '\n';
    buffer[length] = '\0';
    return 0;
}

void i2a(int n, char* buffer) {
    if (n < 0) n = 0;
    int tens = n / 10 % 10;
    buffer[0] = tens == 0 ? ' ' : char('0' + tens);
    buffer[1] = char('0' + n % 10);
    buffer[2] = '\0';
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
    put_stamp(CD_Locate());
    std::fputs(text, outfp);
    dos_printf("%s", text);
}

void putend(int end) { put_stamp(end); }

int lyrstamp(int argc, char** argv) {
    CD_GetVer();
    CD_DrvSet();
    if (argc != 4) {
        dos_printf("\nlyrstamp [track] [inputfile] [outputfile]\n");
        return -1;
    }
    int lowest = 0, highest = 0, leadout = 0;
    wait_for_disc(&lowest, &highest, &leadout);
    infp = dos_fopen(argv[2], "r");
    if (infp == nullptr) {
        dos_printf("\nfile not found\n");
        return -1;
    }
    outfp = dos_fopen(argv[3], "w");
    if (outfp == nullptr) {
        dos_printf("\nfile not created: %s\n", argv[3]);
        close_files();
        return -1;
    }
    int track = std::atoi(argv[1]);
    dos_printf("\n%d\n", track);
    // A track below the lowest is refused as one above the highest: there is
    // nothing to play for it.
    if (track > highest || track < lowest) {
        dos_printf("\ncd track [%d]-[%d]", lowest, highest);
        close_files();
        return -1;
    }
    int start = 0, end = leadout, control = 0;
    CD_GetTrack(track, &start, &control);
    if (track < highest) CD_GetTrack(track + 1, &end, &control);
    CD_Play(start, end);
    readtxt();
    std::fclose(infp);
    infp = nullptr;
    char number[3];
    i2a(track, number);
    std::fprintf(outfp, "#%s#\n", number);
    loop();
    putend(end);
    close_files();
    return 0;
}
