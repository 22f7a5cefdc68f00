#pragma once
// The controller's registers as tests see them (bit n = line n).
#include <cstdint>

#include "pc/pic.h"

uint8_t pic_mask();
uint8_t pic_pending();
uint8_t pic_in_service();
