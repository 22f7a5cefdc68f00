/*
 * Moves written text from C streams to the disk in separate steps. Flushes, copies, commits and
 * the rename first ask step_allowed, so a hook can fail them one at a time. replace_file chains
 * them: write, commit, close, rename, commit the folder. The hook and the sync switch are globals
 * shared by all calls.
 */
#include "platform/file_commit.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dosfs.h"

namespace {

constexpr size_t kWriteBuffer = 1024 * 1024;

DiskStepHook disk_step_hook = nullptr;
bool sync_to_disk = true;

bool step_allowed(const char* step) { return disk_step_hook == nullptr || disk_step_hook(step); }

bool flush(FILE* file) { return step_allowed("flush") && std::fflush(file) == 0; }

// The rename itself is only durable once the folder is committed too.
bool commit_folder_of(const char* dos_path) {
    const std::string host_path = dosfs_host_path(dos_path);
    const size_t slash = host_path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
    // Asked before the sync switch is looked at, so this step can be made to fail with syncing off
    // too.
    if (!step_allowed("commit folder")) return false;
    if (!sync_to_disk) return true;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool committed = fsync(fd) == 0;
    close(fd);
    return committed;
}

}  // namespace

WriteBuffer::WriteBuffer(FILE* file) : bytes_(new char[kWriteBuffer]) {
    // setvbuf must come before any other use of the stream, so build this right after opening the
    // file.
    std::setvbuf(file, bytes_.get(), _IOFBF, kWriteBuffer);
}

void set_disk_step_hook(DiskStepHook hook) { disk_step_hook = hook; }

void file_commit_set_sync(bool sync) { sync_to_disk = sync; }

bool copy_file_bytes(const char* from_dos_path, FILE* to) {
    // The copy goes to the descriptor beneath the stream, so text still in the stream's buffer
    // must go out first or it would land after the copy.
    if (!flush(to)) return false;
    const int from = open(dosfs_host_path(from_dos_path).c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return false;
    const int out = fileno(to);
    bool copied = true;
    std::vector<char> chunk;
    for (;;) {
        if (!step_allowed("copy")) {
            copied = false;
            break;
        }
        // Null offsets make both descriptors' own positions advance, so each round, by either
        // method, resumes where the last ended. Zero means the end of the source.
        ssize_t done = copy_file_range(from, nullptr, out, nullptr, kWriteBuffer, 0);
        if (done < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            // No copy in the kernel between these two: through memory.
            chunk.resize(kWriteBuffer);
            done = read(from, chunk.data(), chunk.size());
            if (done > 0 && write(out, chunk.data(), size_t(done)) != done) done = -1;
        }
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            copied = done == 0;
            break;
        }
    }
    close(from);
    return copied;
}

bool start_commit(FILE* file) {
    if (!flush(file)) return false;
    sync_file_range(fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);  // only a head start: its result does not matter
    return true;
}

bool commit_file(FILE* file) {
    return flush(file) && step_allowed("commit") && (!sync_to_disk || fsync(fileno(file)) == 0);
}

bool replace_file(const char* dos_path, const char* temp_dos_path, const std::function<bool(FILE*)>& write_text) {
    FILE* temp = dos_fopen(temp_dos_path, "wb");
    if (temp == nullptr) return false;
    const WriteBuffer buffer(temp);
    bool written = write_text(temp) && std::ferror(temp) == 0 && commit_file(temp);
    // fclose stands first so that the stream is closed even when writing failed.
    written = std::fclose(temp) == 0 && written;
    if (!written || !step_allowed("rename") || dos_rename(temp_dos_path, dos_path) != 0) {
        dos_remove(temp_dos_path);
        return false;
    }
    // The new text already bears the final name here; false now means that only the folder's
    // commit failed.
    return commit_folder_of(dos_path);
}
