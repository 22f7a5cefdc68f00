// The floors of the source tree, read from its includes. From the bottom:
// the pure helpers of src/base; the host and the media; the PC (which drives
// the host through its backend face) and the desktop's services; the system's
// floors, which reach the PC's public headers and a short list of desktop
// faces only; and the composition roots (src/app, each tool's main.cpp),
// which start every floor. The player and the library call each other in the
// drive poll: the one cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSources = fs::path(VELCORA_SOURCE_DIR) / "src";

// The pure helpers every floor may use, by their path under src/ without
// the extension; the rest of src/base is the system's own base.
const std::set<std::string> kHelpers = {
    "base/audio_sectors", "base/cp932_tables", "base/line_feeds", "base/regular_file", "base/shift_jis",
    "base/text_encoding",
};

// The floors each floor may include besides itself. "root" is the
// composition roots.
const std::set<std::string> kSystemFloors = {"base", "lyrics", "cd",      "gui",   "look",
                                             "sound", "player", "library", "tools"};
const std::map<std::string, std::set<std::string>> kFloors = {
    {"helpers", {}},
    {"host", {"helpers"}},
    {"media", {"helpers"}},
    {"pc", {"helpers", "host", "media"}},
    {"desktop", {"helpers", "host", "media"}},
    {"base", {"helpers", "pc"}},
    {"lyrics", {"helpers", "base", "pc"}},
    {"cd", {"helpers", "base", "pc"}},
    {"gui", {"helpers", "base", "pc"}},
    {"look", {"helpers", "base", "gui", "pc"}},
    {"sound", {"helpers", "base", "gui", "pc"}},
    {"player", {"helpers", "base", "cd", "gui", "library", "look", "sound", "pc", "desktop"}},
    {"library", {"helpers", "base", "cd", "gui", "lyrics", "player", "pc", "desktop"}},
    {"tools", {"helpers", "base", "cd", "gui", "lyrics", "pc"}},
    {"root", {"helpers", "host", "media", "pc", "desktop", "base", "lyrics", "cd", "gui", "look", "sound",
              "player", "library", "tools"}},
};
// The poll's cycle: the library includes the player, which includes it.
const std::pair<std::string, std::string> kPollCycle = {"library", "player"};

// What the system may include of the PC: its devices' and services' public
// headers, the faces of what the drive knows of its disc and of the meter's
// rest (not the graphics library's insides, nor the CD audio's wiring).
const std::set<std::string> kPcPublic = {
    "pc/bios.h",    "pc/calendar.h",   "pc/cdrom.h",  "pc/clock.h", "pc/console.h", "pc/cpu.h",
    "pc/dma.h",     "pc/dosfs.h",      "pc/dosv.h",   "pc/dpmi.h",  "pc/drive_disc_info.h",
    "pc/grx.h",     "pc/machine.h",    "pc/meter_rest.h", "pc/mscdex.h", "pc/pic.h", "pc/sb16.h",
};
// What the system may include of the desktop: the remote control, the
// durable save and the look-up of new discs. The library folder (home.h) is
// the composition root's.
const std::set<std::string> kDesktopFaces = {"desktop/file_commit.h", "desktop/lookup.h", "desktop/media_remote.h"};
// What the PC and the desktop may include of the host: its backend face and
// the services behind it, not the window's, the events' or the frame's insides.
const std::set<std::string> kHostFaces = {
    "host/audio_device.h", "host/backend.h", "host/host.h",    "host/live_audio.h",  "host/main_thread.h",
    "host/pass_pacing.h",  "host/png_file.h", "host/script.h", "host/unifont.h", "host/wav_file.h",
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

// The floor of a file or header under src/.
std::string floor_of(const std::string& path) {
    const std::string folder = path.substr(0, path.find('/'));
    const std::string stem = fs::path(path).replace_extension().string();
    if (kHelpers.count(stem)) return "helpers";
    if (folder == "app" || (folder == "tools" && fs::path(path).filename() == "main.cpp")) return "root";
    return folder;
}

// The floors each floor includes, as the sources say.
std::map<std::string, std::set<std::string>> floor_graph() {
    std::map<std::string, std::set<std::string>> graph;
    for (const Include& include : includes_under(kSources)) {
        if (include.angled) continue;
        const std::string from = floor_of(include.file), to = floor_of(include.header);
        if (from != to) graph[from].insert(to);
    }
    return graph;
}

}  // namespace

