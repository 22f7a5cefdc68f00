#pragma once
// One program per folder: an advisory lock on a file in the current folder,
// held for the life of the process. The kernel drops it when the process
// ends, however it ends, so a crash leaves nothing stale behind.

// Takes the lock on `lock_name` in the current folder. False, with a line
// on stderr, when another running program holds it. A folder where the lock
// file cannot be made or used (read-only, or a link or another user's file
// planted at its name) is said so on stderr, and the folder itself is
// locked in its place.
bool folder_lock_take(const char* lock_name);
