#pragma once
// The player's command line, in the GNU way: velcora [--help] [--version] [DISC].
#include <string>

struct CommandLine {
    enum class Action { run, help, version, bad } action = Action::run;
    // run: the disc named, as the drive takes it (a path made absolute from
    // the start folder, or a device); empty when none is named.
    std::string disc;
};

// Reads argv. --help and --version (and any start of them, as GNU takes
// long options) win over a disc, --help over --version; "--" ends the
// options, and a lone "-" is a name. An unknown option, a second DISC or a
// DISC that names no disc (another URI scheme, a broken file:// URI) gives
// bad, with the GNU lines said on stderr.
CommandLine read_command_line(int argc, char** argv);

// The texts of --help and --version, for stdout.
void print_usage();
void print_version();

// The exit status of a bad command line, as GNU programs give it.
constexpr int kBadUsageStatus = 2;
