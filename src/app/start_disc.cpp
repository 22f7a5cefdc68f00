/*
 * Settles the starting disc by way of VELCORA_CD, trying the choices in order of rank and
 * returning at the first that holds.
 */
#include "app/start_disc.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "desktop/last_disc.h"
#include "media/disc_device.h"
#include "pc/cdrom.h"

namespace {

constexpr char kSystemDrive[] = "/dev/cdrom";

bool drive_holds_disc() {
    std::error_code error;
    std::string problem;
    return std::filesystem::exists(kSystemDrive, error) && open_disc_device(kSystemDrive, &problem) != nullptr;
}

}  // namespace

void choose_start_disc(const std::string& named, const std::string& library) {
    // Done before the first return, so later loads are remembered whichever choice wins.
    last_disc_keep_in(library.c_str());
    cdrom_set_disc_listener(last_disc_remember);
    if (!named.empty()) {
        setenv("VELCORA_CD", named.c_str(), 1);
        return;
    }
    const char* setting = std::getenv("VELCORA_CD");
    // A VELCORA_CD set to nothing counts as unset.
    if (setting != nullptr && *setting != '\0') return;
    if (drive_holds_disc()) return;
    const std::string last = last_disc_recall();
    if (!last.empty()) setenv("VELCORA_CD", last.c_str(), 1);
}
