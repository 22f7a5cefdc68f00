// The openers of files the program did not make itself: inputs are read
// only when regular, and a new file is never written through a name that
// was there first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "base/regular_file.h"
#include "scratch_dir.h"

namespace {

void write_raw(const char* path, const char* text) {
    FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
}

TEST(RegularFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    ScratchDir dir;
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    bool not_regular = false;
    EXPECT_EQ(open_regular_file("pipe", &not_regular), -1);
    EXPECT_TRUE(not_regular);
    std::string text, problem;
    EXPECT_FALSE(read_regular_file("pipe", 100, &text, &problem));
    EXPECT_EQ(problem, "not a regular file");
}

TEST(RegularFile, ANewFileIsMadeOnlyWhereNothingIsYet) {
    ScratchDir dir;
    const int fd = create_new_file("fresh", 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    struct stat info;
    ASSERT_EQ(lstat("fresh", &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));

    write_raw("kept", "old");
    errno = 0;
    EXPECT_EQ(create_new_file("kept"), -1);
    EXPECT_EQ(errno, EEXIST);
    std::string text, problem;
    ASSERT_TRUE(read_regular_file("kept", 100, &text, &problem));
    EXPECT_EQ(text, "old");
}

// A link planted at the name, to a file or to nowhere yet, is never followed:
// neither the file it names nor a new one where it points is written.
TEST(RegularFile, ALinkAtTheNameIsNeverWrittenThrough) {
    ScratchDir dir;
    write_raw("target", "theirs");
    ASSERT_EQ(symlink("target", "to_file"), 0);
    ASSERT_EQ(symlink("elsewhere", "dangling"), 0);
    for (const char* name : {"to_file", "dangling"}) {
        errno = 0;
        EXPECT_EQ(create_new_file(name), -1) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_FALSE(std::filesystem::exists("elsewhere"));
    std::string text, problem;
    ASSERT_TRUE(read_regular_file("target", 100, &text, &problem));
    EXPECT_EQ(text, "theirs");
}

}  // namespace
