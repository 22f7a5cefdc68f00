#pragma once
// A real drive's mechanics in place of libcdio's, so the drive's handling of
// a disc changed by hand and of its tray runs in tests without a drive.
#include <memory>
#include <string>

#include "media/disc_device.h"
#include "media/disc_source.h"

struct DriveMechanics {
    std::unique_ptr<DiscSource> (*read)(const std::string& device, std::string* problem);
    bool (*look)(const std::string& device, DriveLook* look);
    bool (*open_tray)(const std::string& device, std::string* problem);
    bool (*close_tray)(const std::string& device, std::string* problem);
};
void cdrom_set_drive_mechanics(const DriveMechanics& mechanics);
