#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "pc/cd_audio.h"
#include "pc/cdrom.h"
#include "pc/clock.h"
#include "host/host.h"
#include "pc/mscdex.h"
#include "pc/sb16.h"
#include "host/script.h"

namespace {

bool powered_on = false;
bool booted = false;

// A path is named from the folder the program was started in; the changer
// lists its folder again at every tray close, by which time the player works
// in its library folder (desktop/home.h).
std::string drive_setting() {
    const char* setting = std::getenv("VELCORA_CD");
    if (setting != nullptr && *setting != '\0') {
        const std::string value = setting;
        if (value == "off" || value == "none") return value;
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(value, error);
        return error ? value : absolute.string();
    }
    struct stat info;
    return stat("/dev/cdrom", &info) == 0 ? "/dev/cdrom" : "none";
}

}  // namespace

// With VELCORA_CD=off the machine has no CD-ROM extension at all: INT 2Fh
// AX=1500h finds no drive letter. A second call finds the drive running.
void cdrom_boot() {
    if (powered_on) return;
    powered_on = true;
    std::string setting = drive_setting();
    if (setting == "off") return;
    mscdex_install(mscdex_drive_from_letter(std::getenv("VELCORA_CDLETTER")));
    // The drive's audio cable runs into the card, whose mixer sets the level
    // the speakers hear it at, from the first sound on.
    sb16_set_cd_line_level(cd_audio_set_line_level);
    cd_audio_init();
    cdrom_load(setting.c_str());
    script_set_tray_actions({cdrom_eject, cdrom_close_tray, cdrom_insert});
    host_set_drop_handler(cdrom_drop);
    sb16_set_cd_input(cd_audio_heard, cd_audio_silent_from);
    booted = true;
    std::atexit(cdrom_shutdown);
}

void cdrom_shutdown() {
    powered_on = false;
    if (!booted) return;
    booted = false;
    cd_audio_shutdown(clock_now_us());
}
