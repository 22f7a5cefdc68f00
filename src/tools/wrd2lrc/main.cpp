// wrd2lrc track input.wrd output.lrc
#include <cstdlib>

#include "pc/machine.h"
#include "tools/wrd2lrc/wrd2lrc.h"

int main(int argc, char** argv) {
    // The tool only reads the disc's layout: it plays nothing, so it needs no
    // audio device unless one is asked for.
    setenv("VELCORA_AUDIO", "off", 0);
    machine_boot("wrd2lrc");
    return wrd2lrc(argc, argv);
}
