#pragma once
// A real CD drive through libcdio: its table of contents, its CD-Text, and
// its audio by digital extraction with paranoia's error correction.
#include <memory>
#include <string>

#include "media/disc_source.h"

// Opens the drive at `device` and reads the disc in it. Returns null with
// `problem` set when the drive cannot be opened or holds no readable disc.
std::unique_ptr<DiscSource> open_disc_device(const std::string& device, std::string* problem);

// The same reading of a disc, done on a disc image in place of a drive: a
// BIN with a CUE sheet of the same name, a cdrdao TOC file or an NRG image,
// read through libcdio's image drivers with the calls a drive gets. It lets
// the drive's path (table of contents, CD-Text, paranoia reads) run without
// a drive.
std::unique_ptr<DiscSource> open_disc_device_image(const std::string& image, std::string* problem);
