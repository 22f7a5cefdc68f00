// The library under disk faults: a save or the library's first creation
// that fails at any step, is killed at any step, or runs out of disk space
// leaves tond.cdl whole, with its old text or its new one, byte for byte.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "disk_faults.h"
#include "library/cdlfile.h"
#include "library/library_disc.h"
#include "player/cdlist.h"
#include "desktop/file_commit_testing.h"

namespace {

constexpr char kLibrary[] = "tond.cdl";
constexpr char kBackup[] = "tond.bak";
constexpr char kMissing[] = "(missing)";

// Records of one-track discs that the test disc never matches.
std::string other_records(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char length[8];
        std::snprintf(length, sizeof length, "59'%02d", i % 60);
        text += "##\r\nOther disc " + std::to_string(i) + "\r\nArtist\r\n\r\n\r\n 1\r\n\r\n\r\n" + length +
                "\r\nOnly track\r\n";
    }
    return text;
}

// The save's work files ("tond.cdl.PID.RANDOM.tmp" and the backup's)
// still in the folder.
int work_files_left() {
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        left += entry.path().extension() == ".tmp" || entry.path().extension() == ".new" ? 1 : 0;
    }
    return left;
}

void put_library(const std::string& bytes) {
    std::error_code ignored;
    std::filesystem::remove(kLibrary, ignored);
    std::filesystem::remove(kBackup, ignored);
    if (bytes != kMissing) write_host_file(kLibrary, bytes);
}

// What changes the library: leaving edit mode after an edit, or the first
// lookup, which creates the library when there is none.
struct LibraryWrite {
    const char* name;
    bool library_exists;
    void (*run)();
};

void PrintTo(const LibraryWrite& write, std::ostream* out) { *out << write.name; }

const LibraryWrite kWrites[] = {
    {"EditedSave", true,
     [] {
         char title[] = "Edited title";
         CDL_SetTitle(title);
         CDLFILE_Read(1);
     }},
    {"FirstLookup", false, [] { CDLFILE_Read(0); }},
};

class LibraryUnderFaults : public LibraryDisc, public testing::WithParamInterface<LibraryWrite> {
protected:
    void SetUp() override {
        insert({{4, 5}, {3, 0}, {2, 30}});
        if (GetParam().library_exists) {
            put_library(other_records(3));
            CDLFILE_Read(1);  // the disc's own record among them
            put_library(read_host_file(kLibrary) + other_records(2));
        }
        old_ = read_host_file(kLibrary);
        arm_disk_faults(0);
        GetParam().run();
        new_ = read_host_file(kLibrary);
        steps_ = disk_faults.steps;
        ASSERT_NE(new_, old_);
        rename_at_ = int(std::find(steps_.begin(), steps_.end(), "rename") - steps_.begin()) + 1;
        ASSERT_LE(rename_at_, int(steps_.size())) << "the library is replaced by a rename";
    }
    void TearDown() override {
        set_disk_step_hook(nullptr);
        LibraryDisc::TearDown();
    }

    // Up to its rename the old library stands; from it on, the new one.
    const std::string& expected_after(int step) const { return step <= rename_at_ ? old_ : new_; }

    std::string old_, new_;
    std::vector<std::string> steps_;
    int rename_at_ = 0;
};

TEST_P(LibraryUnderFaults, AFailingStepLeavesTheOldOrNewLibraryWhole) {
    for (int error : {ENOSPC, EIO}) {
        for (int step = 1; step <= int(steps_.size()); ++step) {
            put_library(old_);
            arm_disk_faults(step);
            disk_faults.error = error;
            GetParam().run();
            EXPECT_EQ(read_host_file(kLibrary), expected_after(step)) << "failed " << steps_[size_t(step - 1)];
            EXPECT_EQ(work_files_left(), 0) << "a failed save cleans up after itself: " << steps_[size_t(step - 1)];
        }
    }
    // The next write without a fault succeeds.
    arm_disk_faults(0);
    GetParam().run();
    EXPECT_EQ(read_host_file(kLibrary), new_);
}

TEST_P(LibraryUnderFaults, AKillAtAnyStepLeavesTheOldOrNewLibraryWhole) {
    for (int step = 1; step <= int(steps_.size()); ++step) {
        put_library(old_);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            arm_disk_faults(step, true);
            GetParam().run();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed at " << steps_[size_t(step - 1)];
        EXPECT_EQ(read_host_file(kLibrary), expected_after(step)) << "killed at " << steps_[size_t(step - 1)];
    }
    // A work file left by the kill does not hold up the next save, and the
    // next start removes it.
    set_disk_step_hook(nullptr);
    GetParam().run();
    EXPECT_EQ(read_host_file(kLibrary), new_);
    library_tidy_after_killed_save();
    EXPECT_EQ(work_files_left(), 0);
}

