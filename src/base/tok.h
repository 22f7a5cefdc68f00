#pragma once
// The configuration table read from Velcora.ini, and the text helpers that
// the library and lyrics readers share with it.
#include <cstdint>
#include <cstdio>

constexpr int kTokEntries = 20;
constexpr int kTokFieldBytes = 20;
struct TokEntry {
    char key[kTokFieldBytes];
    char value[kTokFieldBytes];
};
extern TokEntry tokpal[kTokEntries];
extern int32_t maxtokpal;

// Reads Velcora.ini into the table, a line at a time through TokSetup. A
// missing file prints "ini file not found" and leaves the table empty.
void tokread();
// Enters one "KEY=VALUE" line (blanks trimmed, the key upper-cased, a text
// cut at its first inner blank); blank lines, REM lines and lines after the
// 20th entry are ignored. The line is changed in place.
void TokSetup(char* line);
// Copies the value of the last entry whose key is `name` (any case) into
// `dst`; leaves `dst` as it was when there is none. Returns the number of
// entries in the table.
int TokGet(const char* name, char* dst);
// Removes leading blanks in place.
void kStrCutSpace(char* text);
// Ends the text at its first blank.
void kStrCutSb(char* text);
// The offset of the first "=", or the text's length when it has none.
int toks(const char* text);
// The longest line kfgets reads, with its terminator: 99 bytes and the 0.
constexpr int kLineBytes = 100;
// Reads one line of at most 99 bytes into `buffer` (kLineBytes), removing a
// final line feed. Returns -1 at the end of the file (buffer unchanged), else 0.
int kfgets(char* buffer, FILE* file);
// Upper-cases the ASCII letters in place, stepping over double-byte
// Shift-JIS characters, whose trail bytes may look like letters.
void touppers(char* text);
