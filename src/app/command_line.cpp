/*
 * Turns argv into a CommandLine and prints the fixed texts. The loop in read_command_line only
 * sorts arguments into an action and a list of operands; a disc name is resolved after the loop,
 * once no option has been refused and neither text was asked for. A refused line prints its reason
 * and the help hint on stderr, then returns bad(), whose disc is empty.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/disc_uri.h"

namespace {

constexpr char kVersion[] = "1.1f";

// print_usage passes this to printf as the format: the single %s takes the program name, and a
// literal percent sign added here must be doubled.
constexpr char kUsage[] =
    "Usage: %s [DISC]\n"
    "Plays audio CDs, disc images and folders of sound files, with a disc\n"
    "library and time-stamped lyrics.\n"
    "\n"
    "DISC is a CUE sheet, a folder (an album of sound files, or a changer of\n"
    "sheets and albums), a single audio file, a CD drive's device such as\n"
    "/dev/sr0, or a file:// or cdda:// URI. A relative path is taken from the\n"
    "folder the player is started in. DISC takes the place of VELCORA_CD.\n"
    "With no DISC the player takes the disc in the CD drive, else the image or\n"
    "folder loaded last, else it starts with an empty tray.\n"
    "While a player runs on the same library, a second start hands DISC to\n"
    "it, or raises its window when no DISC is named, and ends.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "The machine it runs on is set by the environment (VELCORA_DISPLAY,\n"
    "VELCORA_CD, VELCORA_AUDIO, VELCORA_HOME ...): see velcora(1).\n";

CommandLine bad() { return {.action = CommandLine::Action::bad, .disc = {}}; }

void suggest_help() {
    std::fprintf(stderr, "Try '%s --help' for more information.\n", program_invocation_short_name);
}

}  // namespace

// A long option as GNU programs take it: whole, or any unambiguous start
// of it ("--he" for --help; the two options share no first letter).
bool is_option(const std::string& argument, const char* name) {
    const std::string whole = std::string("--") + name;
    // The size test keeps a bare "--" from matching both options. compare clamps to the length of
    // whole, so "--he" matches "--help", while "--helpx" is compared with all of "--help" and
    // fails.
    return argument.size() > 2 && whole.compare(0, argument.size(), argument) == 0;
}

CommandLine read_command_line(int argc, char** argv) {
    CommandLine line;
    std::vector<const char*> operands;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An empty argument and a lone "-" are shorter than 2, so they become operands. After "--"
        // so does anything, even "--help".
        if (options_end || argument.size() < 2 || argument[0] != '-') {
            operands.push_back(argv[i]);
        } else if (argument == "--") {
            options_end = true;
        } else if (is_option(argument, "help")) {
            line.action = CommandLine::Action::help;
        } else if (is_option(argument, "version")) {
            // Keeps help whichever order the two options come in. The loop goes on, so a later
            // unknown option still turns the result into bad.
            if (line.action != CommandLine::Action::help) line.action = CommandLine::Action::version;
        } else {
            if (argument[1] == '-') {
                std::fprintf(stderr, "%s: unrecognized option '%s'\n", program_invocation_short_name, argv[i]);
            } else {
                // Names just the first letter after the dash: "-xy" reports 'x'.
                std::fprintf(stderr, "%s: invalid option -- '%c'\n", program_invocation_short_name, argument[1]);
            }
            suggest_help();
            return bad();
        }
    }
    // Leaves before operands are counted or resolved, so "--help a b" is no error.
    if (line.action != CommandLine::Action::run) return line;
    if (operands.size() > 1) {
        std::fprintf(stderr, "%s: extra operand '%s'\n", program_invocation_short_name, operands[1]);
        suggest_help();
        return bad();
    }
    if (operands.size() == 1) {
        // With an error_code, current_path returns an empty path on failure instead of throwing.
        std::error_code error;
        const std::string start = std::filesystem::current_path(error).string();
        std::string problem;
        if (!disc_from_name(operands[0], start, &line.disc, &problem)) {
            std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, operands[0], problem.c_str());
            suggest_help();
            return bad();
        }
    }
    return line;
}

void print_usage() { std::printf(kUsage, program_invocation_short_name); }

void print_version() {
    std::printf("velcora %s\n"
                "License GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>.\n"
                "This is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n",
                kVersion);
}