INSTANTIATE_TEST_SUITE_P(Writes, LibraryUnderFaults, testing::ValuesIn(kWrites),
                         [](const testing::TestParamInfo<LibraryWrite>& info) { return info.param.name; });

// A real full disk: the library on a small RAM disk, the free space taken
// by a filler, from none up to room for the save's two files.
class FullDisk : public LibraryDisc {};

TEST_F(FullDisk, ASaveOnAFullDiskLeavesTheOldLibraryAndSucceedsWithRoom) {
    insert({{4, 5}, {3, 0}, {2, 30}});
    const std::string old = other_records(300);
    put_library(old);
    kWrites[0].run();
    const std::string saved = read_host_file(kLibrary);
    ASSERT_NE(saved, old);

    std::filesystem::create_directory("disk");
    if (!mount_small_disk("disk", 256 * 1024)) GTEST_SKIP() << "no RAM disk can be mounted here";
    std::filesystem::current_path("disk");
    const long needed = 2 * long(saved.size()) + 8192;  // the work file and the new library
    for (long room = 0; room <= needed; room += 4096) {
        std::filesystem::remove("filler");
        put_library(old);
        const long filler = free_bytes(".") - room;
        ASSERT_GE(filler, 0);
        write_host_file("filler", std::string(size_t(filler), 'x'));
        kWrites[0].run();
        const std::string library = read_host_file(kLibrary);
        EXPECT_TRUE(library == old || library == saved) << room << " bytes free";
        if (room == 0) {
            EXPECT_EQ(library, old) << "a save with no room keeps the old library";
        }
        if (room == needed) {
            EXPECT_EQ(library, saved) << "a save with room writes the new library";
        }
        EXPECT_EQ(work_files_left(), 0) << room << " bytes free";
    }
    std::filesystem::current_path("..");
    umount("disk");
}

// The library of several names (a hard link in another folder of the same
// disk) is rewritten in place: on a full disk the run leaves it old or new,
// so does the next start with the disk still full, and the next once there
// is room; no journal outlives a rewrite that ended.
TEST_F(FullDisk, AHardLinkedLibraryOnAFullDiskIsNeverLeftTorn) {
    insert({{4, 5}, {3, 0}, {2, 30}});
    // The disc's record (323 bytes) makes the library reach into a page the
    // old one did not use: the disk must give room for the growth.
    int count = 300;
    while (other_records(count).size() % 4096 < 4096 - 200) ++count;
    const std::string old = other_records(count);
    std::filesystem::create_directory("disk");
    if (!mount_small_disk("disk", 512 * 1024)) GTEST_SKIP() << "no RAM disk can be mounted here";
    std::filesystem::current_path("disk");
    std::filesystem::create_directory("elsewhere");
    const auto put_linked = [&] {
        std::error_code ignored;
        std::filesystem::remove("elsewhere/also.cdl", ignored);
        put_library(old);
        std::filesystem::create_hard_link(kLibrary, "elsewhere/also.cdl");
    };
    put_linked();
    kWrites[0].run();
    const std::string saved = read_host_file(kLibrary);
    ASSERT_GT(saved.size(), old.size()) << "the rewrite must grow the file";
    // The journal, the backup's copy and the growth of the library.
    const long needed = 2 * long(saved.size()) + long(old.size()) + 16384;
    for (long room = 0; room <= needed; room += 4096) {
        std::error_code ignored;
        std::filesystem::remove("filler", ignored);
        put_linked();
        write_host_file("filler", std::string(size_t(std::max(0L, free_bytes(".") - room)), 'x'));
        kWrites[0].run();
        const std::string after_run = read_host_file(kLibrary);
        EXPECT_TRUE(after_run == old || after_run == saved) << room << " bytes free: torn by the run";
        EXPECT_EQ(read_host_file("elsewhere/also.cdl"), after_run) << "still one file";
        library_tidy_after_killed_save();  // the next start, the disk still full
        const std::string after_start = read_host_file(kLibrary);
        EXPECT_TRUE(after_start == old || after_start == saved) << room << " bytes free: torn at the next start";
        std::filesystem::remove("filler");
        library_tidy_after_killed_save();  // and once there is room
        const std::string with_room = read_host_file(kLibrary);
        EXPECT_TRUE(with_room == old || with_room == saved) << room << " bytes free: torn with room";
        EXPECT_EQ(work_files_left(), 0) << room << " bytes free";
        if (room == 0) {
            EXPECT_EQ(with_room, old) << "a save with no room keeps the old library";
        }
        if (room == needed) {
            EXPECT_EQ(after_run, saved) << "a save with room writes the new library";
        }
    }
    std::filesystem::current_path("..");
    umount("disk");
}

}  // namespace
