// lrc2wrd track input.lrc output.wrd
#include "platform/machine.h"
#include "tools/lrc2wrd/lrc2wrd.h"

int main(int argc, char** argv) {
    machine_boot("lrc2wrd");
    return lrc2wrd(argc, argv);
}
