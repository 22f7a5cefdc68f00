#pragma once
// The disc loaded last (a sheet, a sound file, an album or changer folder),
// kept in the library folder, so that a start with no disc named takes it
// again. A drive's device is not kept: the drive itself says what it holds.
#include <string>

// Keeps the remembered disc in `folder` (absolute) from now on, in the file
// velcora.last. Until it is called nothing is kept or recalled (the tools).
void last_disc_keep_in(const char* folder);

// Remembers `path` (absolute), written durably (desktop/file_commit.h);
// nothing when it is remembered already. A failure is said on stderr and
// changes nothing else.
void last_disc_remember(const char* path);

// The disc remembered, when there is one and it still exists; "" otherwise.
std::string last_disc_recall();
