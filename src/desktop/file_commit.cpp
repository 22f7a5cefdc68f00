#include "desktop/file_commit.h"
#include "desktop/file_commit_testing.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/regular_file.h"

namespace {

constexpr int kMostLinks = 40;  // as the kernel gives up on a chain of links
constexpr char kFresh[] = ".tmp";
constexpr char kJournal[] = ".new";  // a committed new text, being copied in place
constexpr size_t kRandomChars = 6;

DiskStepHook disk_step_hook = nullptr;
bool sync_on = true;
// The buffer a new text is written through, and the chunk of a copy.
size_t buffer_bytes = 1024 * 1024;

bool step_allowed(const char* step) { return disk_step_hook == nullptr || disk_step_hook(step); }

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The entry a chain of symbolic links ends at, which need not exist yet.
// A link that another user made is not followed: the file is replaced by
// rename in its place, and whatever it pointed to stays as it was.
std::string real_entry(std::string path) {
    for (int i = 0; i < kMostLinks && link_may_be_followed(path); ++i) {
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length < 0) break;
        target[length] = '\0';
        path = target[0] == '/' ? std::string(target) : folder_of(path) + "/" + target;
    }
    return path;
}

// A name beside `base` that no other writer, and no earlier run, uses:
// "BASE.PID.RANDOM" and a suffix. The process id tells the next start
// whether the file's writer still runs.
std::string fresh_name(const std::string& folder, const std::string& base, const char* suffix) {
    static std::mt19937 random{std::random_device{}()};
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = folder + "/" + base + "." + std::to_string(getpid()) + ".";
    for (size_t i = 0; i < kRandomChars; ++i) name += kChars[random() % (sizeof kChars - 1)];
    return name + suffix;
}

// The work files of `base` in a folder: "BASE.PID.RANDOM.tmp" or ".new".
// Answers the writer's process id, or 0 for a name of another kind.
pid_t writer_of(const std::string& name, const std::string& base, std::string* suffix) {
    if (name.size() <= base.size() + 1 || name.compare(0, base.size() + 1, base + ".") != 0) return 0;
    const std::string rest = name.substr(base.size() + 1);
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    const std::string tail = end;
    if (pid <= 0 || end == rest.c_str() || tail.size() != 1 + kRandomChars + 4 || tail[0] != '.') return 0;
    *suffix = tail.substr(1 + kRandomChars);
    return *suffix == kFresh || *suffix == kJournal ? pid_t(pid) : 0;
}

// A work file found at start belongs to a run that has ended unless its
// writer still runs; one of this process's id is from an earlier run.
bool writer_runs(pid_t pid) { return pid != getpid() && (kill(pid, 0) == 0 || errno == EPERM); }

bool commit_fd(int fd) { return step_allowed("commit") && (!sync_on || fsync(fd) == 0); }

// A rename or a new name is only durable once its folder is committed too.
bool commit_folder(const std::string& folder) {
    if (!step_allowed("commit folder")) return false;
    if (!sync_on) return true;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool committed = fsync(fd) == 0;
    close(fd);
    return committed;
}

constexpr uint64_t kAllLeft = UINT64_MAX;

// Appends `length` bytes of `from` (kAllLeft: all that is left) to `to`,
// copied by the kernel where it can. `from` is read at `*at` when given,
// its own position staying where it is. False when a step fails or, for a
// length given, when `from` ends first.
bool copy_fd(int from, off_t* at, int to, uint64_t length) {
    std::vector<char> chunk;
    while (length > 0) {
        if (!step_allowed("copy")) return false;
        const size_t most = size_t(std::min<uint64_t>(length, buffer_bytes));
        ssize_t done = copy_file_range(from, at, to, nullptr, most, 0);
        if (done < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            // No copy in the kernel between these two: through memory.
            chunk.resize(most);
            done = at != nullptr ? pread(from, chunk.data(), most, *at) : read(from, chunk.data(), most);
            if (done > 0 && at != nullptr) *at += done;
            if (done > 0 && write(to, chunk.data(), size_t(done)) != done) done = -1;
        }
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return done == 0 && length == kAllLeft;
        if (length != kAllLeft) length -= uint64_t(done);
    }
    return true;
}

