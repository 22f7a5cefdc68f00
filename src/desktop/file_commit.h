#pragma once
// The durable replacement of a file, as the user keeps it. The new text goes
// to a file of a unique name beside the file's real text (a symbolic link
// is followed to it, and stays a link), is committed, and is renamed over
// it, so at every instant the file holds either its old or its new full
// text. A file of several names (hard links) keeps them all: it is rewritten
// in place, from a committed copy of the new text that a killed rewrite is
// finished from at the next start. Mode and owner stay the old file's. A
// failure anywhere leaves the old file as it was: room for a rewrite in
// place is reserved before its bytes change, and a rewrite that fails half
// way is undone at once from the backup; only when that fails too does the
// file stay torn, its journal kept, and the next replace_file of this run
// (or the next start) finishes the rewrite before anything else. Paths are
// the host's (a program on the machine maps its DOS names with
// dosfs_host_path first).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Replaces `path` by what `write_text` writes into the new text's file
// (binary mode). `write_text` answers false when it could not write
// everything. When `backup_path` is given, the old text is kept there
// (one generation) before the file changes; a file that does not exist yet
// is created and has no backup. True when the new text is in place and
// committed, folder entries included; false with errno telling why.
bool replace_file(const char* path, const char* backup_path, const std::function<bool(FILE*)>& write_text);

// Appends `length` bytes of `from`, from byte `offset` on, to `to` (a
// file that replace_file's `write_text` is writing): copied by the kernel
// where it can, so a writer that keeps most of an old text need not pass it
// through memory. `from`'s position and buffer stay as they are. False when
// a step fails or `from` ends first.
bool append_file_bytes(FILE* from, uint64_t offset, uint64_t length, FILE* to);

// Tidies up after a save that was killed: a rewrite in place of `path`
// that was cut short is finished, and the unique work files of
// `path` and `backup_path` that no running program owns are removed.
// False, with errno, when a rewrite could not be finished (a disk still
// full, say): its journal stays for the next replace_file or start.
bool recover_replaced_file(const char* path, const char* backup_path);

// One file, one program: an advisory lock on the file `path` itself, its
// real file (whichever name, folder, symbolic or hard link leads to it),
// held for the life of the process; replace_file carries it over to the new
// file it renames into place. False, with `real_path` set to the real
// file's path, when another running program holds it; true when it is
// taken, or when the file does not exist yet.
bool lock_replaced_file(const char* path, std::string* real_path);
