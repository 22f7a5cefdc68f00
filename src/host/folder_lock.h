#pragma once
// One program per folder: an advisory lock on a file in the current folder,
// held for the life of the process. The kernel drops it when the process
// ends, however it ends, so a crash leaves nothing stale behind.

// Takes the lock on `lock_name` (a path; a bare name is in the current
// folder). False, with a line
// on stderr, when another running program holds it. A folder where the lock
// file cannot be made or used (read-only, or a link or another user's file
// planted at its name) is said so on stderr, and the folder that holds it
// is locked in its place.
bool folder_lock_take(const char* lock_name);
// The same, saying nothing when another program holds the lock; the
// caller decides what a taken lock means (folder_lock_say_taken says it).
bool folder_lock_take_quietly(const char* lock_name);
void folder_lock_say_taken(const char* lock_name);
