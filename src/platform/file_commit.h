#pragma once
// Committing files to the disk, as the DOS C library's commit does, and the
// durable replacement of a file: the new text goes to a temporary file in
// the same folder, is flushed and committed, and is renamed over the old
// file, so at every instant the file holds either its old or its new full
// text. A failure anywhere leaves the old file as it was.
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

// A large buffer for a file written in one go, to be closed while the
// buffer lives: the C library ignores the size asked of setvbuf unless the
// caller gives the buffer.
class WriteBuffer {
public:
    explicit WriteBuffer(FILE* file);

private:
    std::unique_ptr<char[]> bytes_;
};

// fflush, then starts writing the file to the disk without waiting, so a
// commit_file later finds less to do. False when the flush fails.
bool start_commit(FILE* file);

// fflush, then the C library's commit of the file to the disk (fsync).
// The file is one opened in binary mode. False when either fails.
bool commit_file(FILE* file);

// Appends the whole of the file `from_dos_path` to `to` (binary mode),
// copied by the kernel where it can. False when it could not copy it all.
bool copy_file_bytes(const char* from_dos_path, FILE* to);

// Replaces `dos_path` by what `write_text` writes into the temporary
// `temp_dos_path` (a name in the same folder), opened in binary mode.
// `write_text` answers false when it could not write everything. True when
// the new text is in place and committed, folder entry included.
bool replace_file(const char* dos_path, const char* temp_dos_path, const std::function<bool(FILE*)>& write_text);

// Test seam for disk faults. Before each step above that changes the disk
// (a flush of written text, a kernel copy, a commit, a rename) the hook, if
// set, is asked with the step's name; when it answers false the step fails
// as if the disk had refused it, with the errno the hook set. Tests use it
// to fail or kill a save at every step in turn; the program sets none.
using DiskStepHook = bool (*)(const char* step);
void set_disk_step_hook(DiskStepHook hook);

// Whether the commits above reach the disk (fsync): on unless turned off. Off, every step still runs and can
// fail as before, but the files stay in the kernel's cache. For fuzzing,
// which saves thousands of times a second in a folder in memory; the
// program never turns it off.
void file_commit_set_sync(bool sync);
