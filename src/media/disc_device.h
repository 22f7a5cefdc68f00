#pragma once
// A real CD drive through libcdio: its table of contents, its CD-Text, and
// its audio by digital extraction with paranoia's error correction.
#include <memory>
#include <string>

#include "media/disc_source.h"

// Opens the drive at `device` and reads the disc in it. Returns null with
// `problem` set when the drive cannot be opened or holds no readable disc.
std::unique_ptr<DiscSource> open_disc_device(const std::string& device, std::string* problem);

// The drive's mechanics, for a disc put in or taken out by hand and for the
// program's own eject. Each call opens the drive for itself, so they work
// with or without a disc in it.
//
// What the drive says of itself now: whether its tray stands open, and
// whether its disc changed since the last look (the media-change state: put
// in, taken out, swapped). False when the drive cannot be opened.
struct DriveLook {
    bool tray_open = false;
    bool disc_changed = false;
};
bool disc_device_look(const std::string& device, DriveLook* look);
// Opens or closes the drive's tray. Returns false with `problem` set when
// the drive refuses (a tray locked, a drive without a motor).
bool disc_device_open_tray(const std::string& device, std::string* problem);
bool disc_device_close_tray(const std::string& device, std::string* problem);
