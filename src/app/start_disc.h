#pragma once
// The disc the player starts with, and the disc it keeps for the next start.
#include <string>

// Sets VELCORA_CD for the drive's power-on: the disc named on the command
// line (`named`, absolute), in place of the setting. With none named and no
// setting: the disc in the system's drive (/dev/cdrom) when it holds one,
// else the disc loaded last (velcora.last in `library`) if it still exists,
// else the drive's own default (/dev/cdrom's empty tray, or none).
// From then on every disc the drive loads from a sheet, file or folder is
// kept in `library` as the disc loaded last.
void choose_start_disc(const std::string& named, const std::string& library);
