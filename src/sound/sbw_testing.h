#pragma once
// The driver's tests check the meter interrupt's calls without reading the
// screen.
#include "sound/sbw.h"

// Sees every sample ksb_intr draws. nullptr (the start) for none.
using MeterWatch = void (*)(unsigned char sample);
void ksb_watch(MeterWatch watch);
