// wrd2lrc track input.wrd output.lrc
#include "platform/machine.h"
#include "tools/wrd2lrc/wrd2lrc.h"

int main(int argc, char** argv) {
    machine_boot("wrd2lrc");
    return wrd2lrc(argc, argv);
}
