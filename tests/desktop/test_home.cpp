#include "desktop/home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The defaults the build writes beside the programs, which the test program
// (build/tests/) finds as ../share/velcora.
const fs::path kBuildDefaults = fs::path(VELCORA_BUILD_DIR) / "share/velcora";
const std::vector<std::string> kDefaultFiles = {"Velcora.ini", "color.set", "l.oj", "wl.oj"};

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A started-from folder and a user's home in a scratch folder, with
// VELCORA_HOME and XDG_DATA_HOME unset.
struct Machine {
    ScratchDir scratch;
    fs::path start = fs::current_path() / "start";
    fs::path home = fs::current_path() / "home";
    Machine() {
        fs::create_directories(start);
        fs::create_directories(home);
        fs::current_path(start);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        unsetenv("VELCORA_HOME");
    }
};

struct Choice {
    bool ok = false;
    std::string folder;
    std::string err;
};

Choice choose() {
    Choice choice;
    testing::internal::CaptureStderr();
    choice.ok = home_choose(&choice.folder);
    choice.err = testing::internal::GetCapturedStderr();
    return choice;
}

}  // namespace

// The current folder is the library when it holds either file, in any case
// of its name; nothing is made elsewhere and nothing is said.
TEST(Home, CurrentFolderWithSettingsOrLibraryStays) {
    for (const char* name : {"Velcora.ini", "VELCORA.INI", "tond.cdl", "TOND.CDL"}) {
        Machine machine;
        write_host_file(name, "x");
        const Choice choice = choose();
        EXPECT_TRUE(choice.ok) << name;
        EXPECT_EQ(choice.folder, "") << name;
        EXPECT_EQ(choice.err, "") << name;
        EXPECT_FALSE(fs::exists(machine.home / ".local")) << name;
    }
}

// VELCORA_HOME wins over a library in the current folder and is used as it
// is (not seeded); one that is not a folder is refused with a line.
TEST(Home, VelcoraHomeIsUsedAsItIs) {
    Machine machine;
    write_host_file("Velcora.ini", "x");
    fs::create_directories(machine.home / "cds");
    setenv("VELCORA_HOME", (machine.home / "cds").c_str(), 1);
    Choice choice = choose();
    EXPECT_TRUE(choice.ok);
    EXPECT_EQ(choice.folder, (machine.home / "cds").string());
    EXPECT_TRUE(names_in(machine.home / "cds").empty());

    setenv("VELCORA_HOME", (machine.home / "missing").c_str(), 1);
    choice = choose();
    EXPECT_FALSE(choice.ok);
    EXPECT_EQ(choice.folder, "");
    EXPECT_NE(choice.err.find("VELCORA_HOME=" + (machine.home / "missing").string() + " is not a folder"),
              std::string::npos)
        << choice.err;
}

// An empty start folder: the data folder is made and seeded with the
// defaults byte for byte, one line names it, and the start folder stays
// empty. XDG_DATA_HOME counts only when absolute.
TEST(Home, EmptyFolderMakesAndSeedsTheDataFolder) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;  // under the scratch folder's home/
    };
    for (const Case& c : {Case{nullptr, ".local/share/velcora"}, Case{"relative/data", ".local/share/velcora"},
                          Case{"ABS", "xdg/velcora"}}) {
        Machine machine;
        if (c.xdg != nullptr) {
            const std::string xdg = std::string(c.xdg) == "ABS" ? (machine.home / "xdg").string() : c.xdg;
            setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        }
        const fs::path data = machine.home / c.expected;
        const Choice choice = choose();
        ASSERT_TRUE(choice.ok) << choice.err;
        EXPECT_EQ(choice.folder, data.string());
        EXPECT_EQ(choice.err, "home: made the library folder " + data.string() + " with the default settings of " +
                                  fs::canonical(kBuildDefaults).string() + "\n");
        EXPECT_EQ(names_in(data), (std::vector<std::string>{"Velcora.ini", "color.set", "l.oj", "wl.oj"}));
        for (const std::string& name : kDefaultFiles) {
            EXPECT_TRUE(read_host_file(data / name) == read_host_file(kBuildDefaults / name)) << name;
        }
        EXPECT_TRUE(names_in(machine.start).empty());
        EXPECT_EQ(fs::current_path(), machine.start) << "choosing does not move";
    }
}

// A data folder that exists is the user's: used as found, nothing added or
// replaced, nothing said.
TEST(Home, ExistingDataFolderIsNotSeededAgain) {
    Machine machine;
    const fs::path data = machine.home / ".local/share/velcora";
    fs::create_directories(data);
    write_host_file(data / "color.set", "mine");
    const Choice choice = choose();
    EXPECT_TRUE(choice.ok);
    EXPECT_EQ(choice.folder, data.string());
    EXPECT_EQ(choice.err, "");
    EXPECT_EQ(names_in(data), std::vector<std::string>{"color.set"});
    EXPECT_EQ(read_host_file(data / "color.set"), "mine");
}

// A data folder that cannot be made (a file stands in its way), and no home
// at all: refused with a line, the start folder untouched.
TEST(Home, DataFolderThatCannotBeMadeIsRefused) {
    Machine machine;
    write_host_file(machine.home / ".local", "a file");
    Choice choice = choose();
    EXPECT_FALSE(choice.ok);
    EXPECT_NE(choice.err.find("home: cannot make the library folder " + (machine.home / ".local/share/velcora").string()),
              std::string::npos)
        << choice.err;

    unsetenv("HOME");
    choice = choose();
    EXPECT_FALSE(choice.ok);
    EXPECT_NE(choice.err.find("set VELCORA_HOME"), std::string::npos) << choice.err;
    EXPECT_TRUE(names_in(machine.start).empty());
}

TEST(Home, EnterMovesIntoTheFolderOrSaysWhyNot) {
    Machine machine;
    EXPECT_TRUE(home_enter(""));
    EXPECT_EQ(fs::current_path(), machine.start);
    EXPECT_TRUE(home_enter(machine.home.string()));
    EXPECT_EQ(fs::current_path(), machine.home);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(home_enter((machine.home / "missing").string()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("home: cannot enter the library folder"), std::string::npos);
    EXPECT_EQ(fs::current_path(), machine.home);
}
