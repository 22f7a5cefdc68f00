#pragma once
// Opening an input file without the risk of waiting for ever: a FIFO, a
// terminal or a device in place of a file would block open() or read()
// until a writer came, so only a regular file is handed back.
#include <string>

// Opens `host_path` for reading. Returns the descriptor (blocking reads,
// close-on-exec) of a regular file; -1 with errno from open() when it
// cannot be opened, or -1 with `*not_regular` set when it is something
// else (the open itself never waits).
int open_regular_file(const std::string& host_path, bool* not_regular);

// The whole of a regular file `host_path` into `text`, at most `most_bytes`
// of it. False with `problem` set (the reason, or "not a regular file", or
// "larger than N bytes") when it cannot be read whole.
bool read_regular_file(const std::string& host_path, size_t most_bytes, std::string* text, std::string* problem);

// Creates `host_path` as a new file, open for writing (close-on-exec): never
// an existing file, and never through a link planted at its name, dangling
// or not (O_CREAT | O_EXCL | O_NOFOLLOW), so a name that another user got
// to first is not written through. `mode` is masked by the umask. Returns
// the descriptor, or -1 with errno from open() (EEXIST: the name is taken).
int create_new_file(const std::string& host_path, unsigned mode = 0666);

// Who may have made a file that the program follows or applies: this user,
// or root. A file of another user is not trusted.
bool trusted_owner(unsigned uid);

// False when `host_path` is a symbolic link made by another user: as the
// kernel's protected_symlinks does in shared folders, such a link is never
// followed (a missing path, or no link, answers true).
bool link_may_be_followed(const std::string& host_path);

// link_may_be_followed for every folder on the way and the last name.
bool links_on_path_may_be_followed(const std::string& host_path);
