#include "media/cue_sheet.h"

#include <dirent.h>
#include <fcntl.h>
#include <libcue.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "media/audio_file.h"
#include "base/regular_file.h"

namespace {

// A sheet is a few kilobytes; a file far beyond that is no sheet.
constexpr size_t kMostSheetBytes = 16 * 1024 * 1024;
// Every disc begins with two seconds of track 1's pregap before HSG 0; only
// what precedes track 1's INDEX 01 beyond that (a hidden track) moves it on.
constexpr int64_t kLeadInSectors = 150;

// A place that an INDEX line names: a sector of the FILE in force there.
struct SheetMark {
    int file = -1;  // -1: the track has no such INDEX line
    int64_t sector = 0;
    int line = 0;
    bool set() const { return file >= 0; }
    bool before(const SheetMark& other) const {
        return file < other.file || (file == other.file && sector < other.sector);
    }
};

struct SheetFile {
    std::string name;
    DiscFile::Kind kind = DiscFile::Kind::raw_little_endian;
    int line = 0;
};

// Where each TRACK line and its INDEX 00 and 01 lines stand in the sheet.
struct TrackLines {
    int line = 0;
    SheetMark index0, index1;  // sectors still to be filled from libcue
};

// What libcue does not tell: the FILE lines with their names and type words,
// the file in force at each INDEX line, the line numbers, and where a 100th
// track begins (libcue keeps 99 and lets the 100th overwrite the 99th's
// indexes, so the sheet is cut before it).
struct SheetScan {
    std::string text;  // what libcue is given
    std::vector<SheetFile> files;
    std::vector<TrackLines> tracks;
    // One line per line not in a sheet's form: its number and what became of
    // it ("TITLE without its text; the line is ignored").
    std::vector<std::pair<int, std::string>> notes;
    int first_foreign_line = 0;  // no command of a sheet
    bool too_many_tracks = false;
    bool cut = false;  // a line ended the disc; notes has the reason
};

std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
        size_t end = line.find_first_of(" \t\r", at);
        if (end == std::string::npos) end = line.size();
        words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string upper(std::string word) {
    for (char& c : word) c = char(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

DiscFile::Kind kind_of_type(const std::string& type) {
    if (strcasecmp(type.c_str(), "BINARY") == 0) return DiscFile::Kind::raw_little_endian;
    if (strcasecmp(type.c_str(), "MOTOROLA") == 0) return DiscFile::Kind::raw_big_endian;
    return DiscFile::Kind::decoded;
}

bool known_file_type(const std::string& type) {
    static const char* const kTypes[] = {"BINARY", "MOTOROLA", "WAVE", "AIFF", "MP3", "FLAC"};
    return std::any_of(std::begin(kTypes), std::end(kTypes),
                       [&](const char* t) { return strcasecmp(type.c_str(), t) == 0; });
}

// The value after a command word: "text with spaces", 'text' or one word,
// as it stands (a DOS path keeps its backslashes); inside quotes a backslash
// keeps the quote after it from ending the text, as libcue reads it.
// `closed` is false when the line ends inside the quotes.
struct LineValue {
    std::string text;
    bool quoted = false;
    bool closed = true;
    std::string rest;  // what follows the value
};

LineValue value_after_command(std::string_view line) {
    LineValue value;
    const size_t command = line.find_first_not_of(" \t");
    const size_t command_end = line.find_first_of(" \t\r", command);
    size_t at = command_end == std::string_view::npos ? command_end : line.find_first_not_of(" \t\r", command_end);
    if (at == std::string_view::npos) return value;
    size_t end;
    if (line[at] == '"' || line[at] == '\'') {
        const char quote = line[at++];
        value.quoted = true;
        for (end = at; end < line.size() && line[end] != quote; ++end) {
            if (line[end] == '\\' && end + 1 < line.size()) ++end;
        }
        value.text = line.substr(at, end - at);
        value.closed = end < line.size();
        if (value.closed) ++end;
    } else {
        end = std::min(line.find_first_of(" \t\r", at), line.size());
        value.text = line.substr(at, end - at);
    }
    value.rest = line.substr(end);
    return value;
}

// A text as a line libcue reads back whole: in double quotes, without the
// quotes and the line end in it, and without a last backslash, which would
// keep the closing quote from closing.
std::string quoted(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '"' && c != '\r') out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return "\"" + out + "\"";
}

// What the reader makes of a line that is not in a sheet's form.
struct LineFault {
    enum Outcome {
        kNone,
        kIgnored,      // libcue is not given the line
        kRewritten,    // libcue is given `line` in its place
        kDiscEndsHere,  // the sheet is read up to the line
        kTrackLeftOut,  // the sheet is read up to the line's track
    } outcome = kNone;
    std::string reason;
    std::string line;
};

LineFault ignored(std::string reason) { return {LineFault::kIgnored, std::move(reason), {}}; }

bool all_digits(std::string_view word, size_t most) {
    return !word.empty() && word.size() <= most &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// MM:SS:FF with seconds below 60 and frames below 75.
bool time_in_form(std::string_view word) {
    const size_t first = word.find(':');
    const size_t second = first == std::string_view::npos ? first : word.find(':', first + 1);
    if (second == std::string_view::npos) return false;
    const std::string_view minutes = word.substr(0, first);
    const std::string_view seconds = word.substr(first + 1, second - first - 1);
    const std::string_view frames = word.substr(second + 1);
    return all_digits(minutes, 4) && all_digits(seconds, 2) && all_digits(frames, 2) &&
           std::atoi(std::string(seconds).c_str()) < 60 && std::atoi(std::string(frames).c_str()) < 75;
}

// FILE "name" TYPE. A name is needed; a missing or unknown type word is
// read as a sound file, decoded by what it holds.
LineFault file_fault(const std::string& line, SheetFile* file) {
    const LineValue value = value_after_command(line);
    file->name = value.text;
    file->kind = DiscFile::Kind::decoded;
    if (!value.quoted && value.text.empty()) return {LineFault::kDiscEndsHere, "FILE without a file name", {}};
    if (!value.closed) return {LineFault::kDiscEndsHere, "FILE: the quote around the name is not closed", {}};
    if (value.text.empty()) return {LineFault::kDiscEndsHere, "FILE with an empty name", {}};
    const std::vector<std::string> rest = words_of(value.rest);
    const std::string fixed = "FILE " + quoted(value.text) + " WAVE";
    if (rest.empty()) return {LineFault::kRewritten, "FILE without its type; it is read as a sound file", fixed};
    if (!known_file_type(rest[0])) {
        return {LineFault::kRewritten, "FILE of the unknown type " + rest[0] + "; it is read as a sound file", fixed};
    }
    file->kind = kind_of_type(rest[0]);
    if (rest.size() > 1) {
        return {LineFault::kRewritten, "FILE: words after its type; they are ignored",
                "FILE " + quoted(value.text) + " " + rest[0]};
    }
    return {};
}

LineFault track_fault(const std::vector<std::string>& words) {
    static const char* const kModes[] = {"AUDIO",      "CDG",        "MODE1/2048", "MODE1/2352",
                                         "MODE2/2336", "MODE2/2352", "CDI/2336",   "CDI/2352"};
    if (words.size() < 2 || !all_digits(words[1], 2) || std::atoi(words[1].c_str()) == 0) {
        return {LineFault::kDiscEndsHere, "TRACK without a number from 1 to 99", {}};
    }
    const bool known = words.size() > 2 && std::any_of(std::begin(kModes), std::end(kModes),
                                                       [&](const char* m) { return upper(words[2]) == m; });
    if (!known) return {LineFault::kDiscEndsHere, "TRACK " + words[1] + " without a known mode", {}};
    return {};
}

// INDEX NN MM:SS:FF. Only INDEX 01 places a track; a faulty other index,
// or any faulty one after the track's INDEX 01, is passed over.
LineFault index_fault(const std::vector<std::string>& words, const SheetScan& scan) {
    const bool in_track = !scan.tracks.empty();
    const bool numbered = words.size() > 1 && all_digits(words[1], 2);
    const bool timed = words.size() > 2 && time_in_form(words[2]);
    if (numbered && timed) {
        if (!in_track) return ignored("INDEX before any TRACK; the line is ignored");
        if (scan.files.empty()) return {LineFault::kTrackLeftOut, "INDEX before any FILE", {}};
        const int index = std::atoi(words[1].c_str());
        const TrackLines& track = scan.tracks.back();
        if ((index == 0 && track.index0.file >= 0) || (index == 1 && track.index1.file >= 0)) {
            return ignored("INDEX " + words[1] + " a second time in its track; the line is ignored");
        }
        if (words.size() > 3) return {LineFault::kRewritten, "INDEX: words after its time; they are ignored",
                                      "INDEX " + words[1] + " " + words[2]};
        return {};
    }
    const std::string why = !numbered                  ? "INDEX without a number from 00 to 99"
                            : words.size() < 3         ? "INDEX " + words[1] + " without its time"
                                                       : "INDEX " + words[1] + ": " + words[2] +
                                                             " is no time MM:SS:FF (seconds below 60, frames below 75)";
    const bool placed = in_track && scan.tracks.back().index1.file >= 0;
    if (!in_track || placed || (numbered && std::atoi(words[1].c_str()) != 1)) {
        return ignored(why + "; the line is ignored");
    }
    return {LineFault::kTrackLeftOut, why, {}};
}

// TITLE, PERFORMER, SONGWRITER: one text, quoted when it has spaces.
LineFault text_fault(const std::string& command, const std::string& line) {
    const LineValue value = value_after_command(line);
    if (!value.quoted && value.text.empty()) return ignored(command + " without its text; the line is ignored");
    if (!value.closed) {
        return {LineFault::kRewritten, command + ": the quote is not closed; the text runs to the line's end",
                command + " " + quoted(value.text)};
    }
    if (value.quoted && !words_of(value.rest).empty()) {
        return {LineFault::kRewritten, command + ": words after the quoted text; they are ignored",
                command + " " + quoted(value.text)};
    }
    if (!value.quoted && !words_of(value.rest).empty()) {
        std::string text = value.text + value.rest;
        text.erase(text.find_last_not_of(" \t\r") + 1);
        return {LineFault::kRewritten, command + ": a text of several words without quotes; it is read whole",
                command + " " + quoted(text)};
    }
    return {};
}

// REM is a comment, but for the few keys libcue reads a value of.
LineFault rem_fault(const std::vector<std::string>& words, bool quote_open) {
    static const char* const kValued[] = {"DATE", "GENRE", "DISCID", "COMMENT", "REPLAYGAIN_ALBUM_GAIN",
                                          "REPLAYGAIN_ALBUM_PEAK", "REPLAYGAIN_TRACK_GAIN",
                                          "REPLAYGAIN_TRACK_PEAK"};
    if (quote_open) return ignored("REM: a quote that is not closed; the line is ignored");
    const bool valued = words.size() > 1 && std::any_of(std::begin(kValued), std::end(kValued),
                                                        [&](const char* k) { return upper(words[1]) == k; });
    if (valued && words.size() < 3) return ignored("REM " + words[1] + " without its value; the line is ignored");
    return {};
}

// True when the line ends inside quotes (a backslash keeping the next
// character inside them).
bool quote_left_open(std::string_view line) {
    char open = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (open != 0 && line[i] == '\\') {
            ++i;
        } else if (open == 0 && (line[i] == '"' || line[i] == '\'')) {
            open = line[i];
        } else if (line[i] == open) {
            open = 0;
        }
    }
    return open != 0;
}

bool sheet_command(const std::string& word) {
    static const char* const kCommands[] = {"CATALOG", "CDTEXTFILE", "FILE",  "FLAGS", "INDEX",
                                            "ISRC",    "PERFORMER",  "POSTGAP", "PREGAP", "REM",
                                            "SONGWRITER", "TITLE",   "TRACK"};
    return std::any_of(std::begin(kCommands), std::end(kCommands), [&](const char* c) { return word == c; });
}

// A line checked against its command's form. Lines of no command are
// libcue's to judge (a file of them is no sheet), but for an open quote.
LineFault line_fault(const std::string& command, const std::vector<std::string>& words, const std::string& line,
                     const SheetScan& scan, SheetFile* file) {
    if (command == "FILE") return file_fault(line, file);
    if (command == "TRACK") return track_fault(words);
    if (command == "INDEX") return index_fault(words, scan);
    if (command == "TITLE" || command == "PERFORMER" || command == "SONGWRITER") return text_fault(command, line);
    if (command == "REM") return rem_fault(words, quote_left_open(line));
    // A line that only names a code without giving it makes libcue take the
    // next line's first word for the code and lose that line.
    if (command == "ISRC" && words.size() < 2) return ignored("ISRC without its code; the line is ignored");
    if (command == "CATALOG" && words.size() < 2) return ignored("CATALOG without its number; the line is ignored");
    if ((command == "PREGAP" || command == "POSTGAP") && (words.size() < 2 || !time_in_form(words[1]))) {
        return ignored(command + " without a time MM:SS:FF; the line is ignored");
    }
    if (quote_left_open(line)) return ignored("a quote that is not closed; the line is ignored");
    return {};
}

std::string outcome_of_cut(size_t tracks_kept) {
    return tracks_kept == 0 ? "the drive stays empty" : "the disc ends after track " + std::to_string(tracks_kept);
}

// Reads the sheet line by line, checking each against its command's form;
// never fails: what it cannot use it says and leaves out.
SheetScan scan_sheet(const std::string& raw) {
    SheetScan scan;
    size_t at = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t track_text_start = 0;  // where the last TRACK line begins in scan.text
    for (int number = 1; at < raw.size(); ++number) {
        size_t end = raw.find('\n', at);
        if (end == std::string::npos) end = raw.size();
        std::string line = raw.substr(at, end - at);
        at = end + 1;
        std::vector<std::string> words = words_of(line);
        std::string command = words.empty() ? "" : upper(words[0]);
        if (!command.empty() && !sheet_command(command) && scan.first_foreign_line == 0) {
            scan.first_foreign_line = number;
        }
        if (command == "TRACK" && scan.tracks.size() == size_t(kMaxTracks)) {
            scan.too_many_tracks = true;
            break;
        }
        SheetFile file;
        file.line = number;
        LineFault fault = line_fault(command, words, line, scan, &file);
        // The disc cannot end inside a track that has no place yet.
        if (fault.outcome == LineFault::kDiscEndsHere && !scan.tracks.empty() && scan.tracks.back().index1.file < 0) {
            fault.outcome = LineFault::kTrackLeftOut;
        }
        if (fault.outcome == LineFault::kTrackLeftOut) {
            scan.tracks.pop_back();
            scan.text.resize(track_text_start);
            scan.notes.emplace_back(number, fault.reason + "; " + outcome_of_cut(scan.tracks.size()));
            scan.cut = true;
            break;
        }
        if (fault.outcome == LineFault::kDiscEndsHere) {
            scan.notes.emplace_back(number, fault.reason + "; " + outcome_of_cut(scan.tracks.size()));
            scan.cut = true;
            break;
        }
        if (fault.outcome == LineFault::kIgnored) line.clear();
        if (fault.outcome == LineFault::kRewritten) line = fault.line;
        if (fault.outcome != LineFault::kNone) scan.notes.emplace_back(number, fault.reason);
        if (command == "FILE") {
            scan.files.push_back(file);
        } else if (command == "TRACK") {
            track_text_start = scan.text.size();
            scan.tracks.push_back({number, {}, {}});
        } else if (command == "INDEX" && fault.outcome != LineFault::kIgnored) {
            SheetMark mark{int(scan.files.size()) - 1, 0, number};
            int index = std::atoi(words[1].c_str());
            if (index == 0) scan.tracks.back().index0 = mark;
            if (index == 1) scan.tracks.back().index1 = mark;
        }
        scan.text += line + "\n";  // libcue fails on a last line without its end
    }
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
std::string resolve_file(const std::string& sheet_folder, const std::string& name) {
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

// Why a file could not be opened, in the words of this system.
std::string reason_of(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return "no such file";
        case EACCES:
        case EPERM: return "no permission to read it";
        case EISDIR: return "a folder, not a file";
        default: return "cannot be read";
    }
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
    int line = 0;
    SheetMark index0, index1;
    int64_t pregap = 0, postgap = 0;  // silence not in the files
    bool audio = true;
    uint8_t control = 0;
    int sector_bytes = kSectorBytes;
    const SheetMark& first() const { return index0.set() ? index0 : index1; }
};

// A file's length: bytes for raw files, sample frames for decoded ones.
struct FileLength {
    int64_t units = 0;
    std::string error;
};

FileLength measure(const DiscFile& file) {
    FileLength length;
    struct stat info;
    if (stat(file.path.c_str(), &info) != 0) {
        length.error = reason_of(errno);
    } else if (!S_ISREG(info.st_mode)) {
        length.error = S_ISDIR(info.st_mode) ? reason_of(EISDIR) : "not a file";
    } else if (file.kind != DiscFile::Kind::decoded) {
        length.units = info.st_size;
    } else {
        // Files at other rates are heard resampled to the disc's rate, so
        // their length is counted in the disc's sample frames.
        std::string unused;  // the decoder's own words; ours follow
        const std::unique_ptr<AudioFile> sound = AudioFile::open(file.path, &unused);
        if (sound) {
            length.units = sound->frames();
        } else {
            length.error = "not a sound file that can be decoded";
        }
    }
    return length;
}

// Lays the tracks out on the disc as a burner writes them: each track from
// its first index to the next track's first index, PREGAP and POSTGAP
// silence added. A track whose INDEX 00 lies in one FILE and INDEX 01 in the
// next (rippers write pregaps at the end of the previous file) has the tail
// of the first file as its pregap; a track running to the end of its file
// ends there, and the next track begins in its own file.
class LayoutBuilder {
public:
    // `file_lines`: the FILE line of each file.
    LayoutBuilder(const std::string& sheet, std::vector<SheetTrack> tracks, std::vector<DiscFile> files,
                  std::vector<int> file_lines)
        : sheet_(sheet), tracks_(std::move(tracks)), files_(std::move(files)), file_lines_(std::move(file_lines)),
          lengths_(files_.size()), measured_(files_.size(), false) {}

    CueReadResult build() {
        size_t kept = lay_out(tracks_.size(), true);
        // A track found faulty ends the disc before it; its predecessor then
        // runs to the end of its file.
        if (kept < tracks_.size()) lay_out(kept, false);
        shift_and_cap();
        return std::move(result_);
    }

private:
    struct Cursor {
        int file = -1;
        int64_t sector = 0;  // sectors into the file, as the sheet counts them
        int64_t byte = 0;    // raw files: where that sector begins
    };

    // Lays out the first `count` tracks; returns how many lie before the
    // first fault, reporting it when `reporting`.
    size_t lay_out(size_t count, bool reporting) {
        reporting_ = reporting;
        result_.layout.toc.tracks.clear();
        result_.layout.extents.clear();
        position_ = 0;
        cursor_ = {};
        for (size_t i = 0; i < count; ++i) {
            const SheetTrack& track = tracks_[i];
            std::string name = "track " + std::to_string(i + 1);
            if (!track.index1.set()) return fault(track.line, name + " has no INDEX 01", i);
            const SheetMark& first = track.first();
            if (track.index1.before(first)) return fault(track.index1.line, name + ": INDEX times go backwards", i);
            if ((i == 0 || first.file != cursor_.file) && !enter(first.file, first.sector, track, i)) return i;
            position_ += track.pregap;
            if (track.index1.file != first.file) {
                if (past_end_of_file()) {
                    return fault(first.line, name + ": INDEX 00 lies past the end of " + file_name(first.file), i);
                }
                advance(track, end_of_file(track) - first.sector);
                if (!enter(track.index1.file, 0, track, i)) return i;
            }
            int64_t end = end_of_file(track);
            if (track.index1.sector >= end) {
                return fault(track.index1.line,
                             name + ": INDEX 01 lies past the end of " + file_name(track.index1.file), i);
            }
            advance(track, track.index1.sector - cursor_.sector);
            if (i == 0) shift_ = std::min(position_, kLeadInSectors);
            if (position_ - shift_ >= kMaxLeadout) return fault(track.line, name + " would start past 99:59:74", i);
            result_.layout.toc.tracks.push_back({int32_t(position_), track.control});
            int64_t stop = end;
            if (i + 1 < count) {
                const SheetMark& next = tracks_[i + 1].first();
                if (next.before(track.index1)) {
                    return fault(next.line, "track " + std::to_string(i + 2) + ": INDEX times go backwards", i + 1);
                }
                if (next.file == track.index1.file) stop = next.sector;
            }
            advance(track, stop - cursor_.sector);
            position_ += track.postgap;
        }
        return count;
    }

    // The cursor moves to `sector` of `file`, the sectors before it counted
    // in the track's sector size; false when the file cannot be used.
    bool enter(int file, int64_t sector, const SheetTrack& track, size_t kept) {
        if (!measured_[size_t(file)]) {
            lengths_[size_t(file)] = measure(files_[size_t(file)]);
            measured_[size_t(file)] = true;
        }
        const std::string& error = lengths_[size_t(file)].error;
        if (!error.empty()) {
            fault(file_lines_[size_t(file)], file_name(file) + ": " + error, kept);
            return false;
        }
        cursor_ = {file, sector, sector * track.sector_bytes};
        return true;
    }

    // The sector just past the end of the cursor's file, counting what
    // follows the cursor in the track's sectors; a last partial sector
    // counts as a whole one.
    int64_t end_of_file(const SheetTrack& track) const {
        int64_t units = lengths_[size_t(cursor_.file)].units;
        if (files_[size_t(cursor_.file)].kind == DiscFile::Kind::decoded) {
            return (units + kFramesPerSector - 1) / kFramesPerSector;
        }
        if (units <= cursor_.byte) return cursor_.sector;
        return cursor_.sector + (units - cursor_.byte + track.sector_bytes - 1) / track.sector_bytes;
    }

    bool past_end_of_file() const {
        int64_t units = lengths_[size_t(cursor_.file)].units;
        bool decoded = files_[size_t(cursor_.file)].kind == DiscFile::Kind::decoded;
        return (decoded ? cursor_.sector * kFramesPerSector : cursor_.byte) > units;
    }

    // The next `sectors` sectors of the cursor's file go onto the disc.
    void advance(const SheetTrack& track, int64_t sectors) {
        if (track.audio && sectors > 0) {
            DiscExtent extent;
            extent.start = int32_t(position_);
            extent.sectors = int32_t(sectors);
            extent.file = cursor_.file;
            bool decoded = files_[size_t(cursor_.file)].kind == DiscFile::Kind::decoded;
            extent.offset = decoded ? cursor_.sector * kFramesPerSector : cursor_.byte;
            result_.layout.extents.push_back(extent);
        }
        cursor_.sector += sectors;
        cursor_.byte += sectors * track.sector_bytes;
        position_ += sectors;
    }

    // Track 1's INDEX 01 is HSG 0 unless a hidden track lies before it; the
    // disc's first two seconds are the lead-in's pregap.
    void shift_and_cap() {
        DiscLayout& layout = result_.layout;
        layout.files = files_;
        for (size_t f = 0; f < layout.files.size(); ++f) {
            if (!measured_[f] || !lengths_[f].error.empty()) layout.files[f].path.clear();  // stays closed
        }
        if (layout.toc.tracks.empty()) return;
        for (DiscTrack& track : layout.toc.tracks) track.start -= int32_t(shift_);
        for (DiscExtent& extent : layout.extents) extent.start -= int32_t(shift_);
        int64_t leadout = position_ - shift_;
        if (leadout > kMaxLeadout) {
            result_.problems.push_back(sheet_ + ": the disc is longer than 99:59:74 and ends there");
            leadout = kMaxLeadout;
        }
        layout.toc.leadout = int32_t(leadout);
    }

    size_t fault(int line, const std::string& what, size_t kept) {
        if (!reporting_) return kept;
        std::string outcome = kept == 0 ? "the drive stays empty"
                                        : "the disc ends after track " + std::to_string(kept);
        result_.problems.push_back(sheet_ + ":" + std::to_string(line) + ": " + what + "; " + outcome);
        return kept;
    }

    std::string file_name(int file) const { return leaf_of(files_[size_t(file)].path); }

    std::string sheet_;
    std::vector<SheetTrack> tracks_;
    std::vector<DiscFile> files_;
    std::vector<int> file_lines_;
    std::vector<FileLength> lengths_;
    std::vector<bool> measured_;
    Cursor cursor_;
    int64_t position_ = 0;  // disc sectors laid out so far, from the first index of track 1
    int64_t shift_ = 0;
    bool reporting_ = true;
    CueReadResult result_;
};

CueReadResult failure(const std::string& sheet, int line, const std::string& why) {
    CueReadResult result;
    std::string where = line > 0 ? sheet + ":" + std::to_string(line) : sheet;
    result.problems.push_back(where + ": " + why + "; the drive stays empty");
    return result;
}

// A mark of the scan with its sector as libcue read it; unset when libcue
// found no such index.
SheetMark with_sector(SheetMark mark, long sector) {
    if (sector < 0) return {};
    mark.sector = sector;
    return mark;
}

}  // namespace

Cd* parse_cue_bytes(const std::string& raw) { return parse_quietly(scan_sheet(raw).text); }

CueReadResult read_cue_sheet(const std::string& path) {
    // A FIFO or a device in the sheet's place is not waited on.
    bool not_regular = false;
    const int descriptor = open_regular_file(path, &not_regular);
    if (descriptor < 0) return failure(path, 0, not_regular ? "not a regular file" : reason_of(errno));
    FILE* in = fdopen(descriptor, "rb");
    if (in == nullptr) {
        close(descriptor);
        return failure(path, 0, reason_of(errno));
    }
    std::string raw;
    char chunk[4096];
    size_t got;
    while (raw.size() <= kMostSheetBytes && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0) raw.append(chunk, got);
    std::fclose(in);
    if (raw.size() > kMostSheetBytes) return failure(path, 0, "too large for a cue sheet");
    return read_cue_sheet_text(path, raw);
}

CueReadResult read_cue_sheet_text(const std::string& path, const std::string& raw) {
    SheetScan scan = scan_sheet(raw);
    std::vector<std::string> notes;
    for (const auto& [line, why] : scan.notes) notes.push_back(path + ":" + std::to_string(line) + ": " + why);
    if (scan.too_many_tracks) notes.push_back(path + ": more than 99 tracks; the tracks after 99 are left out");
    // A sheet cut before its first track has said all there is to say.
    if (scan.cut && scan.tracks.empty()) return {{}, notes};
    Cd* cd = parse_quietly(scan.text);
    if (cd == nullptr) return failure(path, scan.first_foreign_line, "not a cue sheet");
    int count = std::min(cd_get_ntrack(cd), int(scan.tracks.size()));
    std::vector<SheetTrack> tracks;
    for (int i = 0; i < count; ++i) {
        const Track* track = cd_get_track(cd, i + 1);
        const TrackLines& lines = scan.tracks[size_t(i)];
        SheetTrack entry;
        entry.line = lines.line;
        entry.index0 = with_sector(lines.index0, track_get_index(track, 0));
        entry.index1 = with_sector(lines.index1, track_get_index(track, 1));
        if (entry.index1.set() && entry.first().file < 0) break;  // an INDEX before any FILE
        // libcue reports an INDEX 00 pregap as a PREGAP too; only a PREGAP
        // line is silence that the file does not hold.
        if (!entry.index0.set()) entry.pregap = std::max(0L, track_get_zero_pre(track));
        entry.postgap = std::max(0L, track_get_zero_post(track));
        entry.audio = track_get_mode(track) == MODE_AUDIO;
        entry.control = control_of(track, entry.audio);
        entry.sector_bytes = sector_bytes_of(track_get_mode(track));
        tracks.push_back(entry);
    }
    cd_delete(cd);
    if (tracks.empty()) return failure(path, 0, "holds no tracks");
    std::string folder = folder_of(path);
    std::vector<DiscFile> files;
    std::vector<int> file_lines;
    for (const SheetFile& file : scan.files) {
        files.push_back({resolve_file(folder, file.name), file.kind});
        file_lines.push_back(file.line);
    }
    CueReadResult result = LayoutBuilder(path, std::move(tracks), std::move(files), std::move(file_lines)).build();
    result.problems.insert(result.problems.begin(), notes.begin(), notes.end());
    return result;
}
