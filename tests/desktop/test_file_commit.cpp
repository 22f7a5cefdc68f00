// The durable replacement of a file as users keep it: links stay links,
// hard links stay one file, mode and owner stay, work files are made
// exclusively beside the real file, and a killed rewrite is tidied up.
#include "desktop/file_commit.h"
#include "desktop/file_commit_testing.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

bool write_text(const char* text, FILE* file) { return std::fputs(text, file) >= 0; }

bool replace_with(const char* path, const char* text, const char* backup = "lib.bak") {
    return replace_file(path, backup, [text](FILE* file) { return write_text(text, file); });
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat stat_of(const char* path) {
    struct stat info {};
    lstat(path, &info);
    return info;
}

}  // namespace

TEST(FileCommit, KeepsWhatTheUserSetUp) {
    const struct {
        const char* what;
        void (*set_up)();
        const char* read_as;  // where the new text must be seen
        const char* also;     // another name that must see it (or none)
    } cases[] = {
        {"a plain file", [] { write_host_file("lib.cdl", "old"); }, "lib.cdl", nullptr},
        {"a link to a file in another folder",
         [] {
             fs::create_directory("sync");
             write_host_file("sync/real.cdl", "old");
             fs::create_symlink("sync/real.cdl", "lib.cdl");
         },
         "sync/real.cdl", "lib.cdl"},
        {"a chain of two links",
         [] {
             fs::create_directory("sync");
             write_host_file("sync/real.cdl", "old");
             fs::create_symlink("real.cdl", "sync/middle.cdl");
             fs::create_symlink("sync/middle.cdl", "lib.cdl");
         },
         "sync/real.cdl", "lib.cdl"},
        {"a hard link",
         [] {
             fs::create_directory("sync");
             write_host_file("sync/real.cdl", "old");
             fs::create_hard_link("sync/real.cdl", "lib.cdl");
         },
         "sync/real.cdl", "lib.cdl"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        c.set_up();
        chmod(fs::path(c.read_as).c_str(), 0640);
        const struct stat before = stat_of(c.read_as);
        const bool link_before = fs::is_symlink("lib.cdl");
        ASSERT_TRUE(replace_with("lib.cdl", "new")) << c.what;
        EXPECT_EQ(read_host_file(c.read_as), "new") << c.what;
        if (c.also) {
            EXPECT_EQ(read_host_file(c.also), "new") << c.what;
        }
        EXPECT_EQ(fs::is_symlink("lib.cdl"), link_before) << c.what << ": a link stays a link";
        const struct stat after = stat_of(c.read_as);
        EXPECT_EQ(after.st_mode & 07777, 0640u) << c.what;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.what;
        EXPECT_EQ(after.st_gid, before.st_gid) << c.what;
        EXPECT_EQ(after.st_nlink, before.st_nlink) << c.what << ": every name is the same file";
        EXPECT_EQ(read_host_file("lib.bak"), "old") << c.what;
        EXPECT_EQ(stat_of("lib.bak").st_mode & 07777, 0640u) << c.what;
        // Nothing but the files of the set-up and the backup.
        for (const char* folder : {".", "sync"}) {
            if (!fs::exists(folder)) continue;
            for (const std::string& name : names_in(folder)) {
                EXPECT_TRUE(name.find(".tmp") == std::string::npos && name.find(".new") == std::string::npos)
                    << c.what << ": " << name << " left in " << folder;
            }
        }
    }
}

TEST(FileCommit, ANewFileGetsTheModeTheUmaskAllowsAndNoBackup) {
    ScratchDir dir;
    const mode_t mask = umask(027);
    ASSERT_TRUE(replace_with("lib.cdl", "first"));
    umask(mask);
    EXPECT_EQ(stat_of("lib.cdl").st_mode & 07777, 0640u);
    EXPECT_EQ(names_in("."), std::vector<std::string>{"lib.cdl"});
}

TEST(FileCommit, ALinkPlantedAtAnyWorkOrBackupNameIsNeverFollowed) {
    ScratchDir dir;
    write_host_file("victim", "untouched");
    write_host_file("lib.cdl", "old");
    // Links at the fixed names work files once had and at the backup's
    // name; the fresh names are created exclusively, so no link there could
    // be followed either.
    for (const char* name : {"lib.cdl.tmp", "tondbak.cdl", "tond.$$$", "lib.bak"}) fs::create_symlink("victim", name);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(replace_with("lib.cdl", ("text " + std::to_string(i)).c_str()));
    EXPECT_EQ(read_host_file("victim"), "untouched");
    EXPECT_EQ(read_host_file("lib.cdl"), "text 19");
    EXPECT_FALSE(fs::is_symlink("lib.bak")) << "the backup replaces the link planted at its name";
}

TEST(FileCommit, AKilledRewriteOfAHardLinkedFileIsFinishedAtTheNextStart) {
    // Kill the rewrite at every step it takes; the next start's tidy-up
    // leaves the file with its old or new text whole, still one file.
    static std::vector<std::string> steps;
    static int kill_at = 0;
    set_disk_step_hook([](const char* step) {
        steps.push_back(step);
        if (int(steps.size()) == kill_at) std::raise(SIGKILL);
        return true;
    });
    const std::string old_text(100000, 'o');
    const std::string new_text(150000, 'n');
    ScratchDir dir;
    for (kill_at = 1;; ++kill_at) {
        fs::remove_all("sync");
        fs::remove("lib.cdl");
        fs::create_directory("sync");
        write_host_file("sync/real.cdl", old_text);
        fs::create_hard_link("sync/real.cdl", "lib.cdl");
        steps.clear();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            replace_with("lib.cdl", new_text.c_str());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) break;  // no step left to kill at
        recover_replaced_file("lib.cdl", "lib.bak");
        const std::string text = read_host_file("lib.cdl");
        EXPECT_TRUE(text == old_text || text == new_text) << "killed at step " << kill_at;
        EXPECT_EQ(stat_of("lib.cdl").st_nlink, 2u) << "killed at step " << kill_at;
        for (const char* folder : {".", "sync"}) {
            for (const std::string& name : names_in(folder)) {
                EXPECT_TRUE(name.find(".tmp") == std::string::npos && name.find(".new") == std::string::npos)
                    << name << " left after a kill at step " << kill_at;
            }
        }
    }
    EXPECT_GT(kill_at, 5) << "the rewrite takes its steps";
    set_disk_step_hook(nullptr);
}

