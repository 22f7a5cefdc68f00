#pragma once
// The discs the look-up found nowhere, remembered for a day in the library
// folder's lookup.day (the current folder) (one "DISCID SECONDS" line each, the time it was
// asked), so a disc nobody knows is not asked for at every insertion.
#include <string>

// True when `disc_id` was found nowhere less than a day ago.
bool lookup_memory_recent(const std::string& disc_id);
// Remembers that `disc_id` was found nowhere now; entries older than a day
// are dropped from the file.
void lookup_memory_remember(const std::string& disc_id);
