#pragma once
// The player's checks of the drivers it cannot live without, in text mode
// before anything else: the mouse driver and the CD-ROM extension. They
// report the extension's version and the drive letter on the text screen.

// True when the program goes on; false when a driver is missing (its line
// printed), and the program then ends with status 0.
bool velcora_driver_checks();
