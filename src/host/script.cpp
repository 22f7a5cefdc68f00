#include "host/script.h"
#include "host/script_testing.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/regular_file.h"
#include "base/shift_jis.h"
#include "host/backend_links.h"
#include "host/host.h"

namespace {

// The screen the pointer lives on.
constexpr int kHighestKeyCode = 511;
// Longest wait a line may ask for: a day, far beyond any session.
constexpr uint64_t kLongestWaitMs = 24ull * 60 * 60 * 1000;
// How long a finished script lets a headless program run before ending it.
constexpr uint64_t kGuardUs = 60ull * 1000 * 1000;
// A click is released once the program has seen the button held this often.
constexpr uint64_t kClickPolls = 2;

enum class Op { wait, keys, move, down, up, click, shot, eject, close, insert };

struct Command {
    Op op;
    int line;
    uint64_t wait_ms = 0;
    std::vector<int> keys;  // key codes, or the Shift-JIS bytes of a typed text
    int x = 0, y = 0;
    std::string path;  // shot, insert
};

struct Session {
    std::vector<Command> commands;
    size_t next = 0;
    uint64_t next_due_us = 0;  // clock time at which commands[next] may run
    bool click_held = false;   // commands[next - 1] is a click waiting for its release
    uint64_t release_poll_count = 0;
    uint64_t held_since_us = 0;
    uint64_t ended_us = 0;  // when the last command ran
};

bool loaded = false;
Session session;
ScriptTrayActions tray{};
bool tray_registered = false;

// --- parsing ------------------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_blank(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !is_blank(s[i])) ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// A plain decimal number (no sign, no other characters) not above `max`.
bool parse_number(std::string_view word, uint64_t max, uint64_t* out) {
    if (word.empty()) return false;
    uint64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
        if (value > max) return false;
    }
    *out = value;
    return true;
}

bool parse_point(const std::vector<std::string_view>& args, Command* command) {
    uint64_t x, y;
    if (args.size() != 2 || !parse_number(args[0], kScreenWidth - 1, &x) ||
        !parse_number(args[1], kScreenHeight - 1, &y)) {
        return false;
    }
    command->x = int(x);
    command->y = int(y);
    return true;
}

bool ends_with_png(std::string_view path) {
    if (path.size() <= 4) return false;
    std::string_view suffix = path.substr(path.size() - 4);
    for (size_t i = 0; i < 4; ++i) {
        if (std::tolower(static_cast<unsigned char>(suffix[i])) != ".png"[i]) return false;
    }
    return true;
}

struct CommandName {
    std::string_view name;
    Op op;
};
constexpr CommandName kCommands[] = {
    {"wait", Op::wait},   {"key", Op::keys},   {"type", Op::keys},   {"move", Op::move},
    {"down", Op::down},   {"up", Op::up},      {"click", Op::click}, {"shot", Op::shot},
    {"eject", Op::eject}, {"close", Op::close}, {"insert", Op::insert},
};

const char* parse_keys(const std::vector<std::string_view>& args, Command* command) {
    if (args.empty()) return "key needs one or more key codes";
    for (std::string_view arg : args) {
        uint64_t code;
        if (!parse_number(arg, kHighestKeyCode, &code)) return "key codes are numbers 0 to 511";
        command->keys.push_back(int(code));
    }
    return nullptr;
}

const char* parse_text(std::string_view text, Command* command) {
    if (text.empty()) return "type needs a text";
    std::string utf8(text);
    std::string sjis = utf8_to_sjis(utf8);
    // The converter marks what it cannot convert with '?'; more of them than
    // the text had means a character Shift-JIS cannot carry.
    if (std::count(sjis.begin(), sjis.end(), '?') != std::count(utf8.begin(), utf8.end(), '?')) {
        return "the text has a character without a Shift-JIS code";
    }
    for (char byte : sjis) command->keys.push_back(static_cast<unsigned char>(byte));
    return nullptr;
}

// Paths in a script are named from the folder the program was started in,
// as the script's own path is; the player works in its library folder
// (desktop/home.h) by the time they are used.
std::string from_start_folder(std::string_view path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(std::string(path), error);
    return error ? std::string(path) : absolute.string();
}

// Parses one line without its comment and outer blanks into `command`.
// Returns nullptr, or what is wrong with the line.
const char* parse_command(std::string_view text, Command* command) {
    size_t word_end = 0;
    while (word_end < text.size() && !is_blank(text[word_end])) ++word_end;
    std::string_view name = text.substr(0, word_end);
    // Texts and paths are the rest of the line after one blank, kept whole.
    std::string_view rest = word_end < text.size() ? text.substr(word_end + 1) : std::string_view{};
    std::vector<std::string_view> args = split_words(rest);

    const CommandName* known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                            [name](const CommandName& c) { return c.name == name; });
    if (known == std::end(kCommands)) return "unknown command";
    command->op = known->op;
    switch (command->op) {
        case Op::wait:
            if (args.size() != 1 || !parse_number(args[0], kLongestWaitMs, &command->wait_ms)) {
                return "wait needs one number of milliseconds (0 to 86400000)";
            }
            return nullptr;
        case Op::keys:
            return name == "key" ? parse_keys(args, command) : parse_text(rest, command);
        case Op::move:
            return parse_point(args, command) ? nullptr : "move needs X 0 to 639 and Y 0 to 479";
        case Op::click:
            return parse_point(args, command) ? nullptr : "click needs X 0 to 639 and Y 0 to 479";
        case Op::down:
        case Op::up:
        case Op::eject:
        case Op::close:
            return args.empty() ? nullptr : "this command takes no arguments";
        case Op::shot:
            if (!ends_with_png(trim(rest))) return "shot needs a file name ending in .png";
            command->path = from_start_folder(trim(rest));
            return nullptr;
        case Op::insert:
            if (trim(rest).empty()) return "insert needs the path of a disc image";
            command->path = from_start_folder(trim(rest));
            return nullptr;
    }
    return nullptr;
}

