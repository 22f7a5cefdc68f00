#pragma once
// A real CD drive through libcdio: its table of contents, its CD-Text, and
// its audio by digital extraction with paranoia's error correction.
#include <memory>
#include <string>

#include "media/disc_source.h"

// Opens the drive at `device` and reads the disc in it. Returns null with
// `problem` set when the drive cannot be opened or holds no readable disc.
std::unique_ptr<DiscSource> open_disc_device(const std::string& device, std::string* problem);
