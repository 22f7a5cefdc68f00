#pragma once
// The lyrics timing tool: plays one track and, at each key press, writes the
// drive's play position and the next line of a text file into a lyrics file.
#include <cstdio>

#include "tools/wrdfile/wrdfile.h"

// The tool's run on its command line (argv[1..3]: track, input, output);
// returns its exit status, -1 for the usage and file errors, else 0.
int lyrstamp(int argc, char** argv);

void readtxt();
void loop();
void putwrd(const char* text);
void putend(int end);
// One line of at most 98 bytes (cut at a character boundary), its line feed
// removed and exactly one appended; -1 at the end of the file, else 0.
int kfgets(char* buffer, FILE* file);