// --- running ------------------------------------------------------------

void press_left(bool down) { host_input().button(HostButton::left, down); }

void run_tray_action(const Command& command) {
    void (*action)() = command.op == Op::eject ? tray.eject : tray.close;
    bool available = tray_registered && (command.op == Op::insert ? tray.insert != nullptr : action != nullptr);
    if (!available) {
        std::fprintf(stderr, "script: line %d: no CD drive\n", command.line);
        return;
    }
    if (command.op == Op::insert) {
        tray.insert(command.path.c_str());
    } else {
        action();
    }
}

// Runs the command; returns false when it is a click that now waits for
// the program to see the button held.
bool run(const Command& command, uint64_t now) {
    switch (command.op) {
        case Op::wait:
            session.next_due_us = now + command.wait_ms * 1000;
            break;
        case Op::keys:
            for (int code : command.keys) host_input().key(code);
            break;
        case Op::move:
            host_input().pointer(command.x, command.y);
            break;
        case Op::down:
        case Op::up:
            press_left(command.op == Op::down);
            break;
        case Op::click:
            host_input().pointer(command.x, command.y);
            press_left(true);
            session.click_held = true;
            session.release_poll_count = host_input().pointer_reads() + kClickPolls;
            session.held_since_us = now;
            return false;
        case Op::shot:
            host_screenshot(command.path.c_str());
            break;
        case Op::eject:
        case Op::close:
        case Op::insert:
            run_tray_action(command);
            break;
    }
    return true;
}

[[noreturn]] void end_run(const char* why, int line) {
    if (line > 0) {
        std::fprintf(stderr, "script: line %d: %s\n", line, why);
    } else {
        std::fprintf(stderr, "script: %s\n", why);
    }
    std::fflush(stderr);
    std::exit(3);
}

// A headless run must end by itself: 60 s of clock after the script ran out,
// or after a click the program never polled the mouse for.
void check_guard(uint64_t now) {
    if (!host_headless()) return;
    if (session.click_held) {
        if (now - session.held_since_us >= kGuardUs) {
            end_run("click held 60 s: the program did not poll the mouse",
                    session.commands[session.next - 1].line);
        }
    } else if (session.next == session.commands.size()) {
        // A last `wait` is part of the script: it runs out when that is over.
        const uint64_t ran_out = std::max(session.ended_us, session.next_due_us);
        if (now >= ran_out && now - ran_out >= kGuardUs) end_run("ended 60 s ago and the program still runs", 0);
    }
}

bool pump(uint64_t now) {
    bool ran_action = false;
    for (;;) {
        if (session.click_held) {
            if (host_input().pointer_reads() < session.release_poll_count) break;
            press_left(false);
            session.click_held = false;
            session.ended_us = now;
            ran_action = true;
        }
        if (session.next == session.commands.size() || now < session.next_due_us) break;
        const Command& command = session.commands[session.next++];
        session.ended_us = now;
        bool finished = run(command, now);
        ran_action |= command.op != Op::wait;
        if (!finished) break;
    }
    check_guard(now);
    return ran_action;
}


}  // namespace

int script_load(const std::string& text, std::string* error) {
    loaded = false;
    session = Session{};
    std::string_view all(text);
    if (all.starts_with("\xEF\xBB\xBF")) all.remove_prefix(3);  // a UTF-8 mark some editors write
    int line_number = 0;
    while (!all.empty()) {
        ++line_number;
        size_t end = all.find('\n');
        std::string_view line = all.substr(0, end);
        all.remove_prefix(end == std::string_view::npos ? all.size() : end + 1);
        std::string_view content = trim(line.substr(0, line.find('#')));
        if (content.empty()) continue;
        Command command{};
        command.line = line_number;
        if (const char* wrong = parse_command(content, &command)) {
            if (error) *error = std::string(wrong) + ": " + std::string(trim(line));
            session = Session{};
            return line_number;
        }
        session.commands.push_back(std::move(command));
    }
    session.next_due_us = host_machine_now_us();
    session.ended_us = session.next_due_us;
    loaded = true;
    return 0;
}

// A script is typed by hand or written by a test: a file beyond this is a
// mistake, not a session.
constexpr size_t kMostScriptBytes = 1024 * 1024;

void script_init() {
    const char* path = std::getenv("VELCORA_SCRIPT");
    if (!path || !*path) return;
    std::string text;
    std::string problem;
    if (!read_regular_file(path, kMostScriptBytes, &text, &problem)) {
        std::fprintf(stderr, "script: cannot read VELCORA_SCRIPT=%s: %s\n", path, problem.c_str());
        std::exit(2);
    }
    std::string error;
    if (int line = script_load(text, &error)) {
        std::fprintf(stderr, "script: line %d: %s\n", line, error.c_str());
        std::exit(2);
    }
}

bool script_active() { return loaded; }

bool script_pump() {
    if (!loaded) return false;
    return pump(host_machine_now_us());
}

uint64_t script_next_due_us() {
    if (!loaded || session.click_held || session.next == session.commands.size()) return UINT64_MAX;
    return session.next_due_us;
}

void script_set_tray_actions(const ScriptTrayActions& actions) {
    tray = actions;
    tray_registered = true;
}