TEST(Floors, OnlyTheFloorsBelowTheSystemIncludeHeadersBeyondTheCppLibrary) {
    for (const Include& include : includes_under(kSources)) {
        const std::string floor = floor_of(include.file);
        if (floor == "pc" || floor == "host" || floor == "media" || floor == "desktop" || floor == "helpers" ||
            !include.angled)
            continue;
        EXPECT_TRUE(kStandardHeaders.count(include.header)) << include.file << " includes <" << include.header << ">";
    }
}

TEST(Floors, EachFloorIncludesOnlyTheFloorsItStandsOn) {
    for (const Include& include : includes_under(kSources)) {
        if (include.angled) continue;
        const std::string from = floor_of(include.file);
        const std::string to = floor_of(include.header);
        ASSERT_TRUE(kFloors.count(from)) << "src/" << include.file << " has no floor in this table";
        if (to == from) continue;
        EXPECT_TRUE(kFloors.at(from).count(to)) << include.file << " includes \"" << include.header << "\"";
    }
}

// Through a floor's public headers only: the system reaches the PC's and the
// named desktop faces, the PC and the desktop the host's face.
TEST(Floors, FloorsMeetThroughTheirPublicHeaders) {
    for (const Include& include : includes_under(kSources)) {
        if (include.angled) continue;
        const std::string from = floor_of(include.file);
        const std::string to = floor_of(include.header);
        if (to == from || from == "root") continue;
        if (kSystemFloors.count(from) && to == "pc") {
            EXPECT_TRUE(kPcPublic.count(include.header)) << include.file << " includes \"" << include.header << "\"";
        }
        if (kSystemFloors.count(from) && to == "desktop") {
            EXPECT_TRUE(kDesktopFaces.count(include.header))
                << include.file << " includes \"" << include.header << "\"";
        }
        if (to == "host") {
            EXPECT_TRUE(kHostFaces.count(include.header)) << include.file << " includes \"" << include.header << "\"";
        }
    }
}

// The table itself runs one way: without the poll's edge no floor reaches
// itself again, so the includes it allows hold one cycle at most.
TEST(Floors, TheFloorsRunOneWayButForThePoll) {
    std::map<std::string, int> state;  // 1: on the path, 2: done
    std::function<void(const std::string&, std::vector<std::string>&)> visit =
        [&](const std::string& floor, std::vector<std::string>& path) {
            state[floor] = 1;
            path.push_back(floor);
            for (const std::string& below : kFloors.at(floor)) {
                if (std::make_pair(floor, below) == kPollCycle) continue;
                ASSERT_TRUE(kFloors.count(below)) << below;
                if (state[below] == 1) {
                    std::string cycle;
                    for (const std::string& on : path) cycle += on + " -> ";
                    ADD_FAILURE() << "a cycle: " << cycle << below;
                } else if (state[below] == 0) {
                    visit(below, path);
                }
            }
            path.pop_back();
            state[floor] = 2;
        };
    for (const auto& [floor, below] : kFloors) {
        std::vector<std::string> path;
        if (state[floor] == 0) visit(floor, path);
    }
    // And the sources hold the poll's cycle and no other pair of floors
    // that include each other.
    const auto graph = floor_graph();
    for (const auto& [from, tos] : graph) {
        for (const std::string& to : tos) {
            if (from >= to || !graph.count(to) || !graph.at(to).count(from)) continue;
            EXPECT_EQ(std::make_pair(from, to), kPollCycle) << from << " and " << to << " include each other";
        }
    }
}
