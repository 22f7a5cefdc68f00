#pragma once
// The player's library folder: the folder it sees as current, where it reads
// Velcora.ini, color.set, l.oj, wl.oj and keeps tond.cdl, wrd\ and bmp\.
//   1. VELCORA_HOME, when set (not empty): an existing folder, used as it is;
//   2. else the current folder, when it holds Velcora.ini or tond.cdl (names
//      matched without regard to case, as the system opens them);
//   3. else the user's data folder, $XDG_DATA_HOME/velcora (an absolute
//      XDG_DATA_HOME only) or $HOME/.local/share/velcora. When it does not
//      exist it is made and seeded with the installed default settings
//      files, with one line on stderr naming it; nothing is then written
//      into the folder the program was started from.
// The defaults are the first of <program>/../share/velcora (an installed
// program), <program>/share/velcora (the build tree) and the data folder of
// the configured install prefix that holds a Velcora.ini.
#include <string>

// Chooses the library folder, making and seeding the data folder when it is
// new. Sets `folder` to the folder to enter, or to "" when it is the current
// one. Returns false, with a line on stderr, when VELCORA_HOME is not a
// folder or the data folder cannot be found or made; `folder` is then "".
bool home_choose(std::string* folder);

// Makes `folder` the current folder (nothing when it is ""). Returns false,
// with a line on stderr, when it cannot. A folder that users other than
// this one can write to is said so on stderr, once.
bool home_enter(const std::string& folder);
