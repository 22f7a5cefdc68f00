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

void tokread();
void TokSetup(char* line);
int TokGet(const char* name, char* dst);
void kStrCutSpace(char* text);
void kStrCutSb(char* text);
int toks(const char* text);
// Reads one line of at most 99 bytes into `buffer` (100 bytes), removing a
// final line feed. Returns -1 at the end of the file (buffer unchanged), else 0.
int kfgets(char* buffer, FILE* file);
void touppers(char* text);
