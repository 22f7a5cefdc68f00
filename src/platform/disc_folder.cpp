/*
 * Presents a plain folder of sound files as an audio disc. discs_in_folder picks the paths that
 * can serve as discs; open_disc_folder opens one album's files, lays them end to end in whole
 * sectors and hands them to a FolderDisc, which answers reads by sector number. Both start from
 * list_folder, whose name order decides the track order.
 */
#include "platform/disc_folder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/audio_file.h"

namespace {

// The last address a Red Book disc can name, 99:59:74.
constexpr int64_t kMaxLeadout = 99 * 4500 + 59 * 75 + 74 - 150;

bool has_suffix(const std::string& name, const char* suffix) {
    size_t length = std::strlen(suffix);
    // The name must be longer than the suffix, so ".cue" alone does not count and the subtraction
    // cannot wrap below zero.
    return name.size() > length && strcasecmp(name.c_str() + name.size() - length, suffix) == 0;
}

bool is_sheet(const std::string& name) { return has_suffix(name, ".cue"); }

bool is_sound_file(const std::string& name) {
    for (const char* suffix : {".flac", ".wav", ".wave", ".aif", ".aiff", ".aifc", ".ogg", ".oga"}) {
        if (has_suffix(name, suffix)) return true;
    }
    return false;
}

bool is_folder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct Listing {
    std::vector<std::string> sheets, sound_files, folders;  // full paths, in name order
};

// Hidden entries (and the "._" companions other systems leave) are not
// part of an album.
Listing list_folder(const std::string& folder) {
    Listing listing;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.starts_with('.')) continue;
            std::string path = folder + "/" + name;
            // Tested before the suffixes, so a folder named "live.flac" is listed as a folder, not
            // as a sound file.
            if (is_folder(path)) {
                listing.folders.push_back(path);
            } else if (is_sheet(name)) {
                listing.sheets.push_back(path);
            } else if (is_sound_file(name)) {
                listing.sound_files.push_back(path);
            }
        }
        closedir(dir);
    }
    // readdir promises no order. The sort goes by bytes, so "10.flac" comes before "2.flac".
    for (auto* names : {&listing.sheets, &listing.sound_files, &listing.folders}) std::sort(names->begin(), names->end());
    return listing;
}

// A cue sheet takes over its folder: with one present, the sound files beside it do not make an
// album.
bool is_album(const Listing& listing) { return listing.sheets.empty() && !listing.sound_files.empty(); }

std::string leaf_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

struct FolderTrack {
    std::unique_ptr<AudioFile> file;
    int32_t start = 0;
    int32_t sectors = 0;
};

// Needs at least one track, as the lead-out is the end of the last one. The lock makes callers
// take turns at the open files.
class FolderDisc final : public DiscSource {
public:
    explicit FolderDisc(std::vector<FolderTrack> tracks) : tracks_(std::move(tracks)) {
        for (const FolderTrack& track : tracks_) toc_.tracks.push_back({track.start, 0});
        toc_.leadout = tracks_.back().start + tracks_.back().sectors;
    }

    const DiscToc& toc() const override { return toc_; }

    void read_audio(int32_t first, int sectors, int16_t* stereo) override {
        // Sectors that no track covers, such as those past the lead-out, stay silent.
        std::memset(stereo, 0, size_t(sectors) * kSectorBytes);
        std::lock_guard<std::mutex> hold(lock_);
        int32_t end = first + sectors;
        for (FolderTrack& track : tracks_) {
            // With tracks at 0 and 100, reading 5 sectors from 98 takes 98 and 99 from the first
            // track and 100 to 102 from the second, written 2 sectors into the buffer.
            int32_t from = std::max(first, track.start);
            int32_t to = std::min(end, track.start + track.sectors);
            if (from >= to) continue;
            track.file->read(int64_t(from - track.start) * kFramesPerSector, (to - from) * kFramesPerSector,
                             stereo + size_t(from - first) * kFramesPerSector * 2);
        }
    }

private:
    std::vector<FolderTrack> tracks_;
    DiscToc toc_;
    std::mutex lock_;
};

}  // namespace

std::vector<std::string> discs_in_folder(const std::string& folder, std::vector<std::string>* problems) {
    Listing listing = list_folder(folder);
    if (is_album(listing)) return {folder};
    std::vector<std::string> discs = listing.sheets;
    // Looks one level down only, and for albums only: a sheet inside an inner folder is not
    // offered.
    for (const std::string& inner : listing.folders) {
        if (is_album(list_folder(inner))) discs.push_back(inner);
    }
    std::sort(discs.begin(), discs.end());
    if (discs.empty()) {
        problems->push_back(folder + ": no sound files, cue sheets or album folders in the folder; the drive stays empty");
    }
    return discs;
}

std::unique_ptr<DiscSource> open_disc_folder(const std::string& folder, std::vector<std::string>* problems) {
    std::vector<std::string> files = list_folder(folder).sound_files;
    // Cut before opening, so a file that proves unreadable is not replaced by the 100th.
    if (files.size() > size_t(kMaxTracks)) {
        problems->push_back(folder + ": more than 99 sound files; the files after the 99th are left out");
        files.resize(size_t(kMaxTracks));
    }
    std::vector<FolderTrack> tracks;
    int64_t position = 0;
    for (const std::string& path : files) {
        std::string error;
        FolderTrack track;
        track.file = AudioFile::open(path, &error);
        if (track.file == nullptr) {
            problems->push_back(path + ": " + error + "; the track is left out");
            continue;
        }
        // Rounded up without overflow: a file may claim the largest count.
        const int64_t frames = track.file->frames();
        const int64_t sectors = frames / kFramesPerSector + (frames % kFramesPerSector != 0 ? 1 : 0);
        if (sectors == 0) {
            problems->push_back(path + ": holds no sound; the track is left out");
            continue;
        }
        // The limit is 449849 sectors, so the int32_t casts below lose nothing. At position 449000
        // a file of 900 sectors is refused, and the loop stops rather than trying shorter files
        // after it.
        if (position + sectors > kMaxLeadout) {
            problems->push_back(folder + ": the disc would be longer than 99:59:74; it ends before " + leaf_of(path));
            break;
        }
        track.start = int32_t(position);
        track.sectors = int32_t(sectors);
        position += sectors;
        tracks.push_back(std::move(track));
    }
    if (tracks.empty()) {
        problems->push_back(folder + ": no sound file in the folder can be read; the drive stays empty");
        return nullptr;
    }
    return std::make_unique<FolderDisc>(std::move(tracks));
}
