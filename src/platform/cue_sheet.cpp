#include "platform/cue_sheet.h"

#include <dirent.h>
#include <fcntl.h>
#include <libcue.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/audio_file.h"

namespace {

// The last address a Red Book disc can name, 99:59:74.
constexpr int64_t kMaxLeadout = 99 * 4500 + 59 * 75 + 74 - 150;

// What libcue does not tell: the type word of each FILE line, which FILE
// line each track belongs to, and where a 100th track begins (libcue keeps
// 99 and lets the 100th overwrite the 99th's indexes, so the sheet is cut
// before it).
struct SheetScan {
    std::string text;
    std::vector<DiscFile::Kind> file_kinds;
    std::vector<int> track_file;
    bool too_many_tracks = false;
};

std::string first_word_upper(const std::string& line) {
    size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    size_t end = line.find_first_of(" \t", begin);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(begin, end - begin);
    for (char& c : word) c = char(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

DiscFile::Kind kind_of_file_line(const std::string& line) {
    size_t end = line.find_last_not_of(" \t\r");
    size_t begin = line.find_last_of(" \t", end);
    std::string type = line.substr(begin + 1, end - begin);
    if (strcasecmp(type.c_str(), "BINARY") == 0) return DiscFile::Kind::raw_little_endian;
    if (strcasecmp(type.c_str(), "MOTOROLA") == 0) return DiscFile::Kind::raw_big_endian;
    return DiscFile::Kind::decoded;
}

SheetScan scan_sheet(const std::string& raw) {
    SheetScan scan;
    size_t begin = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t at = begin;
    size_t kept_to = raw.size();
    while (at < raw.size()) {
        size_t end = raw.find('\n', at);
        if (end == std::string::npos) end = raw.size();
        std::string line = raw.substr(at, end - at);
        std::string word = first_word_upper(line);
        if (word == "FILE") {
            scan.file_kinds.push_back(kind_of_file_line(line));
        } else if (word == "TRACK") {
            if (scan.track_file.size() == size_t(kMaxTracks)) {
                scan.too_many_tracks = true;
                kept_to = at;
                break;
            }
            scan.track_file.push_back(int(scan.file_kinds.size()) - 1);
        }
        at = end + 1;
    }
    scan.text = raw.substr(begin, kept_to - begin);
    return scan;
}

// libcue reports every fault of a sheet on stderr in its own words; ours
// is one line naming the file, so its chatter is kept out of the way.
Cd* parse_quietly(const std::string& text) {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null_fd = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    Cd* cd = cue_parse_string(text.c_str());
    std::fflush(stderr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null_fd >= 0) close(null_fd);
    return cd;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A FILE name as the sheet gives it, relative to the sheet's folder. Sheets
// made on other systems use backslashes and other letter cases than the
// files have, so a name that does not exist as written is looked up again
// without regard to case.
std::string resolve_file(const std::string& sheet_folder, const char* name) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::string full = relative.starts_with('/') ? relative : sheet_folder + "/" + relative;
    struct stat info;
    if (stat(full.c_str(), &info) == 0) return full;
    size_t slash = full.find_last_of('/');
    std::string folder = full.substr(0, slash);
    std::string leaf = full.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return full;
    std::string found = full;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, leaf.c_str()) == 0) {
            found = folder + "/" + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string leaf_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int sector_bytes_of(TrackMode mode) {
    switch (mode) {
        case MODE_MODE1:
        case MODE_MODE2_FORM1: return 2048;
        case MODE_MODE2: return 2336;
        case MODE_MODE2_FORM2: return 2324;
        case MODE_MODE2_FORM_MIX: return 2332;
        default: return kSectorBytes;
    }
}

uint8_t control_of(const Track* track, bool audio) {
    uint8_t control = audio ? 0 : kControlData;
    if (track_is_set_flag(track, FLAG_PRE_EMPHASIS)) control |= kControlPreEmphasis;
    if (track_is_set_flag(track, FLAG_COPY_PERMITTED)) control |= kControlCopyPermitted;
    if (track_is_set_flag(track, FLAG_FOUR_CHANNEL)) control |= kControlFourChannel;
    return control;
}

struct SheetTrack {
    int file = 0;
    int64_t index0 = -1, index1 = -1;  // sectors into the file
    int64_t pregap = 0, postgap = 0;   // silence not in the file
    bool audio = true;
    uint8_t control = 0;
    int sector_bytes = kSectorBytes;
    int64_t first() const { return index0 >= 0 ? index0 : index1; }
};

// A file's length: bytes for raw files, sample frames for decoded ones.
struct FileLength {
    int64_t units = 0;
    std::string error;
};

FileLength measure(const DiscFile& file) {
    FileLength length;
    if (file.kind != DiscFile::Kind::decoded) {
        struct stat info;
        if (stat(file.path.c_str(), &info) != 0) {
            length.error = std::strerror(errno);
        } else if (!S_ISREG(info.st_mode)) {
            length.error = "not a file";
        } else {
            length.units = info.st_size;
        }
        return length;
    }
    // Files at other rates are heard resampled to the disc's rate, so their
    // length is counted in the disc's sample frames.
    const std::unique_ptr<AudioFile> sound = AudioFile::open(file.path, &length.error);
    if (sound) length.units = sound->frames();
    return length;
}

class LayoutBuilder {
public:
    LayoutBuilder(const std::string& sheet, std::vector<SheetTrack> tracks, std::vector<DiscFile> files)
        : sheet_(sheet), tracks_(std::move(tracks)), files_(std::move(files)) {}

    CueReadResult build() {
        size_t kept = valid_tracks();
        result_.layout.files = files_;
        int64_t position = 0;
        int64_t track1 = 0;
        for (size_t i = 0; i < kept; ++i) {
            const SheetTrack& track = tracks_[i];
            bool last_of_file = i + 1 == kept || tracks_[i + 1].file != track.file;
            int64_t end = last_of_file ? file_end_[i] : tracks_[i + 1].first();
            position += track.pregap;
            int64_t start = position + (track.index1 - track.first());
            if (i == 0) track1 = start;
            if (start - track1 >= kMaxLeadout) {
                report("track " + std::to_string(i + 1) + " would start past 99:59:74", i);
                break;
            }
            result_.layout.toc.tracks.push_back({int32_t(start), track.control});
            if (track.audio) add_extent(track, position, end - track.first());
            position += end - track.first() + track.postgap;
        }
        shift_and_cap(track1, position);
        return std::move(result_);
    }

private:
    // The tracks before the first fault: a file that cannot be used, INDEX
    // times that go backwards or lie past the end of their file.
    size_t valid_tracks() {
        std::vector<FileLength> lengths(files_.size());
        std::vector<bool> measured(files_.size(), false);
        file_end_.assign(tracks_.size(), 0);
        for (size_t i = 0; i < tracks_.size(); ++i) {
            const SheetTrack& track = tracks_[i];
            std::string name = "track " + std::to_string(i + 1);
            if (!measured[size_t(track.file)]) {
                lengths[size_t(track.file)] = measure(files_[size_t(track.file)]);
                measured[size_t(track.file)] = true;
            }
            const FileLength& length = lengths[size_t(track.file)];
            const std::string& file = leaf_of(files_[size_t(track.file)].path);
            if (!length.error.empty()) return report(file + ": " + length.error, i);
            if (track.index1 < 0) return report(name + " has no INDEX 01", i);
            bool same_file = i > 0 && tracks_[i - 1].file == track.file;
            if (track.index0 > track.index1 || (same_file && track.first() < tracks_[i - 1].index1)) {
                return report(name + ": INDEX times go backwards", i);
            }
            base_bytes_.push_back(same_file ? base_bytes_[i - 1] + (track.first() - tracks_[i - 1].first()) *
                                                                      tracks_[i - 1].sector_bytes
                                            : track.first() * track.sector_bytes);
            file_end_[i] = end_sector(track, base_bytes_[i], length.units);
            if (track.index1 >= file_end_[i]) return report(name + ": INDEX 01 lies past the end of " + file, i);
        }
        return tracks_.size();
    }

    // The sector just past the file's end, counted in this track's sectors
    // from its first index; a last partial sector counts as a whole one.
    int64_t end_sector(const SheetTrack& track, int64_t base_bytes, int64_t units) const {
        if (files_[size_t(track.file)].kind == DiscFile::Kind::decoded) {
            return (units + kFramesPerSector - 1) / kFramesPerSector;
        }
        if (units <= base_bytes) return track.first();
        return track.first() + (units - base_bytes + track.sector_bytes - 1) / track.sector_bytes;
    }

    void add_extent(const SheetTrack& track, int64_t position, int64_t sectors) {
        size_t i = result_.layout.toc.tracks.size() - 1;
        DiscExtent extent;
        extent.start = int32_t(position);
        extent.sectors = int32_t(sectors);
        extent.file = track.file;
        extent.offset = files_[size_t(track.file)].kind == DiscFile::Kind::decoded
                            ? track.first() * kFramesPerSector
                            : base_bytes_[i];
        if (sectors > 0) result_.layout.extents.push_back(extent);
    }

    // Track 1's INDEX 01 is HSG 0; what lies before it is the lead-in's pregap.
    void shift_and_cap(int64_t track1, int64_t end) {
        DiscLayout& layout = result_.layout;
        if (layout.toc.tracks.empty()) return;
        for (DiscTrack& track : layout.toc.tracks) track.start -= int32_t(track1);
        for (DiscExtent& extent : layout.extents) extent.start -= int32_t(track1);
        int64_t leadout = end - track1;
        if (leadout > kMaxLeadout) {
            result_.problems.push_back(sheet_ + ": the disc is longer than 99:59:74 and ends there");
            leadout = kMaxLeadout;
        }
        layout.toc.leadout = int32_t(leadout);
    }

    size_t report(const std::string& what, size_t kept) {
        std::string outcome = kept == 0 ? "the drive stays empty"
                                        : "the disc ends after track " + std::to_string(kept);
        result_.problems.push_back(sheet_ + ": " + what + "; " + outcome);
        return kept;
    }

    std::string sheet_;
    std::vector<SheetTrack> tracks_;
    std::vector<DiscFile> files_;
    std::vector<int64_t> base_bytes_;
    std::vector<int64_t> file_end_;
    CueReadResult result_;
};

CueReadResult failure(const std::string& sheet, const std::string& why) {
    CueReadResult result;
    result.problems.push_back(sheet + ": " + why + "; the drive stays empty");
    return result;
}

}  // namespace

Cd* parse_cue_bytes(const std::string& raw) { return parse_quietly(scan_sheet(raw).text); }

CueReadResult read_cue_sheet(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return failure(path, std::strerror(errno));
    std::ostringstream raw;
    raw << in.rdbuf();
    SheetScan scan = scan_sheet(raw.str());
    Cd* cd = parse_quietly(scan.text);
    if (cd == nullptr) return failure(path, "not a cue sheet");
    int count = std::min(cd_get_ntrack(cd), int(scan.track_file.size()));
    std::string folder = folder_of(path);
    std::vector<DiscFile> files(scan.file_kinds.size());
    std::vector<SheetTrack> tracks;
    for (int i = 0; i < count; ++i) {
        const Track* track = cd_get_track(cd, i + 1);
        int file = scan.track_file[size_t(i)];
        if (file < 0 || track_get_filename(track) == nullptr) break;
        if (files[size_t(file)].path.empty()) {
            files[size_t(file)] = {resolve_file(folder, track_get_filename(track)), scan.file_kinds[size_t(file)]};
        }
        SheetTrack entry;
        entry.file = file;
        entry.index0 = track_get_index(track, 0);
        entry.index1 = track_get_index(track, 1);
        // libcue reports an INDEX 00 pregap as a PREGAP too; only a PREGAP
        // line is silence that the file does not hold.
        if (entry.index0 < 0) entry.pregap = std::max(0L, track_get_zero_pre(track));
        entry.postgap = std::max(0L, track_get_zero_post(track));
        entry.audio = track_get_mode(track) == MODE_AUDIO;
        entry.control = control_of(track, entry.audio);
        entry.sector_bytes = sector_bytes_of(track_get_mode(track));
        tracks.push_back(entry);
    }
    cd_delete(cd);
    if (tracks.empty()) return failure(path, "holds no tracks");
    CueReadResult result = LayoutBuilder(path, std::move(tracks), std::move(files)).build();
    if (scan.too_many_tracks) {
        result.problems.insert(result.problems.begin(), path + ": more than 99 tracks; the tracks after 99 are left out");
    }
    return result;
}
