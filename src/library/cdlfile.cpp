#include "library/cdlfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/main_window.h"
#include "base/tok.h"
#include "library/arrival_lookup.h"
#include "library/arrival_lyrics.h"
#include "library/dos_lines.h"
#include "desktop/file_commit.h"
#include "gui/gui.h"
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
    bool operator==(const DiscKey& other) const {
        if (lowest != other.lowest || highest != other.highest) return false;
        for (int t = lowest; t <= highest; ++t) {
            if (!other.has(t, minutes[t], seconds[t])) return false;
        }
        return true;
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

// Every track of a complete record is on the disc of `key`.
bool record_matches(const LibraryRecord& record, const DiscKey& key) {
    for (int t = 1; t <= record.count; ++t) {
        int minutes, seconds;
        line_minutes_seconds(record.line(length_line(t)), &minutes, &seconds);
        if (!key.has(t, minutes, seconds)) return false;
    }
    return true;
}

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
    for (int t = 1; t <= record->count; ++t) {
        for (int i = 0; i < 2; ++i) {
            if (!lines.next(&line, &raw)) return true;
            record->add(line, raw);
        }
    }
    record->cut = false;
    record->matches = record_matches(*record, key);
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

// Records that a save could not write into the library (a full disk, a
// folder made read-only): the disc's texts as the save would have written
// them. They stay in memory, are found by lookups before the library's own
// record, and go into the library with the next save that succeeds.
struct UnsavedRecord {
    DiscKey key;
    std::string text;
};
std::vector<UnsavedRecord> unsaved;

// The current disc's record as CDLFILE_AddL1 writes it.
std::string current_record_text() {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (memory == nullptr) return {};
    CDLFILE_AddL1(memory);
    std::fclose(memory);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Reads an unsaved record back as the library's reader reads its records.
template <typename Use>
void read_unsaved(const UnsavedRecord& entry, const DiscKey& key, Use use) {
    FILE* memory = fmemopen(const_cast<char*>(entry.text.data()), entry.text.size(), "rb");
    if (memory == nullptr) return;
    DosTextLines lines(memory);
    LibraryRecord record(lines);
    if (read_record(lines, key, &record)) use(record);
    std::fclose(memory);
}

// The unsaved record a library record stands for: the first whose disc it
// matches; -1 for none.
int unsaved_for(const LibraryRecord& record) {
    for (size_t i = 0; i < unsaved.size(); ++i) {
        if (record_matches(record, unsaved[i].key)) return int(i);
    }
    return -1;
}

// The disc's record, then the unsaved records not written yet.
class RecordsToWrite {
public:
    explicit RecordsToWrite(size_t unsaved_count) : written_(unsaved_count, false) {}
    bool disc_written = false;

    void write_disc(FILE* file) {
        if (!disc_written) CDLFILE_AddL1(file);
        disc_written = true;
    }
    void write_unsaved(size_t i, FILE* file) {
        if (!written_[i]) std::fputs(unsaved[i].text.c_str(), file);
        written_[i] = true;
    }
    void write_all(FILE* file) {
        write_disc(file);
        for (size_t i = 0; i < written_.size(); ++i) write_unsaved(i, file);
    }

private:
    std::vector<bool> written_;
};

// The library's records into the work file, the disc's own record in place
// of its first match (or appended), later matches dropped; each unsaved
// record likewise. A record that the end of the file cuts stays last, behind
// the records written: written before it, they would be read as the cut
// record's missing lines.
bool assemble(FILE* library, FILE* file) {
    DosTextLines lines(library);
    const DiscKey key = disc_key();
    LibraryRecord record(lines);
    WorkFile work(library, file);
    RecordsToWrite to_write(unsaved.size());
    for (Scanned scanned; (scanned = scan_record(lines, key, true)).kind != Scanned::kEnd;) {
        // Most records are kept byte for byte, their marker "##" too; those
        // the reader cannot tell at once (the file's last bytes) are read,
        // and all while unsaved records wait for their place.
        if (unsaved.empty() && scanned.kind == Scanned::kOther && lines.kept(0, 4) == "##\r\n" &&
            lines.dos_text_since_mark(size_t(kFirstTrackLine) + 2 * size_t(scanned.count))) {
            work.keep(lines.mark_in_file(), lines.next_offset());
            continue;
        }
        lines.rewind();
        read_record(lines, key, &record);
        const int stands_for = record.cut || record.matches ? -1 : unsaved_for(record);
        if (record.cut) to_write.write_all(work.file());
        if (record.matches) to_write.write_disc(work.file());
        if (stands_for >= 0) to_write.write_unsaved(size_t(stands_for), work.file());
        if (!record.matches && stands_for < 0) copy_record(record, &work);
    }
    to_write.write_all(work.file());
    return work.flush() && !lines.failed();
}

// A new library holding the disc's record and the unsaved ones. True when
// it is in place; errno tells why not.
bool create_library() {
    return replace_file(dosfs_host_path(kLibrary).c_str(), nullptr, [](FILE* file) {
        RecordsToWrite(unsaved.size()).write_all(file);
        return std::ferror(file) == 0;
    });
}

// A disc the library does not know takes the lyrics of the LRC files beside
// it before a new library is made with its record, and is looked up on the
// network once its defaults record is in place. Unsaved records come after
// the library's own, so their texts win.
void look_up() {
    FILE* library = dos_fopen(kLibrary, "rb");
    bool known = false;
    const DiscKey key = disc_key();
    if (library != nullptr) {
        DosTextLines lines(library);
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
    for (const UnsavedRecord& entry : unsaved) {
        read_unsaved(entry, key, [&](const LibraryRecord& record) {
            if (!record.matches) return;
            apply(record, key);
            known = true;
        });
    }
    if (!known && disc_was_read()) take_arrival_lyrics();
    if (library == nullptr && !dos_exists(kLibrary) && disc_was_read() && !create_library()) {
        std::fprintf(stderr, "%s: %s cannot be made here (%s); the library is not kept\n",
                     program_invocation_short_name, kLibrary, std::strerror(errno));
    }
    if (!known && disc_was_read()) arrival_lookup_ask();
    else arrival_lookup_forget();
    Wrdload();
}

// The reason a save failed, in words: a name that is no regular file is
// read as missing by dosfs.
std::string save_failure(int error) {
    if (error == ENOENT && dos_exists(kLibrary)) return "it is not a regular file";
    return std::strerror(error);
}

// The new library is assembled straight into the file that replaces the
// old one (see replace_file), which stays whole until then and is kept as
// the backup. A library that exists but cannot be read is left alone:
// creating it anew would throw its records away. A save that fails says so
// and keeps the disc's record for the next save.
void save() {
    if (!disc_was_read()) return;
    const DiscKey key = disc_key();
    std::erase_if(unsaved, [&](const UnsavedRecord& entry) { return entry.key == key; });
    FILE* library = dos_fopen(kLibrary, "rb");
    int error = errno;
    bool saved = false;
    if (library != nullptr) {
        saved = replace_file(dosfs_host_path(kLibrary).c_str(), dosfs_host_path(kBackup).c_str(),
                             [library](FILE* file) { return assemble(library, file); });
        error = errno;
        std::fclose(library);
    } else if (!dos_exists(kLibrary)) {
        saved = create_library();
        error = errno;
    }
    if (saved) {
        unsaved.clear();
        return;
    }
    const std::string reason = save_failure(error);
    unsaved.push_back({key, current_record_text()});
    std::fprintf(stderr, "%s: %s could not be saved (%s); the edit is kept and saved with the next one\n",
                 program_invocation_short_name, kLibrary, reason.c_str());
    // The lyrics line is where the player says things on screen; the next
    // lyrics line replaces the words.
    if (ID_Word_Text != 0) {
        std::string line = " ";
        line.append(kLibrary).append(" could not be saved: ").append(reason);
        GUI_SetText(ID_Word_Text, line.c_str());
        GUI_Show(ID_Word_Flame);
    }
}

}  // namespace

void CDLFILE_Read(int mode) {
    if (mode == 0) look_up();
    if (mode == 1) save();
}

bool library_lock_take() {
    std::string real;
    if (lock_replaced_file(dosfs_host_path(kLibrary).c_str(), &real)) return true;
    std::fprintf(stderr, "%s: the library %s is open in another %s; it is not opened twice\n",
                 program_invocation_short_name, real.c_str(), program_invocation_short_name);
    return false;
}

void library_tidy_after_killed_save() {
    if (!recover_replaced_file(dosfs_host_path(kLibrary).c_str(), dosfs_host_path(kBackup).c_str())) {
        std::fprintf(stderr, "%s: %s: a save cut short could not be finished (%s); it is finished at the next save\n",
                     program_invocation_short_name, kLibrary, std::strerror(errno));
    }
    dos_remove(kOldTemp);
}

void CDLFILE_Add() {
    if (!disc_was_read()) return;
    replace_file(dosfs_host_path(kLibrary).c_str(), nullptr, [](FILE* file) {
        CDLFILE_AddL1(file);
        return std::ferror(file) == 0;
    });
}

int library_unsaved_records() { return int(unsaved.size()); }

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
