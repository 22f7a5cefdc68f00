#include "library/cdlfile.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/tok.h"
#include "library/arrival_lookup.h"
#include "library/arrival_lyrics.h"
#include "library/dos_lines.h"
#include "desktop/file_commit.h"
#include "library/line_numbers.h"
#include "library/text_fit.h"
#include "library/wrd.h"
#include "pc/dosfs.h"
#include "player/cdlist.h"

namespace {

constexpr char kLibrary[] = "tond.cdl";
// The library as it was before the last save: a save that dropped records
// (after a hand edit, say) can be undone from it.
constexpr char kBackup[] = "tond.bak";
// The fixed name earlier versions assembled the new library in; a killed
// save left it behind.
constexpr char kOldTemp[] = "tond.$$$";

constexpr int kTextWidth = 42;
constexpr int kCalenderWidth = 10;
constexpr int kBmpWidth = 8;
constexpr int kWrdWidth = 6;
constexpr char kLineEnd[] = "\r\n";

// A record's lines: the marker, seven header lines, then a length line and a
// title line per track.
enum RecordLine { kMarker, kTitle, kArtist, kLabel, kCalender, kCount, kBmp, kWrd, kFirstTrackLine };
size_t length_line(int track) { return size_t(kFirstTrackLine + 2 * (track - 1)); }
size_t title_line(int track) { return length_line(track) + 1; }

// The disc in the drive as the library knows it: the minutes and seconds of
// each of its tracks, the key its records are matched by.
struct DiscKey {
    int lowest = 0;
    int highest = 0;
    int minutes[kCdlTracks] = {};
    int seconds[kCdlTracks] = {};

    bool has(int track, int m, int s) const {
        return track >= lowest && track <= highest && minutes[track] == m && seconds[track] == s;
    }
};

DiscKey disc_key() {
    DiscKey key;
    CDL_GetDisk(&key.lowest, &key.highest);
    key.lowest = std::max(key.lowest, 0);
    key.highest = std::min(key.highest, kCdlTracks - 1);
    for (int t = key.lowest; t <= key.highest; ++t) {
        int frames;
        CDL_GetTrack(t, &key.minutes[t], &key.seconds[t], &frames);
    }
    return key;
}

// Before the first disc the model has no tracks: its record would have the
// count 0 and match every disc, so no such record is ever written.
bool disc_was_read() {
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    return highest >= 1;
}

// One record as read. Its lines stay in the reader's buffer until the next
// record is read; the record notes where each one is.
class LibraryRecord {
public:
    explicit LibraryRecord(const DosTextLines& lines) : lines_(lines) {}

    int count = 0;
    bool cut = false;      // the end of the file came before its last line
    bool matches = false;  // complete, and every track of it is on the disc

    void start() {
        spans_.clear();
        as_written_ = true;
        count = 0;
    }
    void add(std::string_view line, size_t raw) {
        const size_t offset = lines_.offset_of(line);
        spans_.push_back({offset, line.size()});
        end_ = offset + raw;
        // A line took its bytes and two more only when CR LF ended it.
        if (spans_.size() > 1) as_written_ = as_written_ && raw == line.size() + 2;
    }
    std::string_view line(size_t i) const {
        return DosTextLines::value(lines_.kept(spans_[i].offset, spans_[i].length));
    }
    // The line as a terminated text in a buffer of kLineBytes.
    void copy_line(size_t i, char* buffer) const {
        const std::string_view value = line(i);
        std::memcpy(buffer, value.data(), value.size());
        buffer[value.size()] = '\0';
    }
    // Where in the library the record's lines after the marker lie, when
    // their bytes are those lines as the library writes them: every line
    // ended with CR LF and none held a NUL.
    bool as_written(uint64_t* at, size_t* length) const {
        if (!as_written_ || spans_.size() < 2) return false;
        const size_t offset = spans_[1].offset;
        *at = lines_.mark_in_file() + offset;
        *length = end_ - offset;
        return std::memchr(lines_.kept(offset, *length).data(), '\0', *length) == nullptr;
    }
    // Lines `from` onward, each with a CR LF, as the library writes them.
    void write_lines(size_t from, FILE* file) const {
        // A line of the reader's full 99 bytes took no line end: the rest of
        // its line (or its line end alone) is the next one. Written without
        // one, it reads back as it was read, so a save adds no blank lines.
        for (size_t i = from; i < spans_.size(); ++i) {
            write_bytes(line(i), file);
            if (line(i).size() < DosTextLines::kValueBytes) write_bytes(kLineEnd, file);
        }
    }

private:
    static void write_bytes(std::string_view bytes, FILE* file) { std::fwrite(bytes.data(), 1, bytes.size(), file); }

