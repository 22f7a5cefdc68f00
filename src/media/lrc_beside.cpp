/*
 * Finds the lyrics file of a track by building the names it may have and looking them up in a
 * listing of the sound file's folder. lrc_files_beside first counts the tracks in each file, as
 * that count decides which names candidates offers. A folder is listed once and its listing kept
 * for the rest of the call. The name that matches is read through read_lrc, which bounds the size
 * and settles the encoding; a failure there becomes a line in problems.
 */
#include "media/lrc_beside.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>

#include "base/regular_file.h"
#include "media/text_detection.h"

namespace {

// No lyrics run to a megabyte; a file that big is something else.
constexpr size_t kMostLrcBytes = 1 << 20;

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // "a.flac" gives ".", "/a.flac" gives "/", and "/m/a.flac" gives "/m".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = leaf.find_last_of('.');
    // A leading dot starts no extension: ".flac" stays whole, while "a.b.flac" gives "a.b".
    return dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot);
}

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The names of a folder by their lower-case spelling; of case variants the
// first in byte order.
std::map<std::string, std::string> names_in(const std::string& folder) {
    std::map<std::string, std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            auto [at, added] = names.emplace(lower(entry->d_name), entry->d_name);
            // readdir promises no order, so keeping the smaller spelling makes the choice
            // repeatable.
            if (!added && at->second > entry->d_name) at->second = entry->d_name;
        }
        closedir(dir);
    }
    return names;
}

std::vector<std::string> candidates(const std::string& file, int track, bool shared, const std::string& sheet) {
    if (!shared) return {base_of(file) + ".lrc"};
    char number[8];
    std::snprintf(number, sizeof number, "%02d", track);
    std::vector<std::string> names;
    std::vector<std::string> bases{base_of(file)};
    if (!sheet.empty() && base_of(sheet) != bases[0]) bases.push_back(base_of(sheet));
    // The order is the preference: for track 3 of album.flac with disc.cue it is "album 03.lrc",
    // "album-03.lrc", "disc 03.lrc", "disc-03.lrc".
    for (const std::string& base : bases) {
        names.push_back(base + " " + number + ".lrc");
        names.push_back(base + "-" + number + ".lrc");
    }
    return names;
}

// Only a regular file is read (a FIFO is not waited on), and at most a
// megabyte: no lyrics take more.
bool read_lrc(const std::string& path, std::string* bytes, std::vector<std::string>* problems) {
    std::string problem;
    if (read_regular_file(path, kMostLrcBytes, bytes, &problem)) {
        *bytes = lrc_bytes_for_system(*bytes);
        return true;
    }
    bytes->clear();
    problems->push_back(path + ": " + problem + "; its lyrics are passed over");
    return false;
}

}  // namespace

std::map<int, LrcFile> lrc_files_beside(const std::map<int, std::string>& track_files, const std::string& sheet,
                                        std::vector<std::string>* problems) {
    std::map<std::string, int> tracks_in_file;
    for (const auto& [track, file] : track_files) ++tracks_in_file[file];
    std::map<std::string, std::map<std::string, std::string>> folders;
    std::map<int, LrcFile> found;
    for (const auto& [track, file] : track_files) {
        std::string folder = folder_of(file);
        auto listed = folders.find(folder);
        if (listed == folders.end()) listed = folders.emplace(folder, names_in(folder)).first;
        for (const std::string& name : candidates(file, track, tracks_in_file[file] > 1, sheet)) {
            auto entry = listed->second.find(lower(name));
            if (entry == listed->second.end()) continue;
            // The path takes the spelling found on disk, as the lower-case key may not open on a
            // case-sensitive file system.
            LrcFile lrc{folder + "/" + entry->second, {}};
            if (read_lrc(lrc.path, &lrc.bytes, problems)) found[track] = std::move(lrc);
            // The first name present settles the track, whether or not its reading succeeded.
            break;
        }
    }
    return found;
}
