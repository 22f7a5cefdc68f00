#pragma once
// wrd2lrc track input.wrd output.lrc: the lines of a lyrics file that lie
// on the track become a UTF-8 LRC file of "[mm:ss.xx]" stamps timed from
// the track's start.

// The run on its command line (argv[1..3]); returns the exit status, -1
// for the usage and file errors, for no drive or no readable disc within
// a few seconds, and for an output that could not be written whole (it is
// then removed), else 0.
int wrd2lrc(int argc, char** argv);
