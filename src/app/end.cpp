/*
 * Draws 320 nested colour-0 boxes, the last from 319,239 to 321,241.
 */
#include "app/end.h"

#include "base/kwait.h"
#include "pc/grx.h"

void velcoraend() {
    k_wait(0);
    for (int i = 0; i < 320; ++i) {
        const int d = i * 240 / 320;
        GrBox(i, d, 640 - i, 480 - d, 0);
        k_wait(1);
    }
}
