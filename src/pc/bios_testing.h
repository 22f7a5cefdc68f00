#pragma once
// What tests of the keyboard see and do beyond what a program can: the keys
// waiting behind a full BIOS buffer, and a clean slate.
#include "pc/bios.h"

// Keys queued on the host side and not yet in the BIOS buffer.
int bios_key_backlog();
// Drops every queued and buffered key.
void bios_key_clear();
