#pragma once
// Disk faults for the library's saves, through the durable writes' step
// hook: the Nth step that changes the disk fails with a chosen errno, or the
// process is killed right there; every step is noted by name.
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "desktop/file_commit.h"
#include "desktop/file_commit_testing.h"

struct DiskFaults {
    int fail_at = 0;  // 1-based; 0: no step fails
    bool kill = false;
    int error = ENOSPC;
    std::vector<std::string> steps;
};

inline DiskFaults disk_faults;

inline bool disk_fault_step(const char* step) {
    disk_faults.steps.push_back(step);
    if (int(disk_faults.steps.size()) != disk_faults.fail_at) return true;
    if (disk_faults.kill) std::raise(SIGKILL);
    errno = disk_faults.error;
    return false;
}

// From now on the steps are noted, and the `fail_at`th fails (or kills).
inline void arm_disk_faults(int fail_at, bool kill = false) {
    disk_faults = DiskFaults{fail_at, kill, ENOSPC, {}};
    set_disk_step_hook(disk_fault_step);
}

// A small RAM disk of `bytes` mounted on the folder `at`, in a mount
// namespace of this process alone. False where mounting is not allowed.
inline bool mount_small_disk(const char* at, long bytes) {
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string options = "size=" + std::to_string(bytes);
    return mount("tmpfs", at, "tmpfs", 0, options.c_str()) == 0;
}

inline long free_bytes(const char* folder) {
    struct statvfs info;
    if (statvfs(folder, &info) != 0) return -1;
    return long(info.f_bavail * info.f_bsize);
}
