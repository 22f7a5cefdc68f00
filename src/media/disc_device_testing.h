#pragma once
// The drive's reading of a disc, done on a disc image in place of a drive: a
// BIN with a CUE sheet of the same name, a cdrdao TOC file or an NRG image,
// read through libcdio's image drivers with the calls a drive gets. It lets
// tests run the drive's path (table of contents, CD-Text, paranoia reads)
// without a drive.
#include <memory>
#include <string>

#include "media/disc_device.h"

std::unique_ptr<DiscSource> open_disc_device_image(const std::string& image, std::string* problem);
