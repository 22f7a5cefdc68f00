/*
 * Finds the discs a folder offers and plays a list of sound files as one disc. discs_in_folder
 * looks at the folder and one level below it. open_disc_files opens the files, lays them end to
 * end in whole sectors, merges the texts of tags and names, and hands both to a FolderDisc. From
 * then on the layout stays fixed, and read_audio maps a range of sectors back to the tracks it
 * touches. Faults go as lines into the caller's `problems`, and the work goes on with whatever is
 * left.
 */
#include "media/disc_folder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "media/audio_file.h"
#include "media/audio_tags.h"
#include "media/disc_text_sources.h"
#include "media/embedded_sheet.h"
#include "media/text_detection.h"

namespace {

// Ignores case, so "A.CUE" matches ".cue". The name must be longer than the suffix: a file called
// just ".cue" does not match, and the pointer below stays inside the string.
bool has_suffix(const std::string& name, const char* suffix) {
    size_t length = std::strlen(suffix);
    return name.size() > length && strcasecmp(name.c_str() + name.size() - length, suffix) == 0;
}

bool is_sheet(const std::string& name) { return has_suffix(name, ".cue"); }

// stat follows symbolic links, so a link to a folder counts as a folder. When stat fails, as on a
// dangling link, the answer is false and list_folder judges the entry by its name.
bool is_folder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct Listing {
    std::vector<std::string> sheets, sound_files, folders;  // full paths, in name order
};

// Hidden entries (and the "._" companions other systems leave) are not
// part of an album. A sound file with its sheet inside counts as a sheet.
Listing list_folder(const std::string& folder) {
    Listing listing;
    // Receives the sheet's text, but only the yes or no of embedded_sheet_of matters here.
    std::string inside;
    // A folder that cannot be opened gives an empty listing, which callers cannot tell from an
    // empty folder.
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.starts_with('.')) continue;
            std::string path = folder + "/" + name;
            // Folders are tested before names, so a folder called "Live.flac" is listed as a
            // folder and not taken for a sound file.
            if (is_folder(path)) {
                listing.folders.push_back(path);
            } else if (is_sheet(name) || (may_carry_sheet(name) && embedded_sheet_of(path, &inside))) {
                // embedded_sheet_of is asked only when the name passes may_carry_sheet. A file
                // that turns out to have no sheet inside falls through to the test for sound
                // files.
                listing.sheets.push_back(path);
            } else if (is_sound_file(name)) {
                listing.sound_files.push_back(path);
            }
        }
        closedir(dir);
    }
    // readdir promises no order, and the order here becomes the order of the tracks. Names compare
    // byte by byte: "10.flac" comes before "2.flac", and "02.flac" before "10.flac".
    for (auto* names : {&listing.sheets, &listing.sound_files, &listing.folders}) std::sort(names->begin(), names->end());
    return listing;
}

bool is_album(const Listing& listing) { return listing.sheets.empty() && !listing.sound_files.empty(); }

void tell_of_passed_over_sound(const std::string& folder, const Listing& listing, std::vector<std::string>* problems) {
    if (listing.sheets.empty() || listing.sound_files.empty()) return;
    problems->push_back(folder + ": holds cue sheets and sound files; the sound files are no album of their own and are passed over");
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the leaf.
std::string leaf_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// A track's place on the disc, counted in sectors from the disc's start. `file` is never null in a
// track that open_disc_files keeps, and FolderDisc reads through it without a check.
struct FolderTrack {
    std::string path;
    std::unique_ptr<AudioFile> file;
    int32_t start = 0;
    int32_t sectors = 0;
};

// The album's texts from its files' tags: the first ALBUM, the first
// ALBUMARTIST or else the ARTIST that all files naming one agree on (a
// compilation without an album artist has none), each file's TITLE.
DiscTexts texts_of_tags(const std::string& folder, const std::vector<FolderTrack>& tracks,
                        std::vector<std::string>* problems) {
    DiscTexts texts;
    std::string artist;
    bool artists_differ = false;
    for (size_t i = 0; i < tracks.size(); ++i) {
        AudioTags tags = read_audio_tags(tracks[i].path);
        if (texts.title.empty()) texts.title = tags.album;
        if (texts.performer.empty()) texts.performer = tags.album_artist;
        if (!tags.artist.empty()) {
            // Each artist is compared with the first one found, and the flag stays set once two
            // differ. Files without an artist do not count: "A", none, "A" still agree.
            artists_differ = artists_differ || (!artist.empty() && artist != tags.artist);
            if (artist.empty()) artist = tags.artist;
        }
        // Track numbers start at 1, the vector at 0. Files left out earlier are not in `tracks`,
        // so the numbers have no gaps.
        if (!tags.title.empty()) texts.track_titles[int(i) + 1] = tags.title;
    }
    if (texts.performer.empty() && artists_differ) {
        problems->push_back(folder + ": the tracks name different artists and no album artist; the disc gets none");
    } else if (texts.performer.empty()) {
        texts.performer = artist;
    }
    retell_latin1_texts(&texts);
    return texts;
}

// What the names say where the tags are silent: the folder's name is the
// album's title, each file's name its track's.
DiscTexts texts_of_names(const std::string& folder, const std::vector<FolderTrack>& tracks) {
    DiscTexts texts;
    // With false, title_of_name keeps digits and dots, so a folder named "1984" or "Vol. 2" keeps
    // its whole name.
    texts.title = title_of_name(folder, false);
    texts.title_source = TextSource::name;
    for (size_t i = 0; i < tracks.size(); ++i) {
        std::string title = title_of_name(tracks[i].path, true);
        if (title.empty()) continue;
        texts.track_titles[int(i) + 1] = title;
        // The source has to be recorded: a title without an entry counts as coming from the disc
        // itself, and a mere file name would then rank as high as a tag.
        texts.track_title_sources[int(i) + 1] = TextSource::name;
    }
    return texts;
}

class FolderDisc final : public DiscSource {
public:
    FolderDisc(std::vector<FolderTrack> tracks, DiscTexts texts) : tracks_(std::move(tracks)), texts_(std::move(texts)) {
        for (const FolderTrack& track : tracks_) toc_.tracks.push_back({track.start, 0});
        // Needs at least one track, since back() on an empty vector is undefined. open_disc_files
        // returns null before it gets here with none.
        toc_.leadout = tracks_.back().start + tracks_.back().sectors;
    }

    const DiscToc& toc() const override { return toc_; }
    DiscTexts texts() const override { return texts_; }
    std::map<int, std::string> track_files() const override {
        std::map<int, std::string> files;
        for (size_t i = 0; i < tracks_.size(); ++i) files[int(i) + 1] = tracks_[i].path;
        return files;
    }

    void read_audio(int32_t first, int sectors, int16_t* stereo) override {
        // The buffer starts as silence, so sectors that lie outside all tracks come back as zeros.
        std::memset(stereo, 0, size_t(sectors) * kSectorBytes);
        // Callers share the open AudioFile objects, so one call reads at a time.
        std::lock_guard<std::mutex> hold(lock_);
        int32_t end = first + sectors;
        for (FolderTrack& track : tracks_) {
            // The part of the request that lies in this track. With tracks at 0 to 1000 and 1000
            // to 3000, a request for 4 sectors from 998 takes 998 to 1000 from the first, then
            // 1000 to 1002 from the second, written two sectors into the buffer.
            int32_t from = std::max(first, track.start);
            int32_t to = std::min(end, track.start + track.sectors);
            if (from >= to) continue;
            track.file->read(int64_t(from - track.start) * kFramesPerSector, (to - from) * kFramesPerSector,
                             stereo + size_t(from - first) * kFramesPerSector * 2);
        }
    }

private:
    std::vector<FolderTrack> tracks_;
    DiscTexts texts_;
    DiscToc toc_;
    std::mutex lock_;
};

}  // namespace

