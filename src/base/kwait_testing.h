#pragma once
// Seam for fuzzing, where each input would otherwise pay for the tens of
// thousands of tick reads of a calibration. The program never calls it.
#include "base/kwait.h"

// From now on k_wait(0) measures nothing and k_wait(1) returns at once.
void k_wait_skip_calibration();
