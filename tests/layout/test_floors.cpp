// The floors of the source tree, read from its includes: the virtual PC is
// the only place that includes the host's headers (the build gives nothing
// above it their include paths), the system's code includes only the C++
// library and its own headers, and each folder includes only the folders
// below it. The player and the library call each other in the drive poll:
// that is the one cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(VELCORA_SOURCE_DIR) / "src";

// The folders each folder of src/ may include besides itself.
const std::map<std::string, std::set<std::string>> kFloors = {
    {"pc", {"host", "media", "desktop", "base"}},
    {"host", {"pc", "base", "media", "desktop"}},
    {"media", {"pc", "base"}},
    {"desktop", {"pc", "host", "base"}},
    {"base", {"pc", "host", "media", "desktop"}},
    {"cd", {"pc", "host", "media", "desktop"}},
    {"lyrics", {"base", "pc", "host", "media", "desktop"}},
    {"gui", {"base", "pc", "host", "media", "desktop"}},
    {"look", {"base", "gui", "pc", "host", "media", "desktop"}},
    {"sound", {"base", "gui", "pc", "host", "media", "desktop"}},
    {"player", {"base", "cd", "gui", "library", "look", "pc", "host", "media", "desktop", "sound"}},
    {"library", {"base", "cd", "gui", "lyrics", "pc", "host", "media", "desktop", "player"}},
    {"app", {"base", "cd", "gui", "library", "look", "lyrics", "pc", "host", "media", "desktop", "player", "sound"}},
    {"tools", {"base", "cd", "gui", "lyrics", "pc", "host", "media", "desktop"}},
};

const std::set<std::string> kStandardHeaders = {
    "algorithm", "any", "array", "atomic", "bit", "bitset", "cassert", "cctype", "cerrno", "cfloat",
    "charconv", "chrono", "cinttypes", "climits", "clocale", "cmath", "compare", "concepts", "csetjmp",
    "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar",
    "cwchar", "cwctype", "deque", "exception", "filesystem", "fstream", "functional", "initializer_list",
    "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator", "limits", "list", "locale", "map",
    "memory", "mutex", "new", "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges",
    "ratio", "regex", "set", "span", "sstream", "stack", "stdexcept", "streambuf", "string",
    "string_view", "system_error", "thread", "tuple", "type_traits", "typeinfo", "unordered_map",
    "unordered_set", "utility", "variant", "vector", "version",
};

struct Include {
    std::string file;  // relative to src/
    std::string header;
    bool angled;
};

std::vector<Include> includes_under(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
    std::vector<Include> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (std::regex_search(line, match, include)) {
                found.push_back({fs::relative(entry.path(), kSources).string(), match[2], match[1] == "<"});
            }
        }
    }
    return found;
}

std::string folder_of(const std::string& path) { return path.substr(0, path.find('/')); }

}  // namespace

TEST(Floors, OnlyTheVirtualPcIncludesHeadersBeyondTheCppLibrary) {
    for (const Include& include : includes_under(kSources)) {
        const std::string floor = folder_of(include.file);
        if (floor == "pc" || floor == "host" || floor == "media" || floor == "desktop" || !include.angled) continue;
        if (include.file == "base/line_feeds.cpp" || include.file == "base/regular_file.cpp" ||
            include.file == "base/text_encoding.cpp")
            continue;
        EXPECT_TRUE(kStandardHeaders.count(include.header)) << include.file << " includes <" << include.header << ">";
    }
}

TEST(Floors, EachFolderIncludesOnlyTheFoldersBelowIt) {
    for (const Include& include : includes_under(kSources)) {
        if (include.angled) continue;
        const std::string from = folder_of(include.file);
        const std::string to = folder_of(include.header);
        ASSERT_TRUE(kFloors.count(from)) << "src/" << from << " has no floor in this table";
        if (to == from) continue;
        EXPECT_TRUE(kFloors.at(from).count(to)) << include.file << " includes \"" << include.header << "\"";
    }
}
