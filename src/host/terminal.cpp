/*
 * Turns bytes typed at a terminal into key codes for the host's input. Starting saves the terminal
 * settings, switches to raw mode and arranges their return at exit or on a signal. Each read then
 * appends what arrived to a shared buffer, decodes as much as is complete and leaves a cut-off
 * tail there for the next read.
 */
#include "host/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "base/shift_jis.h"
#include "host/backend_links.h"
#include "host/exit_signals.h"

namespace {

termios saved{};
bool raw = false;
std::string pending;

void restore_terminal() {
    // The flag makes a second call harmless, as when exit follows an earlier restore.
    if (raw) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    raw = false;
}

void on_signal(int signal) {
    restore_terminal();
    // Raising the signal again under its default action lets the process end with that signal's
    // own status.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

struct Sequence {
    const char* bytes;
    int code;
};

// Cursor and editing keys as terminals send them, and their BIOS codes.
constexpr Sequence kSequences[] = {
    {"\x1b[A", 328}, {"\x1b[B", 336}, {"\x1b[C", 333}, {"\x1b[D", 331}, {"\x1b[H", 327},
    {"\x1b[F", 335}, {"\x1bOA", 328}, {"\x1bOB", 336}, {"\x1bOC", 333}, {"\x1bOD", 331},
    {"\x1bOH", 327}, {"\x1bOF", 335}, {"\x1b[1~", 327}, {"\x1b[2~", 338}, {"\x1b[3~", 339},
    {"\x1b[4~", 335}, {"\x1b[5~", 329}, {"\x1b[6~", 337},
};

// The length of a UTF-8 sequence from its first byte.
size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

bool terminal_read_keys(uint64_t max_wait_us) {
    exit_signals_serve();  // the terminal is this program's host pump
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // Rounds down to whole milliseconds: 2500 us polls for 2 ms, and less than 1000 us only looks.
    if (poll(&input, 1, int(max_wait_us / 1000)) <= 0) return false;
    char bytes[64];
    ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0) return false;
    pending.append(bytes, size_t(got));
    std::vector<int> codes = terminal_key_codes(&pending);
    for (int code : codes) host_input().key(code);
    return !codes.empty();
}

std::vector<int> terminal_key_codes(std::string* input) {
    std::vector<int> codes;
    size_t at = 0;
    const std::string& bytes = *input;
    while (at < bytes.size()) {
        unsigned char first = static_cast<unsigned char>(bytes[at]);
        // An ESC that is the last byte held skips the table and goes out at once as a one-byte
        // character.
        if (first == 0x1b && at + 1 < bytes.size()) {
            size_t matched = 0;
            bool partial = false;
            for (const Sequence& sequence : kSequences) {
                size_t length = std::strlen(sequence.bytes);
                if (bytes.compare(at, length, sequence.bytes) == 0) {
                    codes.push_back(sequence.code);
                    matched = length;
                    break;
                }
                // What is left may be the start of a longer entry: ESC [ 5 waits for its ~ instead
                // of becoming three keys.
                if (bytes.size() - at < length && std::strncmp(bytes.c_str() + at, sequence.bytes, bytes.size() - at) == 0) {
                    partial = true;
                }
            }
            if (matched > 0) {
                at += matched;
                continue;
            }
            if (partial) break;
        }
        if (first == 0x7f) {
            codes.push_back(8);
            ++at;
            continue;
        }
        size_t length = utf8_length(first);
        // E3 81 announces three bytes but holds two, so both stay for the next read.
        if (at + length > bytes.size()) break;
        for (unsigned char c : utf8_to_sjis(bytes.substr(at, length))) codes.push_back(c);
        at += length;
    }
    input->erase(0, at);
    return codes;
}

bool terminal_keys_start() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios keys = saved;
    // Keys one by one and unechoed; Ctrl-C still interrupts, and output
    // keeps its line ends.
    keys.c_lflag &= tcflag_t(~(ICANON | ECHO | IEXTEN));
    // Without ICRNL, Enter arrives as 13, not 10; without IXON, Ctrl-S and Ctrl-Q arrive as keys.
    keys.c_iflag &= tcflag_t(~(ICRNL | IXON));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &keys) != 0) return false;
    raw = true;
    std::atexit(restore_terminal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, on_signal);
    return true;
}
