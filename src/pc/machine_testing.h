#pragma once
// The machine tests run on: virtual clock, headless display, no script, and
// no audio output unless VELCORA_AUDIO asks for one.
#include "pc/machine.h"

void machine_boot_for_tests();
