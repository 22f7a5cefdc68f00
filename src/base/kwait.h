#pragma once
// The program's short delay: a busy loop counted in reads of the BIOS tick
// counter, so that it lasts the same on any processor speed.

// k_wait(0) measures how many tick reads fit into one timer tick; k_wait(1)
// then spends a thirty-second of that (about 1.7 ms). Other modes do nothing.
void k_wait(int mode);
// True once k_wait(0) has measured the delay.
bool k_wait_calibrated();
