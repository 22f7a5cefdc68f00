// The installed programs as a new user meets them: `cmake --install` into a
// temporary prefix, the desktop files checked by the desktop's own
// validators, and the installed player started from an empty folder with a
// fresh home, which makes its library in the user's data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/disc_uri.h"
#include "e2e/support_run.h"
#include "scratch_dir.h"
#include "test_discs.h"

namespace fs = std::filesystem;

namespace {

int run_quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// An install of the build into `prefix`.
void install_into(const fs::path& prefix) {
    const std::string command = "cmake --install '" + std::string(VELCORA_BUILD_DIR) + "' --prefix '" +
                                prefix.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The value of `key=` in a desktop entry's text, split at ';'.
std::vector<std::string> entry_list(const std::string& entry, const std::string& key) {
    std::vector<std::string> items;
    const size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos) return items;
    const size_t begin = at + key.size() + 2;
    std::string item;
    for (size_t i = begin; i < entry.size() && entry[i] != '\n'; ++i) {
        if (entry[i] != ';') {
            item += entry[i];
        } else if (!item.empty()) {
            items.push_back(item);
            item.clear();
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

// Every <mediatype> of the AppStream metadata, in order.
std::vector<std::string> provided_media_types(const std::string& metainfo) {
    std::vector<std::string> types;
    const std::string open = "<mediatype>", close = "</mediatype>";
    for (size_t at = metainfo.find(open); at != std::string::npos; at = metainfo.find(open, at + 1)) {
        const size_t begin = at + open.size();
        types.push_back(metainfo.substr(begin, metainfo.find(close, begin) - begin));
    }
    return types;
}

}  // namespace

// The desktop offers the player for what it opens, and hands it the file:
// the entry's types are the ones the player tells the bus it takes, the
// AppStream metadata provides the same, and the desktop's MIME database
// built from the installed entry names the player for each.
TEST(Install, TheDesktopOffersThePlayerForEveryKindOfDisc) {
    TestFolder folder;
    const fs::path prefix = folder.path() / "prefix";
    install_into(prefix);
    const fs::path applications = prefix / "share/applications";
    const std::string entry = read_host_file(applications / "velcora.desktop");
    const std::vector<std::string> types(std::begin(kDiscMimeTypes), std::end(kDiscMimeTypes));
    EXPECT_EQ(entry_list(entry, "Exec"), std::vector<std::string>{"velcora %U"});
    EXPECT_EQ(entry_list(entry, "MimeType"), types);
    for (const char* must : {"application/x-cue", "x-content/audio-cdda", "inode/directory", "audio/flac"}) {
        EXPECT_NE(std::find(types.begin(), types.end(), must), types.end()) << must;
    }
    EXPECT_EQ(provided_media_types(read_host_file(prefix / "share/metainfo/org.velcora.Velcora.metainfo.xml")), types);

    ASSERT_EQ(run_quietly("update-desktop-database '" + applications.string() + "'"), 0);
    const std::string cache = read_host_file(applications / "mimeinfo.cache");
    for (const std::string& type : types) {
        EXPECT_NE(cache.find("\n" + type + "=velcora.desktop;"), std::string::npos) << type;
    }
}

TEST(Install, PutsEveryPartInItsPlaceAndTheValidatorsPassThem) {
    TestFolder folder;
    const fs::path prefix = folder.path() / "prefix";
    install_into(prefix);
    for (const char* program : {"velcora", "lyrstamp", "lrc2wrd", "wrd2lrc"}) {
        EXPECT_EQ(fs::status(prefix / "bin" / program).permissions() & fs::perms::owner_exec, fs::perms::owner_exec)
            << program;
    }
    EXPECT_EQ(names_in(prefix / "share/velcora"), (std::vector<std::string>{"Velcora.ini", "color.set", "l.oj", "wl.oj"}));
    const fs::path entry = prefix / "share/applications/velcora.desktop";
    const fs::path metainfo = prefix / "share/metainfo/org.velcora.Velcora.metainfo.xml";
    EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/scalable/apps/velcora.svg"));
    EXPECT_EQ(run_quietly("desktop-file-validate '" + entry.string() + "'"), 0);
    EXPECT_EQ(run_quietly("appstreamcli validate --no-net '" + metainfo.string() + "'"), 0);
    for (const char* page : {"velcora", "lyrstamp", "lrc2wrd", "wrd2lrc"}) {
        const fs::path file = prefix / "share/man/man1" / (std::string(page) + ".1.gz");
        ASSERT_TRUE(fs::exists(file)) << page;
        // groff prints every warning on stderr; -z drops the output itself.
        const std::string command = "zcat '" + file.string() + "' | groff -man -ww -z 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        const std::string warnings = read_stream(pipe);
        EXPECT_EQ(pclose(pipe), 0) << page;
        EXPECT_EQ(warnings, "") << page;
    }
}

// The Debian package as a distribution would take it: lintian finds no
// error in it, and its programs are hardened (position-independent, full
// RELRO with bind-now, fortified) and name no prefix they were built for.
TEST(Install, PackageHasNoLintianErrorAndHardenedPrograms) {
    TestFolder folder;
    const std::string build = VELCORA_BUILD_DIR;
    const std::string packing = "cd '" + folder.path().string() + "' && cpack -G DEB --config '" + build +
                                "/CPackConfig.cmake' -B '" + folder.path().string() + "'";
    ASSERT_EQ(run_quietly(packing), 0) << packing;
    std::string deb;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    }
    ASSERT_FALSE(deb.empty()) << "cpack wrote no package";

    FILE* pipe = popen(("lintian --no-tag-display-limit '" + deb + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    const std::string report = read_stream(pipe);
    pclose(pipe);
    EXPECT_EQ(report.find("E: "), std::string::npos) << report;
    EXPECT_EQ(report.find("hardening"), std::string::npos) << report;

    const fs::path unpacked = folder.path() / "root";
    ASSERT_EQ(run_quietly("dpkg-deb -x '" + deb + "' '" + unpacked.string() + "'"), 0);
    for (const char* program : {"velcora", "lyrstamp", "lrc2wrd", "wrd2lrc"}) {
        const std::string file = (unpacked / "usr/bin" / program).string();
        FILE* elf = popen(("readelf -hd '" + file + "'").c_str(), "r");
        ASSERT_NE(elf, nullptr);
        const std::string headers = read_stream(elf);
        pclose(elf);
        EXPECT_NE(headers.find("DYN (Position-Independent Executable file)"), std::string::npos) << program;
        EXPECT_NE(headers.find("BIND_NOW"), std::string::npos) << program;
        EXPECT_NE(run_quietly("grep -q '" + build + "' '" + file + "'"), 0) << program << " names the build folder";
    }
    EXPECT_NE(run_quietly("grep -aqE '/[a-z0-9_]+/share/velcora' '" + (unpacked / "usr/bin/velcora").string() + "'"), 0)
        << "the player names the folder of its default settings instead of finding it beside itself";
    EXPECT_TRUE(fs::exists(unpacked / "usr/share/doc/velcora/copyright"));
}

// First start: the data folder is made, seeded and named on stderr; the
// player reads its colours from there and writes its library there, and the
// folder it was started from stays empty. Second start: the same folder,
// silently.
TEST(Install, InstalledPlayerMakesItsLibraryInTheDataFolder) {
    TestFolder folder;
    const fs::path prefix = folder.path().parent_path() / "prefix";
    const fs::path home = folder.path().parent_path() / "home";
    const fs::path discs = folder.path().parent_path() / "discs";
    fs::create_directories(home);
    fs::create_directories(discs);
    install_into(prefix);
    const std::string sheet = make_test_disc(discs.string(), "album", {{.sectors = 750}, {.sectors = 750}});
    const fs::path data = home / ".local/share/velcora";
    const fs::path shot = discs / "window.png";

    const RunSpec job{.program = (prefix / "bin/velcora").string(),
                      .env = {{"HOME", home.string()},
                              {"XDG_DATA_HOME", ""},
                              {"VELCORA_HOME", ""},
                              {"VELCORA_CD", sheet}},
                      .script = "wait 3000\nshot " + shot.string() + "\nkey 27\n"};
    RunResult first = run_program(folder, job);
    ASSERT_EQ(first.exit_status, 0) << first.describe();
    EXPECT_EQ(first.err, "home: made the library folder " + data.string() + " with the default settings of " +
                             fs::canonical(prefix / "share/velcora").string() + "\n");
    EXPECT_TRUE(names_in(folder.path()).empty()) << "the start folder holds " << names_in(folder.path()).front();
    for (const char* name : {"Velcora.ini", "color.set", "l.oj", "wl.oj"}) {
        EXPECT_TRUE(read_host_file(data / name) == read_host_file(prefix / "share/velcora" / name)) << name;
    }
    EXPECT_TRUE(fs::exists(data / "tond.cdl")) << "the library of the disc just read";

    // The window is not black: color.set was read from the data folder.
    IndexedImage image;
    std::string error;
    ASSERT_TRUE(read_indexed_png(shot, &image, &error)) << error;
    int lit = 0;
    for (size_t i = 0; i < 16 && i < image.palette.size(); ++i) lit += image.palette[i] != std::array<uint8_t, 3>{};
    EXPECT_GE(lit, 14);

    RunResult second = run_program(folder, job);
    EXPECT_EQ(second.exit_status, 0) << second.describe();
    EXPECT_EQ(second.err, "");
    EXPECT_TRUE(names_in(folder.path()).empty());
}
