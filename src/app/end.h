#pragma once
// The closing effect of the player.

// Black frames close in from the screen's edge to its centre, 320 steps,
// one short delay each.
void velcoraend();