TEST(FileCommit, TheTidyUpLeavesTheWorkFilesOfARunningWriterAndOthersAlone) {
    ScratchDir dir;
    write_host_file("lib.cdl", "text");
    const std::string mine = "lib.cdl." + std::to_string(getppid()) + ".abcdef.tmp";  // a writer that runs
    const std::string dead = "lib.cdl.999999999.abcdef.tmp";
    const std::string dead_backup = "lib.bak.999999999.abcdef.tmp";
    for (const std::string& name : {mine, dead, dead_backup, std::string("lib.cdl.notes")}) write_host_file(name, "x");
    recover_replaced_file("lib.cdl", "lib.bak");
    EXPECT_EQ(names_in("."), (std::vector<std::string>{"lib.cdl", mine, "lib.cdl.notes"}));
}

TEST(FileCommit, AFileThatIsNoRegularFileIsNotReplaced) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo("lib.cdl", 0600), 0);
    EXPECT_FALSE(replace_with("lib.cdl", "new"));
    EXPECT_TRUE(fs::is_fifo("lib.cdl"));
    EXPECT_EQ(names_in("."), std::vector<std::string>{"lib.cdl"});
}

namespace {

// Steps of the hook from `fail_from` on fail with ENOSPC (0: none fails);
// `fail_count` of them, or all when it is 0.
struct FailingSteps {
    std::vector<std::string> steps;
    int fail_from = 0;
    int fail_count = 0;
} failing;

bool failing_step(const char* step) {
    failing.steps.push_back(step);
    const int n = int(failing.steps.size());
    if (failing.fail_from == 0 || n < failing.fail_from) return true;
    if (failing.fail_count > 0 && n >= failing.fail_from + failing.fail_count) return true;
    errno = ENOSPC;
    return false;
}

void hard_linked_library(const std::string& text) {
    fs::remove_all("sync");
    fs::remove("lib.cdl");
    fs::remove("lib.bak");
    fs::create_directory("sync");
    write_host_file("sync/real.cdl", text);
    fs::create_hard_link("sync/real.cdl", "lib.cdl");
}

bool journal_left() {
    for (const char* folder : {".", "sync"}) {
        for (const std::string& name : names_in(folder)) {
            if (name.find(".new") != std::string::npos) return true;
        }
    }
    return false;
}

// A file of two names, rewritten in place under the failing hook: the
// steps a rewrite takes when nothing fails.
class HardLinkedRewrite : public testing::Test {
protected:
    void SetUp() override {
        set_disk_step_hook(failing_step);
        hard_linked_library(old_text);
        failing = {};
        ASSERT_TRUE(replace_with("lib.cdl", new_text.c_str()));
        steps = failing.steps;
    }
    void TearDown() override { set_disk_step_hook(nullptr); }

