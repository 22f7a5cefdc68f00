/*
 * Settles which folder the program runs in and moves it there. home_choose tries the environment
 * variable, the current folder and the user's data folder in that order, and fills a data folder
 * it has just made with default settings; home_enter then changes into the result. An empty path
 * means staying put, but a failed choice leaves the path empty too, so the caller has to heed
 * home_choose's answer before entering.
 */
#include "desktop/home.h"
#include "desktop/user_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultFiles[] = {"Velcora.ini", "color.set", "l.oj", "wl.oj"};

std::string lower(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Whether the folder holds a file of this name, in any case: the system
// finds "VELCORA.INI" when it opens "Velcora.ini".
bool holds(const fs::path& folder, const std::string& name) {
    // A folder that cannot be opened yields an end iterator, so it counts as holding nothing.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (lower(entry.path().filename().string()) == lower(name)) return true;
    }
    return false;
}

bool is_library(const fs::path& folder) { return holds(folder, "Velcora.ini") || holds(folder, "tond.cdl"); }

// $XDG_DATA_HOME/velcora, or ~/.local/share/velcora; "" without a home.
fs::path data_folder() { return user_folder("XDG_DATA_HOME", ".local/share"); }

// A program at /usr/bin/x looks in /usr/share/velcora, then in /usr/bin/share/velcora. An empty
// path means that neither has a Velcora.ini, or that the link could not be read.
fs::path installed_defaults() {
    std::vector<fs::path> places;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        places.push_back(program.parent_path().parent_path() / "share/velcora");
        places.push_back(program.parent_path() / "share/velcora");
    }
    for (const fs::path& place : places) {
        if (fs::is_regular_file(place / "Velcora.ini", error)) return place;
    }
    return {};
}

// Copies the default settings files into the new folder and says so.
void seed(const fs::path& folder) {
    const fs::path defaults = installed_defaults();
    if (defaults.empty()) {
        std::fprintf(stderr, "home: made the library folder %s; no default settings files were found to put in it\n",
                     folder.c_str());
        return;
    }
    std::string missing;
    for (const char* name : kDefaultFiles) {
        std::error_code error;
        // A file already in the folder is kept and is no error. Each file has its own error, so
        // one failed copy does not stop the rest.
        fs::copy_file(defaults / name, folder / name, fs::copy_options::skip_existing, error);
        if (error) missing += std::string(" ") + name;
    }
    std::fprintf(stderr, "home: made the library folder %s with the default settings of %s%s%s\n", folder.c_str(),
                 defaults.c_str(), missing.empty() ? "" : "; could not copy:", missing.c_str());
}

}  // namespace

bool home_choose(std::string* folder) {
    folder->clear();
    const char* chosen = std::getenv("VELCORA_HOME");
    std::error_code error;
    if (chosen != nullptr && *chosen != '\0') {
        if (!fs::is_directory(chosen, error)) {
            std::fprintf(stderr, "home: VELCORA_HOME=%s is not a folder\n", chosen);
            return false;
        }
        *folder = fs::absolute(chosen, error).string();
        return true;
    }
    if (is_library(fs::current_path(error))) return true;
    const fs::path data = data_folder();
    if (data.empty()) {
        std::fprintf(stderr, "home: neither XDG_DATA_HOME nor HOME names a folder for the library; set VELCORA_HOME\n");
        return false;
    }
    // Only a folder made here is seeded; an existing one is used as it stands, even with settings
    // files missing.
    if (!fs::is_directory(data, error)) {
        // create_directories also returns false when the folder is already there, as when another
        // process made it meanwhile, so only a set error is a failure.
        if (!fs::create_directories(data, error) && error) {
            std::fprintf(stderr, "home: cannot make the library folder %s: %s\n", data.c_str(),
                         error.message().c_str());
            return false;
        }
        seed(data);
    }
    *folder = data.string();
    return true;
}

bool home_enter(const std::string& folder) {
    if (!folder.empty() && chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "home: cannot enter the library folder %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    // Others may plant files and links in a folder they can write to, as in
    // a shared temporary folder; the user is told once.
    struct stat info;
    // Runs after chdir, so "." is the library folder. Group write counts only for a group other
    // than the process's effective one: mode 0775 in its own group stays silent, 0777 does not.
    const bool others_write = stat(".", &info) == 0 &&
                              ((info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != getegid()));
    if (others_write) {
        std::error_code error;
        std::fprintf(stderr,
                     "home: the library folder %s can be written by other users; their files and links in it are "
                     "not used\n",
                     fs::current_path(error).c_str());
    }
    return true;
}