    struct Span {
        size_t offset;
        size_t length;
    };
    const DosTextLines& lines_;
    std::vector<Span> spans_;
    size_t end_ = 0;
    bool as_written_ = true;
};

// Reads the next record, every line of it. False at the end of the file,
// where a marker was expected. The scan keeps in step with the file whatever
// the count says, so a count above 49 is read whole (it cannot match: the
// disc has at most 49).
bool read_record(DosTextLines& lines, const DiscKey& key, LibraryRecord* record) {
    record->start();
    lines.mark();
    std::string_view line;
    size_t raw;
    if (!lines.next(&line, &raw)) return false;
    record->add(line, raw);
    record->cut = true;
    record->matches = false;
    for (int i = 0; i < kFirstTrackLine - 1; ++i) {
        if (!lines.next(&line, &raw)) return true;
        record->add(line, raw);
    }
    record->count = decimal_value(record->line(kCount));
    bool matches = true;
    for (int t = 1; t <= record->count; ++t) {
        if (!lines.next(&line, &raw)) return true;
        if (matches) {
            int minutes, seconds;
            line_minutes_seconds(DosTextLines::value(line), &minutes, &seconds);
            matches = key.has(t, minutes, seconds);
        }
        record->add(line, raw);
        if (!lines.next(&line, &raw)) return true;
        record->add(line, raw);
    }
    record->cut = false;
    record->matches = matches;
    return true;
}

struct Scanned {
    enum Kind { kEnd, kCut, kOther, kMatch } kind;
    int count = 0;  // the record's track count, for kOther and kMatch
};

// Passes over the next record as a lookup needs it, reading only its count
// and its length lines up to the first that differs from the disc's. Most
// records of a large library differ in their first track. The reader's mark
// stays at the record's first line, so a match can be read again whole;
// with `keep_all` it stays there also for a record that differs, whose
// bytes a save keeps.
Scanned scan_record(DosTextLines& lines, const DiscKey& key, bool keep_all) {
    lines.mark();
    std::string_view line;
    size_t raw;
    if (!lines.next(&line, &raw)) return {Scanned::kEnd};
    if (!lines.skip(kCount - kMarker - 1) || !lines.next(&line, &raw)) return {Scanned::kCut};
    const int count = decimal_value(DosTextLines::value(line));
    if (!lines.skip(kFirstTrackLine - kCount - 1)) return {Scanned::kCut};
    for (int t = 1; t <= count; ++t) {
        if (!lines.next(&line, &raw)) return {Scanned::kCut};
        int minutes, seconds;
        line_minutes_seconds(DosTextLines::value(line), &minutes, &seconds);
        if (!key.has(t, minutes, seconds)) {
            // A lookup reads nothing of this record again: the buffer need
            // not keep it (a count in the millions would make it the file).
            if (!keep_all) lines.mark();
            return {lines.skip(2 * size_t(count - t) + 1) ? Scanned::kOther : Scanned::kCut, count};
        }
        if (!lines.skip(1)) return {Scanned::kCut};
    }
    return {Scanned::kMatch, count};
}

void apply(const LibraryRecord& record, const DiscKey& key) {
    char field[kLineBytes];
    const struct {
        RecordLine line;
        void (*set)(char*);
    } fields[] = {{kTitle, CDL_SetTitle},       {kArtist, CDL_SetArtist}, {kLabel, CDL_SetRecordVender},
                  {kCalender, CDL_SetCalender}, {kBmp, CDL_SetBmpfile},   {kWrd, CDL_SetWrdfile}};
    for (const auto& f : fields) {
        record.copy_line(f.line, field);
        f.set(field);
    }
    const int last = std::min(record.count, key.highest);
    for (int t = std::max(key.lowest, 1); t <= last; ++t) {
        record.copy_line(title_line(t), field);
        CDL_SetTrackText(t, field);
    }
}

// The work file as the save writes it: runs of kept records whose bytes
// are as the library writes them are copied from the library in one piece
// (by the kernel), when anything else is to be written and at the end.
class WorkFile {
public:
    WorkFile(FILE* library, FILE* work) : library_(library), work_(work) {}