// A new file gets what the C library's creation would give it; a
// replacement the old file's mode and, where this user may, its owner.
void take_mode_and_owner(int fd, const struct stat* old) {
    if (old == nullptr) {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        return;
    }
    if (fchown(fd, old->st_uid, old->st_gid) != 0 && fchown(fd, old->st_uid, getegid()) != 0) {
        // Another owner needs privileges; the mode is kept all the same.
    }
    fchmod(fd, old->st_mode & 07777);
}

// A file of a fresh name in `folder`, created exclusively: a link planted
// at the name is never followed.
int create_fresh(const std::string& folder, const std::string& base, std::string* path) {
    for (;;) {
        *path = fresh_name(folder, base, kFresh);
        const int fd = open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
}

// The new text, written through a large buffer and committed once, in a
// fresh file beside `base`. False (and no file left) when any step fails.
bool write_fresh(const std::string& folder, const std::string& base, const struct stat* old,
                 const std::function<bool(FILE*)>& write_text, std::string* path) {
    const int fd = create_fresh(folder, base, path);
    if (fd < 0) return false;
    take_mode_and_owner(fd, old);
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(path->c_str());
        return false;
    }
    // The C library ignores the size asked of setvbuf unless given the
    // buffer; it needs no clearing.
    const std::unique_ptr<char[]> buffer(new char[buffer_bytes]);
    std::setvbuf(file, buffer.get(), _IOFBF, buffer_bytes);
    bool written = write_text(file) && std::ferror(file) == 0 && step_allowed("flush") && std::fflush(file) == 0 &&
                   commit_fd(fd);
    written = std::fclose(file) == 0 && written;
    if (!written) unlink(path->c_str());
    return written;
}

// The old text, kept as `backup`. A file that is replaced by rename lends
// its own bytes (a second name, for nothing); one rewritten in place is
// copied, as its bytes are about to change.
bool keep_backup(const std::string& real, const struct stat& old, const std::string& backup, bool copy) {
    const std::string folder = folder_of(backup);
    const std::string base = base_of(backup);
    std::string kept;
    bool linked = false;
    if (!copy) {
        if (!step_allowed("backup link")) return false;
        do {
            kept = fresh_name(folder, base, kFresh);
            linked = link(real.c_str(), kept.c_str()) == 0;
        } while (!linked && errno == EEXIST);
    }
    if (!linked) {
        const int from = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (from < 0) return false;
        const int to = create_fresh(folder, base, &kept);
        bool copied = to >= 0;
        if (copied) {
            take_mode_and_owner(to, &old);
            copied = copy_fd(from, nullptr, to, kAllLeft) && commit_fd(to);
            copied = close(to) == 0 && copied;
            if (!copied) unlink(kept.c_str());
        }
        close(from);
        if (!copied) return false;
    }
    if (!step_allowed("backup rename") || rename(kept.c_str(), backup.c_str()) != 0) {
        unlink(kept.c_str());
        return false;
    }
    return true;
}

// Room for `length` bytes of `fd` taken before its bytes change: a rewrite
// in place that ran out of disk space half way would leave the file torn.
// Where the file system cannot reserve, the rewrite goes ahead unreserved.
bool reserve_room(int fd, off_t length) {
    if (!step_allowed("reserve")) return false;
    if (length == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0) return true;
    return errno == EOPNOTSUPP || errno == ENOSYS;
}

