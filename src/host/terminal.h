#pragma once
// The terminal as the keyboard of a text-mode program: stdin in raw mode
// (no echo, keys as they are pressed), its bytes and escape sequences turned
// into BIOS key codes. The terminal's own settings come back at exit, on
// Ctrl-C and on the usual termination signals.
#include <cstdint>
#include <string>
#include <vector>

// When stdin is a terminal, switches it to raw mode. Returns false (nothing
// changed) otherwise.
bool terminal_keys_start();
// Reads what stdin holds, waiting for it at most `max_wait_us`, and hands its
// keys to the machine's input (backend.h). True when a key came: the key
// source of a program whose keyboard is the terminal.
bool terminal_read_keys(uint64_t max_wait_us);

// Key codes of a run of terminal input bytes (UTF-8 text, escape sequences
// of cursor and editing keys). A sequence cut off at the end is left in
// `pending` for the next run.
std::vector<int> terminal_key_codes(std::string* pending);
