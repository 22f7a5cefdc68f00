#pragma once
// Texts from outside whose encoding nobody wrote down: CD-Text of cue
// sheets, LRC files. UTF-8 is told from the rest by its strict form.
#include <string>

bool valid_utf8(const std::string& bytes);

// Latin-1 bytes as UTF-8.
std::string latin1_to_utf8(const std::string& bytes);

// Bytes of an unknown encoding as UTF-8: as they are when they are valid
// UTF-8; from CP932 (Shift-JIS) when they decode as CP932 and hold at least
// one double-byte character; from Latin-1 otherwise.
std::string unknown_text_to_utf8(const std::string& bytes);

// True when the UTF-8 text holds a C0 control, DEL or a C1 control (U+0080
// to U+009F): binary, or a text that would break the lines of a file.
bool has_control_characters(const std::string& utf8);