// Copies the whole of `source` over the bytes of `real`, which keeps its
// inode and so every name it has, and commits it. On failure `real` may
// be torn; errno tells why.
bool copy_over(const std::string& real, const std::string& source) {
    const int from = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (from < 0) return false;
    const int to = open(real.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    bool copied = to >= 0 && fstat(from, &info) == 0 && S_ISREG(info.st_mode);
    if (copied) {
        copied = reserve_room(to, info.st_size) && copy_fd(from, nullptr, to, kAllLeft) &&
                 step_allowed("truncate") && ftruncate(to, info.st_size) == 0 && commit_fd(to);
    }
    const int error = errno;
    if (to >= 0) copied = close(to) == 0 && copied;
    close(from);
    errno = copied ? errno : error;
    return copied;
}

// A journal whose rewrite could not be finished in this run: the next save
// finishes it before anything else, and a replay at start that cannot
// finish leaves it for the next.
struct PendingRewrite {
    std::string real, journal;
} pending;

// Copies the committed new text `journal` over `real`, then drops the
// journal. A journal is dropped only once the rewrite is complete and
// committed; until then it stays, and is remembered as pending.
bool rewrite_in_place(std::string real, std::string journal) {  // copies: `pending` may hold them
    if (!copy_over(real, journal)) {
        pending = {real, journal};
        return false;
    }
    if (pending.journal == journal) pending = {};
    unlink(journal.c_str());
    return commit_folder(folder_of(journal));
}

// A rewrite that failed half way is undone at once from the old text kept
// as the backup, so the file is whole again; only when that fails too is the
// journal kept, for the next save or start to finish. False either way.
bool roll_back(const std::string& real, const std::string& journal, const std::string& backup) {
    const int error = errno;
    if (!backup.empty() && copy_over(real, backup)) {
        pending = {};
        unlink(journal.c_str());
        commit_folder(folder_of(journal));
    }
    errno = error;
    return false;
}

bool replace_in_place(const std::string& real, const std::string& fresh, const std::string& backup) {
    std::string journal = fresh;
    journal.replace(journal.size() - (sizeof kFresh - 1), std::string::npos, kJournal);
    if (!step_allowed("journal") || rename(fresh.c_str(), journal.c_str()) != 0) {
        const int error = errno;
        unlink(fresh.c_str());
        errno = error;
        return false;
    }
    // Once the journal is committed, a rewrite cut short is finished at the
    // next start; before, the journal is a leftover that is removed.
    if (!commit_folder(folder_of(journal))) {
        const int error = errno;
        unlink(journal.c_str());
        errno = error;
        return false;
    }
    return rewrite_in_place(real, journal) || roll_back(real, journal, backup);
}

// The work files of `base` in `folder` that no running program owns: a
// journal finishes its rewrite of `real` (or stays, when it cannot), anything
// else is removed. False, with errno, when a journal stays.
bool tidy_folder(const std::string& folder, const std::string& base, const std::string& real) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return true;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
    closedir(listing);
    bool finished = true;
    int error = 0;
    for (const std::string& name : names) {
        std::string suffix;
        const pid_t writer = writer_of(name, base, &suffix);
        if (writer == 0 || writer_runs(writer)) continue;
        const std::string path = folder + "/" + name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) continue;
        // Only what this user's own runs left is applied or removed: a file
        // of another user in a shared folder is neither.
        if (!trusted_owner(info.st_uid)) {
            std::fprintf(stderr, "%s: %s belongs to another user; it is left alone\n", program_invocation_short_name,
                         path.c_str());
            continue;
        }
        if (!S_ISREG(info.st_mode)) {
            std::fprintf(stderr, "%s: %s is not a regular file, so no work file of ours; it is removed\n",
                         program_invocation_short_name, path.c_str());
            unlink(path.c_str());
            continue;
        }
        if (suffix == kJournal && base == base_of(real)) {
            if (!rewrite_in_place(real, path)) {
                finished = false;
                error = errno;
            }
            continue;
        }
        unlink(path.c_str());
    }
    errno = finished ? errno : error;
    return finished;
}

