// lrc2wrd track input.lrc output.wrd
#include <cstdlib>

#include "pc/machine.h"
#include "tools/lrc2wrd/lrc2wrd.h"

int main(int argc, char** argv) {
    // The tool only reads the disc's layout: it plays nothing, so it needs no
    // audio device unless one is asked for.
    setenv("VELCORA_AUDIO", "off", 0);
    machine_boot("lrc2wrd");
    return lrc2wrd(argc, argv);
}
