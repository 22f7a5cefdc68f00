#pragma once
// Tests of programs on an extension of another version.
#include <cstdint>

#include "pc/mscdex.h"

// The version 150Ch reports.
void mscdex_set_version(uint16_t version);