// The file this process holds locked (see lock_replaced_file): its path
// as replace_file names it, and the open descriptor that holds the lock.
struct HeldLock {
    std::string real;
    int fd = -1;
    bool wanted = false;  // a lock was asked for: new files at `real` take it
} held;

// The lock of `real`, when this process holds it, taken on its new text
// `fresh` too before the rename, so no other program finds the new file
// unlocked: the descriptor to keep once the rename is done, or -1.
int lock_for_new_text(const std::string& real, const std::string& fresh) {
    if (!held.wanted || held.real != real) return -1;
    const int fd = open(fresh.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void keep_lock(int fd) {
    if (fd < 0) return;
    if (held.fd >= 0) close(held.fd);
    held.fd = fd;
}

// Locks the file now at `real`. False when another holds it.
bool lock_real_file(const std::string& real) {
    const int fd = open(real.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return true;  // nothing there to lock yet
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool elsewhere = errno == EWOULDBLOCK;
        close(fd);
        return !elsewhere;
    }
    keep_lock(fd);
    return true;
}

}  // namespace

bool lock_replaced_file(const char* path, std::string* real_path) {
    const std::string real = real_entry(path);
    char resolved[PATH_MAX];
    *real_path = realpath(real.c_str(), resolved) != nullptr ? resolved : real;
    held.real = real;
    held.wanted = true;
    return lock_real_file(real);
}

void set_disk_step_hook(DiskStepHook hook) { disk_step_hook = hook; }

void file_commit_set_sync(bool on) { sync_on = on; }

void file_commit_set_buffer_bytes(size_t bytes) { buffer_bytes = bytes; }

bool replace_file(const char* path, const char* backup_path, const std::function<bool(FILE*)>& write_text) {
    const std::string real = real_entry(path);
    if (!link_may_be_followed(real)) {
        errno = EACCES;  // as the kernel refuses such a link
        return false;
    }
    // The file is torn until a pending rewrite of it is finished: nothing is
    // assembled from it before.
    if (!pending.journal.empty() && !rewrite_in_place(pending.real, pending.journal)) return false;
    struct stat old;
    const bool exists = stat(real.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;  // a folder or a device is not replaced
    const bool in_place = exists && old.st_nlink > 1;
    const std::string folder = folder_of(real);
    std::string fresh;
    if (!write_fresh(folder, base_of(real), exists ? &old : nullptr, write_text, &fresh)) return false;
    std::string backup;
    if (exists && backup_path != nullptr) {
        backup = backup_path;
        if (!keep_backup(real, old, backup, in_place) ||
            (folder_of(backup) != folder && !commit_folder(folder_of(backup)))) {
            const int error = errno;
            unlink(fresh.c_str());
            errno = error;
            return false;
        }
    }
    if (in_place) return replace_in_place(real, fresh, backup);
    const int lock = lock_for_new_text(real, fresh);
    if (!step_allowed("rename") || rename(fresh.c_str(), real.c_str()) != 0) {
        const int error = errno;
        if (lock >= 0) close(lock);
        unlink(fresh.c_str());
        errno = error;
        return false;
    }
    keep_lock(lock);
    return commit_folder(folder);
}

bool append_file_bytes(FILE* from, uint64_t offset, uint64_t length, FILE* to) {
    if (std::fflush(to) != 0) return false;
    off_t at = off_t(offset);
    const bool copied = copy_fd(fileno(from), &at, fileno(to), length);
    // The stream goes on writing where the copy ended.
    return std::fseek(to, 0, SEEK_END) == 0 && copied;
}

bool recover_replaced_file(const char* path, const char* backup_path) {
    const std::string real = real_entry(path);
    const bool finished = tidy_folder(folder_of(real), base_of(real), real);
    const int error = errno;
    if (backup_path != nullptr) {
        const std::string backup = backup_path;
        tidy_folder(folder_of(backup), base_of(backup), real);
    }
    errno = finished ? errno : error;
    return finished;
}
