#pragma once
// The input level meter: at every interval of the player a very short
// recording is taken from the card, and its last sample drives a peak bar
// that grows outward from a centre block and falls back one pixel per update.
// The bar is drawn from the card's interrupt, inside the meter's strip
// (252, 208)-(631, 224).

// Whether the configuration switches the sound card on (SB is exactly
// "YES"), as the configuration stands at the call.
bool sb_switched_on();

// Start-up when SB is "YES": initialises the driver, or prints
// "Cannot init card\n" and ends the program with status 1; then allocates the
// recording buffer.
void in_sb();
// One measurement: records 18 samples and waits until the card's interrupt
// has copied them and drawn the meter. The wait is bounded (see sbw.cpp).
void ksb_show();
// Draws the meter from dddd; called by the driver inside the interrupt, once
// per finished recording block. Returns 1.
int ksb_intr();
// The meter shows no bar and the card's input stays silent until the drive
// plays again: the coming measurements draw what the screen shows already.
bool ksb_at_rest();
// Shutdown when SB is "YES": releases the driver.
void ksb_end();
