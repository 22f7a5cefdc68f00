#pragma once
// A DOS rename for tests that set up files under DOS names; the program
// replaces its files through desktop/file_commit.h.
#include "pc/dosfs.h"

int dos_rename(const char* from, const char* to);