    void keep(uint64_t at, size_t length) {
        if (length_ == 0 || at != at_ + length_) {
            flush();
            at_ = at;
        }
        length_ += length;
    }
    // The file to write anything else to, the kept bytes before it.
    FILE* file() {
        flush();
        return work_;
    }
    // False when any kept bytes could not be copied.
    bool flush() {
        if (length_ > 0) copied_ = append_file_bytes(library_, at_, length_, work_) && copied_;
        length_ = 0;
        return copied_;
    }

private:
    FILE* library_;
    FILE* work_;
    uint64_t at_ = 0;
    uint64_t length_ = 0;
    bool copied_ = true;
};

// A record that is kept goes out line for line as it was read, but for its
// marker, which is written as "##"; a cut record goes out wholly as read.
void copy_record(const LibraryRecord& record, WorkFile* work) {
    if (record.cut) {
        record.write_lines(0, work->file());
        return;
    }
    fputline("##", work->file());
    uint64_t at;
    size_t length;
    if (record.as_written(&at, &length)) {
        work->keep(at, length);
    } else {
        record.write_lines(1, work->file());
    }
}

void write_field(void (*get)(char*), int width, FILE* file) {
    char field[kLineBytes];
    get(field);
    pluss(field, width);
    fputline(field, file);
}

// The library's records into the work file, the disc's own record in place
// of its first match (or appended), later matches dropped. A record that the
// end of the file cuts stays last, behind the disc's record: written before
// it, the disc's record would be read as the cut record's missing lines.
bool assemble(FILE* library, FILE* file) {
    DosTextLines lines(library);
    const DiscKey key = disc_key();
    LibraryRecord record(lines);
    WorkFile work(library, file);
    bool written = false;
    for (Scanned scanned; (scanned = scan_record(lines, key, true)).kind != Scanned::kEnd;) {
        // Most records are kept byte for byte, their marker "##" too; those
        // the reader cannot tell at once (the file's last bytes) are read.
        if (scanned.kind == Scanned::kOther && lines.kept(0, 4) == "##\r\n" &&
            lines.dos_text_since_mark(size_t(kFirstTrackLine) + 2 * size_t(scanned.count))) {
            work.keep(lines.mark_in_file(), lines.next_offset());
            continue;
        }
        lines.rewind();
        read_record(lines, key, &record);
        if (record.matches || record.cut) {
            if (!written) CDLFILE_AddL1(work.file());
            written = true;
        }
        if (!record.matches) copy_record(record, &work);
    }
    if (!written) CDLFILE_AddL1(work.file());
    return work.flush() && !lines.failed();
}

// A library that exists but cannot be read is left alone: creating it anew
// would throw its records away.
bool open_library(FILE** library) {
    *library = dos_fopen(kLibrary, "rb");
    if (*library != nullptr) return true;
    if (!dos_exists(kLibrary)) CDLFILE_Add();
    return false;
}

// A disc the library does not know takes the lyrics of the LRC files beside
// it before a new library is made with its record, and is looked up on the
// network once its defaults record is in place.
void look_up() {
    FILE* library = dos_fopen(kLibrary, "rb");
    bool known = false;
    if (library != nullptr) {
        DosTextLines lines(library);
        const DiscKey key = disc_key();
        LibraryRecord record(lines);
        for (Scanned scanned; (scanned = scan_record(lines, key, false)).kind != Scanned::kEnd;) {
            if (scanned.kind != Scanned::kMatch) continue;
            lines.rewind();
            read_record(lines, key, &record);
            apply(record, key);
            known = true;
        }
        std::fclose(library);
    }
    if (!known && disc_was_read()) take_arrival_lyrics();
    if (library == nullptr && !dos_exists(kLibrary)) CDLFILE_Add();
    if (!known && disc_was_read()) arrival_lookup_ask();
    else arrival_lookup_forget();
    Wrdload();
}

// The new library is assembled straight into the file that replaces the
// old one (see replace_file), which stays whole until then and is kept as
// the backup.
void save() {
    if (!disc_was_read()) return;
    FILE* library;
    if (!open_library(&library)) return;
    replace_file(dosfs_host_path(kLibrary).c_str(), dosfs_host_path(kBackup).c_str(),
                 [library](FILE* file) { return assemble(library, file); });
    std::fclose(library);
}

}  // namespace

