#pragma once
// The machines the system's readers run on, booted once per fuzzing run in
// the private folder: a graphics screen for the picture readers, and a drive
// holding a disc whose model is built for the library and lyrics readers.
#include <vector>

#include "cd/cdplay.h"
#include "fuzz_support.h"
#include "base/kwait.h"
#include "base/kwait_testing.h"
#include "pc/cdrom.h"
#include "desktop/file_commit.h"
#include "desktop/file_commit_testing.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "player/cdlist.h"
#include "disc_in_model.h"
#include "test_discs.h"

// What no reader's result depends on, and what would cost each input most
// of its time: the short delay's calibration (tens of thousands of tick
// reads), the commits of the library's files to the disk and the pages of
// a large write buffer at every save.
inline void skip_the_slow_steps() {
    k_wait_skip_calibration();
    file_commit_set_sync(false);
    file_commit_set_buffer_bytes(4096);
}

inline void boot_graphics_machine() {
    enter_private_folder();
    set_quiet_machine_environment();
    setenv("VELCORA_CD", "off", 1);
    machine_boot_for_tests();
    skip_the_slow_steps();
    GrSetMode(GR_width_height_graphics, 640, 480);
}

// The disc of the seed records: three audio tracks of 4'05, 3'00 and 2'30.
inline const std::vector<TestTrack>& fuzz_disc_tracks() {
    static const std::vector<TestTrack> tracks = {{(4 * 60 + 5) * 75}, {3 * 60 * 75}, {(2 * 60 + 30) * 75}};
    return tracks;
}

// Boots with the disc in the drive, polls it as the player does and builds
// the disc model from it.
inline void boot_machine_with_disc() {
    enter_private_folder();
    set_quiet_machine_environment();
    setenv("VELCORA_CD", make_test_disc(".", "disc", fuzz_disc_tracks()).c_str(), 1);
    machine_boot_for_tests();
    skip_the_slow_steps();
    read_disc_into_model();
}
