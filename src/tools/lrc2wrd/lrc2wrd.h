#pragma once
// lrc2wrd track input.lrc output.wrd: an LRC file's lines, timed from the
// track's start, become a lyrics file of disc positions, written as the
// timing tool writes one.

// The run on its command line (argv[1..3]); returns the exit status, -1
// for the usage and file errors, for no drive or no readable disc within
// a few seconds, and for an output that could not be written whole (it is
// then removed), else 0.
int lrc2wrd(int argc, char** argv);
