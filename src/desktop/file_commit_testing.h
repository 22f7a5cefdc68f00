#pragma once
// Seams of the durable replacement for fuzzers and for tests of disk faults.
// The program sets none of them.
#include <cstddef>

#include "desktop/file_commit.h"

// Off: nothing is committed to the disk (no fsync), for fuzzers, which
// replace files thousands of times a second. On at start.
void file_commit_set_sync(bool on);

// The size of the buffer a new text is written through and of the chunks
// a copy takes (1 MiB at start). Fuzzers, which replace small files
// thousands of times a second, take a few KiB: a large buffer costs its
// pages at every replacement.
void file_commit_set_buffer_bytes(size_t bytes);

// Test seam for disk faults. Before each step of replace_file and
// append_file_bytes that changes the disk (a flush of written text, a kernel
// copy (a chunk of one), a commit, a rename, the backup's link and rename,
// the reservation of room and the truncation of a rewrite in place) the
// hook, if set, is asked with the step's name; when it answers false the
// step fails as if the disk had refused it, with the errno the hook set.
// Tests use it to fail or kill a save at every step in turn.
using DiskStepHook = bool (*)(const char* step);
void set_disk_step_hook(DiskStepHook hook);