void CDLFILE_Read(int mode) {
    if (mode == 0) look_up();
    if (mode == 1) save();
}

void library_tidy_after_killed_save() {
    recover_replaced_file(dosfs_host_path(kLibrary).c_str(), dosfs_host_path(kBackup).c_str());
    dos_remove(kOldTemp);
}

void CDLFILE_Add() {
    if (!disc_was_read()) return;
    replace_file(dosfs_host_path(kLibrary).c_str(), nullptr, [](FILE* file) {
        CDLFILE_AddL1(file);
        return std::ferror(file) == 0;
    });
}

void CDLFILE_AddL1(FILE* file) {
    fputline("##", file);
    write_field(CDL_GetTitle, kTextWidth, file);
    write_field(CDL_GetArtist, kTextWidth, file);
    write_field(CDL_GetRecordVender, kTextWidth, file);
    write_field(CDL_GetCalender, kCalenderWidth, file);
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    char line[kLineBytes];
    conv(line, highest);
    if (line[0] == '0') line[0] = ' ';
    fputline(line, file);
    write_field(CDL_GetBmpfile, kBmpWidth, file);
    write_field(CDL_GetWrdfile, kWrdWidth, file);
    for (int t = 1; t <= highest; ++t) {
        int minutes, seconds, frames;
        CDL_GetTrack(t, &minutes, &seconds, &frames);
        conv(line, minutes);
        line[2] = '\'';
        conv(line + 3, seconds);
        fputline(line, file);
        CDL_GetTrackText(t, line);
        pluss(line, kTextWidth);
        fputline(line, file);
    }
}

// Files are written in binary mode with their CR LF spelled out, and are
// committed once when complete rather than flushed line by line: the
// library is replaced by rename, so a flush per line would only cost time.
void fputline(const char* text, FILE* file) {
    std::fputs(text, file);
    std::fputs(kLineEnd, file);
}

// A double-byte character that the width would split is left out as a
// whole, and its place filled: a half character is no text.
void pluss(char* text, int width) {
    const int length = text_fit(text, width);
    std::memset(text + length, ' ', size_t(width - length));
    text[width] = '\0';
}

// Lengths of a broken table of contents can fall outside two digits; the
// field stays two digits wide.
void conv(char* buffer, int n) {
    n = std::clamp(n, 0, 99);
    buffer[0] = char('0' + n / 10);
    buffer[1] = char('0' + n % 10);
    buffer[2] = '\0';
}
