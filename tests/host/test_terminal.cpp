/*
 * Gives raw terminal bytes to terminal_key_codes and checks both the key codes returned and the
 * bytes it leaves in the buffer for a later call.
 */
#include "host/terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TerminalKeys, BytesAndSequencesBecomeBiosKeyCodes) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<int> codes;
        std::string left_over;
    } cases[] = {
        {"characters, Enter and Backspace", "a \r\x7f", {'a', ' ', 13, 8}, ""},
        {"cursor keys", "\x1b[A\x1b[D\x1bOC\x1b[B", {328, 331, 333, 336}, ""},
        {"editing keys", "\x1b[H\x1b[3~\x1b[4~", {327, 339, 335}, ""},
        {"Esc alone", "\x1b", {27}, ""},
        {"a sequence cut off waits", "x\x1b[", {'x'}, "\x1b["},
        {"UTF-8 as Shift-JIS", "\xe3\x81\x82", {0x82, 0xa0}, ""},
        {"a character cut off waits", "\xe3\x81", {}, "\xe3\x81"},
    };
    for (const auto& c : cases) {
        // A copy, because the call removes the bytes it has used. A lone Esc becomes 27 at once,
        // while Esc with a bracket stays pending.
        std::string pending = c.bytes;
        EXPECT_EQ(terminal_key_codes(&pending), c.codes) << c.name;
        EXPECT_EQ(pending, c.left_over) << c.name;
    }
}

}  // namespace