// Goes by the name alone; whether the file can be read shows when open_disc_files opens it.
bool is_sound_file(const std::string& name) {
    for (const char* suffix : {".flac", ".wav", ".wave", ".aif", ".aiff", ".aifc", ".ogg", ".oga", ".opus", ".mp3"}) {
        if (has_suffix(name, suffix)) return true;
    }
    return false;
}

std::vector<std::string> discs_in_folder(const std::string& folder, std::vector<std::string>* problems) {
    Listing listing = list_folder(folder);
    if (is_album(listing)) return {folder};
    tell_of_passed_over_sound(folder, listing, problems);
    std::vector<std::string> discs = listing.sheets;
    // Goes one level deep only. Sheets and folders inside an inner folder are not offered, and an
    // inner folder that holds a sheet is not an album.
    for (const std::string& inner : listing.folders) {
        Listing inside = list_folder(inner);
        if (is_album(inside)) discs.push_back(inner);
        tell_of_passed_over_sound(inner, inside, problems);
    }
    // Sheets and album folders were gathered one kind after the other; sorting them together gives
    // a single name order.
    std::sort(discs.begin(), discs.end());
    if (discs.empty()) {
        problems->push_back(folder + ": no sound files, cue sheets or album folders in the folder; the drive stays empty");
    }
    return discs;
}

std::unique_ptr<DiscSource> open_disc_folder(const std::string& folder, std::vector<std::string>* problems) {
    return open_disc_files(folder, list_folder(folder).sound_files, problems);
}

std::unique_ptr<DiscSource> open_disc_files(const std::string& folder, std::vector<std::string> files,
                                            std::vector<std::string>* problems) {
    // The limit applies before any file is opened, so a file that later proves unreadable does not
    // make room for the 100th.
    if (files.size() > size_t(kMaxTracks)) {
        problems->push_back(folder + ": more than 99 sound files; the files after the 99th are left out");
        files.resize(size_t(kMaxTracks));
    }
    std::vector<FolderTrack> tracks;
    int64_t position = 0;
    for (const std::string& path : files) {
        std::string error;
        FolderTrack track;
        track.path = path;
        track.file = AudioFile::open(path, &error);
        if (track.file == nullptr) {
            problems->push_back(path + ": " + error + "; the track is left out");
            continue;
        }
        // Rounded up without overflow: a file may claim the largest count.
        const int64_t frames = track.file->frames();
        const int64_t sectors = frames / kFramesPerSector + (frames % kFramesPerSector != 0 ? 1 : 0);
        // A track without sectors would share its start address with the track after it.
        if (sectors == 0) {
            problems->push_back(path + ": holds no sound; the track is left out");
            continue;
        }
        // Stops at the first file that does not fit, even if a shorter one follows, so the disc is
        // an unbroken beginning of the list. The limit works out to 445500 + 4425 + 74 - 150 =
        // 449849 sectors, which also keeps both casts below within 32 bits.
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
        problems->push_back(folder + ": no sound file of the disc can be read; the drive stays empty");
        return nullptr;
    }
    // Tag texts count as the disc's own and beat names, so names only fill the gaps. Both sets of
    // texts must be built before `tracks` is moved away in the next statement.
    DiscTexts texts = with_stronger_texts(texts_of_tags(folder, tracks, problems), texts_of_names(folder, tracks));
    return std::make_unique<FolderDisc>(std::move(tracks), std::move(texts));
}
