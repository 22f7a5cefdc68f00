#pragma once
// Tests that need another day than the virtual clock's fixed one.
#include <ctime>

#include "pc/calendar.h"

// The virtual clock's calendar time at the clock's 0.
void calendar_set_origin(std::time_t origin);
