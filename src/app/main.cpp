// The player's entry: velcora [--help] [--version] [DISC].
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/command_line.h"
#include "app/start_disc.h"
#include "app/startup_checks.h"
#include "app/velcora.h"
#include "desktop/home.h"
#include "desktop/media_remote.h"
#include "desktop/player_handover.h"
#include "host/exit_signals.h"
#include "host/folder_lock.h"
#include "library/cdlfile.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "player/remote.h"

namespace {

constexpr char kLockName[] = "velcora.lck";
// A player that has just started takes its name on the bus at its first
// drive poll, a few hundred milliseconds after its lock.
constexpr int kHandOverWaitMs = 5000;

// Another player holds the library: the disc goes to it, or its window is
// raised. Status 0 when it took the request; 1, as a refused start, when it
// cannot be reached or refuses the disc.
int hand_over(const std::string& library, const std::string& lock, const std::string& disc) {
    std::string problem;
    if (hand_over_to_running_player(library, disc, kHandOverWaitMs, &problem)) return 0;
    folder_lock_say_taken(lock.c_str());
    std::fprintf(stderr, "%s: it cannot be handed %s: %s\n", program_invocation_short_name,
                 disc.empty() ? "a request to show its window" : "the disc", problem.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = read_command_line(argc, argv);
    switch (line.action) {
        case CommandLine::Action::help: print_usage(); return 0;
        case CommandLine::Action::version: print_version(); return 0;
        case CommandLine::Action::bad: return kBadUsageStatus;
        case CommandLine::Action::run: break;
    }
    // The library folder is chosen (and made) before anything shows, and
    // entered only after the devices have opened what the environment names.
    std::string chosen;
    if (!home_choose(&chosen)) return 1;
    std::error_code error;
    const std::string library = chosen.empty() ? std::filesystem::current_path(error).string() : chosen;
    // Two players in one folder would overwrite each other's library; the
    // lock comes before anything is written, and before a second player's
    // machine opens devices it will not use.
    const std::string lock = library + "/" + kLockName;
    if (!folder_lock_take_quietly(lock.c_str())) return hand_over(library, lock, line.disc);
    // The disc named on the command line takes the place of the setting;
    // with none named the drive may take the disc it held last.
    choose_start_disc(line.disc, library);
    // The machine comes up first, with its drivers, as a DOS extender's start
    // code and the drivers loaded at boot ran before the program.
    machine_boot("Velcora");
    if (!home_enter(chosen)) return 1;
    remote_attach_to_machine();
    media_remote_hear_keys();
    // The library's own file is locked too: two folders may name one library
    // (links), and the second player on it is refused.
    if (!library_lock_take()) return 1;
    library_tidy_after_killed_save();
    exit_signals_install(velcora_close_at_once);
    // A fade takes no input: a signal is served at its sleeps.
    clock_on_tick_read_sleep(exit_signals_serve);
    if (!velcora_driver_checks()) return 0;
    return velcora();
}
