// make_demo_files FOLDER: writes everything the demo needs into FOLDER:
// color.set, l.oj, wl.oj, Velcora.ini, the album's two discs in the changer
// folder disc/, and disc 1's jacket, library record (tond.cdl) and lyrics.
// The player started in FOLDER with VELCORA_CD=FOLDER/disc plays disc 1 and
// brings disc 2 at the next tray close. Running it again writes the same
// bytes, and keeps a library the user has edited.
// make_demo_files --defaults FOLDER: only the four settings files, the ones
// installed for a new library (share/velcora).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "demo_files.h"
#include "demo_pictures.h"

bool write_file(const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_demo_files: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    const bool defaults_only = argc == 3 && std::string(argv[1]) == "--defaults";
    if (argc != 2 && !defaults_only) {
        std::fprintf(stderr, "usage: make_demo_files [--defaults] FOLDER\n");
        return 2;
    }
    const char* target = argv[argc - 1];
    std::error_code error;
    std::filesystem::create_directories(target, error);
    const std::string folder = std::filesystem::absolute(target, error).string();
    if (error) {
        std::fprintf(stderr, "make_demo_files: cannot make %s: %s\n", target, error.message().c_str());
        return 1;
    }
    const bool settings = write_color_set(folder) && write_logo(folder) && write_wallpaper(folder) &&
                          write_config(folder);
    if (defaults_only || !settings) return settings ? 0 : 1;
    // The library record comes last: it reads disc 1 through the drive.
    const bool written = write_demo_discs(folder) && write_jacket(folder) && write_demo_library(folder);
    return written ? 0 : 1;
}
