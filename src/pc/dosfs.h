#pragma once
// MS-DOS file access through the C library, on POSIX files: DOS paths with
// backslashes relative to the current directory, names matched without
// regard to case, text mode with CR LF line ends, binary mode, file size.
#include <cstdio>
#include <string>

// Host path for a DOS path: "\" becomes "/", each component is matched
// case-insensitively against what exists (an exact match first); a missing
// last component keeps the spelling it was given.
std::string dosfs_host_path(const char* dos_path);

// fopen with DOS semantics. `mode` is the C library's ("r", "w", "a", "r+",
// with "b" for binary; text otherwise). In text mode a write of LF writes
// CR LF and a read turns CR LF into LF (a lone LF reads as LF).
// The returned FILE works with every stdio call except seeking in text mode.
FILE* dos_fopen(const char* dos_path, const char* mode);

// The file's length in bytes (filelength), or -1.
long dos_filelength(FILE* file);

int dos_remove(const char* dos_path);
int dos_mkdir(const char* dos_path);
bool dos_exists(const char* dos_path);