    const std::string old_text = std::string(100000, 'o');
    const std::string new_text = std::string(150000, 'n');
    ScratchDir dir;
    std::vector<std::string> steps;
};

}  // namespace

// A rewrite in place that fails at any step leaves the file whole: undone
// at once from the backup when its bytes had begun to change, the journal
// then dropped; the save says it failed unless the new text is in place.
TEST_F(HardLinkedRewrite, AFailedRewriteOfAHardLinkedFileIsUndoneAtOnce) {
    ASSERT_NE(std::find(steps.begin(), steps.end(), "reserve"), steps.end());
    for (int step = 1; step <= int(steps.size()); ++step) {
        hard_linked_library(old_text);
        failing = {{}, step, 1};
        errno = 0;
        const bool replaced = replace_with("lib.cdl", new_text.c_str());
        const std::string text = read_host_file("lib.cdl");
        EXPECT_EQ(text, replaced ? new_text : old_text) << "failed at " << steps[size_t(step - 1)];
        if (!replaced) {
            EXPECT_EQ(errno, ENOSPC) << "failed at " << steps[size_t(step - 1)];
        }
        EXPECT_EQ(stat_of("lib.cdl").st_nlink, 2u);
        EXPECT_FALSE(journal_left()) << "failed at " << steps[size_t(step - 1)];
    }
}

// When the disk refuses everything once the rewrite has begun, not even the
// undo can be written: the journal stays, and the next save of the run, or
// the next start, finishes the rewrite before anything else; a start that
// cannot finish it either keeps the journal for the one after.
TEST_F(HardLinkedRewrite, ARewriteThatCannotBeUndoneKeepsItsJournalUntilItIsFinished) {
    const int first_copy_in_place =
        int(std::find(std::find(steps.begin(), steps.end(), "reserve"), steps.end(), "copy") - steps.begin()) + 2;

    // The next save of the same run.
    hard_linked_library(old_text);
    failing = {{}, first_copy_in_place, 0};
    EXPECT_FALSE(replace_with("lib.cdl", new_text.c_str()));
    EXPECT_TRUE(journal_left());
    failing = {};
    EXPECT_TRUE(replace_with("lib.cdl", "third"));
    EXPECT_EQ(read_host_file("lib.cdl"), "third");
    EXPECT_EQ(read_host_file("lib.bak"), new_text) << "the pending rewrite was finished first";
    EXPECT_FALSE(journal_left());

    // The next start, first with the disk still refusing, then with room.
    hard_linked_library(old_text);
    failing = {{}, first_copy_in_place, 0};
    EXPECT_FALSE(replace_with("lib.cdl", new_text.c_str()));
    // The tidy-up at start takes a journal of this process's id for one of
    // an earlier run.
    failing = {{}, 1, 0};
    EXPECT_FALSE(recover_replaced_file("lib.cdl", "lib.bak"));
    EXPECT_TRUE(journal_left()) << "a replay that cannot finish keeps its journal";
    failing = {};
    EXPECT_TRUE(recover_replaced_file("lib.cdl", "lib.bak"));
    EXPECT_EQ(read_host_file("lib.cdl"), new_text);
    EXPECT_FALSE(journal_left());
}
