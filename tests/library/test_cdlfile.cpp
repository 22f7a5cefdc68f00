#include "library/cdlfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/file_commit_testing.h"
#include "library/wrd.h"
#include "library_disc.h"
#include "player/cdlist.h"
#include "pc/machine_testing.h"

namespace {

// The disc most tests insert: 12 tracks; frames that the key drops.
const std::vector<Length> kTwelve = {{4, 5},  {3, 0, 40}, {2, 30}, {5, 59, 74}, {1, 1},  {6, 0},
                                     {3, 33}, {2, 2},     {7, 7},  {0, 59},     {4, 44}, {3, 21}};

// The count must not exceed the size of lengths, as the end iterator is not checked; a 13-track
// record is therefore cut from a longer list than kTwelve.
std::vector<Length> first(size_t count, const std::vector<Length>& lengths = kTwelve) {
    return {lengths.begin(), lengths.begin() + long(count)};
}

std::string fill(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The frames stay out: {3, 0, 40} gives 03'00, so such a record still matches a track of 3:00 and
// 40 frames.
std::string length_text(const Length& length) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d'%02d", length.minutes, length.seconds);
    return text;
}

std::string default_track_title(int track) {
    char text[64];
    std::snprintf(text, sizeof text, "- - - MUSIC TRACK %2d - - -", track);
    return text;
}

// A record's lines. `filled` spells it as the library writes it (fields
// filled to their widths, the count in two characters); otherwise it is
// hand-written, every line as given.
struct Record {
    std::string title;
    std::vector<Length> lengths;
    std::string artist = "Artist";
    std::string label = "";
    std::string calendar = "";
    std::string bmp = "";
    std::string wrd = "";
    std::vector<std::string> titles = {};  // default: "Track N"
    std::string marker = "##";
    std::string count = "";  // default: the number of lengths

    std::string track_title(size_t i) const { return i < titles.size() ? titles[i] : "Track " + std::to_string(i + 1); }
    // Lines follow the order the library reads: marker, seven head lines, then a length and a
    // title for each track. The marker and a hand-given count go out unfilled even when filled is
    // set, so a test can spell them freely.
    std::string text(bool filled) const {
        auto line = [&](const std::string& value, size_t width) {
            return (filled ? fill(value, width) : value) + "\r\n";
        };
        char number[8];
        std::snprintf(number, sizeof number, filled ? "%2zu" : "%zu", lengths.size());
        std::string out = marker + "\r\n" + line(title, 42) + line(artist, 42) + line(label, 42) +
                          line(calendar, 10) + (count.empty() ? std::string(number) : count) + "\r\n" +
                          line(bmp, 8) + line(wrd, 6);
        for (size_t i = 0; i < lengths.size(); ++i) out += length_text(lengths[i]) + "\r\n" + line(track_title(i), 42);
        return out;
    }
};

// The record the library writes for a disc that has only its default texts.
Record default_record(const std::vector<Length>& lengths) {
    Record record{"CD-TITLE", lengths, "CD-Artist"};
    for (size_t i = 0; i < lengths.size(); ++i) record.titles.push_back(default_track_title(int(i) + 1));
    return record;
}

std::string model_title() {
    char text[64];
    CDL_GetTitle(text);
    return text;
}

std::string model_track_title(int track) {
    char text[64];
    CDL_GetTrackText(track, text);
    return text;
}

std::vector<std::string> folder_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class Library : public LibraryDisc {};

}  // namespace

TEST_F(Library, MissingLibraryIsCreatedWithTheDefaultRecord) {
    insert(first(9));
    CDLFILE_Read(0);
    EXPECT_EQ(read_host_file("tond.cdl"), default_record(first(9)).text(true));
    EXPECT_EQ(model_title(), "CD-TITLE");
    // A lookup writes no work file, and leaves no temporary behind.
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"disc.bin", "disc.cue", "tond.cdl"}));
}

// In the 60-track case, After is found only if the reader passes over all 60 length and title
// pairs; stopping early would leave it reading from the middle of that record. A count of 0
// matches because no length is there to disagree.
TEST_F(Library, LookupTakesTheLastRecordWhoseTracksAllMatch) {
    std::vector<Length> off_by_a_second = kTwelve;
    off_by_a_second[2].seconds += 1;
    // The first 12 lengths equal the disc's, so a 13-track record cut from this list fails only
    // for having one track too many.
    std::vector<Length> sixty = kTwelve;
    sixty.resize(60, Length{1, 0});
    // The cut falls just before the last title: all 12 lengths are there and match, yet the record
    // is incomplete and must not count.
    const std::string cut_match = Record{"Cut", kTwelve}.text(false);
    const struct {
        const char* what;
        std::string library;
        const char* title;
    } cases[] = {
        {"a record of the first 10 tracks", Record{"Ten", first(10)}.text(true), "Ten"},
        {"two matches: the later wins", Record{"A", kTwelve}.text(true) + Record{"B", first(11)}.text(true), "B"},
        {"a record with more tracks than the disc", Record{"More", first(13, sixty)}.text(true), "CD-TITLE"},
        {"a length one second off", Record{"Off", off_by_a_second}.text(true), "CD-TITLE"},
        {"a hand-written count with a leading space",
         Record{"Nine", first(9), "x", "", "", "", "", {}, "#", " 9"}.text(false), "Nine"},
        {"a count above 49 is read whole",
         Record{"Sixty", sixty}.text(true) + Record{"After", first(3)}.text(true), "After"},
        {"a record the end of the file cuts", cut_match.substr(0, cut_match.rfind("Track 12")), "CD-TITLE"},
        {"a count of 0 matches every disc", Record{"None", {}}.text(true), "None"},
    };
    insert(kTwelve);
    for (const auto& c : cases) {
        // Without this reset, the title of the case before would stay where a case expects no
        // match and CD-TITLE.
        CDL_Set();
        write_host_file("tond.cdl", c.library);
        CDLFILE_Read(0);
        EXPECT_EQ(model_title(), c.title) << c.what;
        EXPECT_EQ(read_host_file("tond.cdl"), c.library) << c.what << ": a lookup never writes";
    }
}

TEST_F(Library, LookupTrimsTheRecordsTextsAndKeepsDefaultsBeyondIt) {
    // Hand-written with trailing spaces, which the lookup drops, and file names in lower case,
    // which the model returns as JACKET and LYR. The lyrics file itself stays lower case on disk
    // and is still found.
    Record hand{"Title   ", first(10), "Artist  ", "Label ", "1999.12.31", "jacket ", "lyr", {}, "##"};
    hand.titles = {"First  ", "Second"};
    write_host_file("tond.cdl", hand.text(false));
    std::filesystem::create_directory("wrd");
    write_host_file("wrd/lyr.wrd", "1\r\n 0: 1:00= 1\r\nWords\r\n 0:10:00= 1\r\n");
    insert(kTwelve);
    CDLFILE_Read(0);
    char text[64];
    EXPECT_EQ(model_title(), "Title");
    CDL_GetArtist(text);
    EXPECT_STREQ(text, "Artist");
    CDL_GetRecordVender(text);
    EXPECT_STREQ(text, "Label");
    CDL_GetCalender(text);
    EXPECT_STREQ(text, "1999.12.31");
    CDL_GetBmpfile(text);
    EXPECT_STREQ(text, "JACKET");
    CDL_GetWrdfile(text);
    EXPECT_STREQ(text, "LYR");
    EXPECT_EQ(model_track_title(1), "First");
    EXPECT_EQ(model_track_title(2), "Second");
    EXPECT_EQ(model_track_title(10), "Track 10");
    EXPECT_EQ(model_track_title(11), default_track_title(11));
    EXPECT_EQ(model_track_title(12), default_track_title(12));
    // The lookup ends by loading the lyrics the record names; the head rests
    // at the start of the disc, inside the first entry's span.
    char line[100] = "";
    EXPECT_EQ(getwrdline(line), 0);
    EXPECT_STREQ(line, "Words");

    // A disc without a record drops them again.
    write_host_file("tond.cdl", "");
    CDL_Set();
    CDLFILE_Read(0);
    // A filler that only getwrdline can clear, so the empty line below proves it wrote an empty
    // text along with its nonzero result.
    std::strcpy(line, "unchanged");
    EXPECT_NE(getwrdline(line), 0);
    EXPECT_STREQ(line, "") << "no lyrics are loaded";
}

TEST_F(Library, SaveAppendsANewDiscAndCopiesOtherRecordsLineForLine) {
    const Record hand{"Short", {{1, 0}, {2, 0}}, "Me", "", "", "", "", {"a", "b"}, "#hand"};
    write_host_file("tond.cdl", hand.text(false));
    insert(first(9));
    CDLFILE_Read(1);
    // Only the marker changes in a copied record: its short lines stay as short as they were
    // written, while the new record is filled to the field widths.
    Record copied = hand;
    copied.marker = "##";
    const std::string expected = copied.text(false) + default_record(first(9)).text(true);
    EXPECT_EQ(read_host_file("tond.cdl"), expected);
    EXPECT_EQ(read_host_file("tond.bak"), hand.text(false)) << "the library before the save";
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"disc.bin", "disc.cue", "tond.bak", "tond.cdl"}))
        << "no work file is left";
}

TEST_F(Library, SaveReplacesTheFirstMatchInPlaceAndDropsTheLaterOnes) {
    const Record other1{"Other one", {{9, 9}}};
    const Record other2{"Other two", {{8, 8}, {7, 7}}};
    const Record match1{"Match one", kTwelve, "A1", "", "2001.01.01"};
    const Record match2{"Match two", first(11), "A2", "L2", "1980.05.05", "pic", "words"};
    write_host_file("tond.cdl", other1.text(true) + match1.text(true) + other2.text(false) + match2.text(true));
    insert(kTwelve);
    CDLFILE_Read(0);
    char edited[] = "Edited";
    CDL_SetTitle(edited);
    CDLFILE_Read(1);

    // Each match was applied in turn: match two's texts (its hand-made
    // calendar too) with the edit, and track 12's title from match one,
    // which match two does not cover.
    const Record current{"Edited", kTwelve, "A2", "L2", "1980.05.05", "PIC", "WORDS"};
    // The new record takes the place of match one and match two disappears; other two, written
    // without filling, keeps its spelling and its order.
    EXPECT_EQ(read_host_file("tond.cdl"), other1.text(true) + current.text(true) + other2.text(false));
}

TEST_F(Library, SaveWritesKeptRecordsAsTheirLinesReadWithCrLf) {
    const std::string other = Record{"Other", {{9, 9}}}.text(true);
    auto lone_lf = [](std::string text) {
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
        return text;
    };
    std::string with_nul = other;
    // The explicit length keeps the bytes after the NUL, which a plain literal would drop. The
    // line's value ends at Art, and the copy goes on 44 bytes after the start of Artist, past the
    // 42-byte field and its CR LF.
    with_nul.insert(with_nul.find("Artist") + 3, std::string("\0gone", 5));
    std::string one_lone_lf = other;
    one_lone_lf.erase(one_lone_lf.find("Artist") + 42, 1);
    Record marked{"Other", {{9, 9}}};
    marked.marker = "#hand";
    const struct {
        const char* what;
        std::string kept;
        std::string copied;
    } cases[] = {
        {"CR LF lines go out as they came", other, other},
        {"lone LF lines get CR LF", lone_lf(other), other},
        {"one lone LF gets a CR", one_lone_lf, other},
        {"a NUL ends its line's value", with_nul, other.substr(0, other.find("Artist") + 3) + "\r\n" +
                                                     other.substr(other.find("Artist") + 44)},
        {"another marker becomes ##", marked.text(true), other},
    };
    // Records kept after it: one at the end of the file and one well before
    // it are kept the same.
    std::string after;
    for (int i = 0; i < 4; ++i) after += Record{"After " + std::to_string(i), {{8, i}, {7, 7}}}.text(true);
    insert(first(3));
    for (const auto& c : cases) {
        for (const std::string& tail : {std::string(), after}) {
            write_host_file("tond.cdl", c.kept + tail);
            CDLFILE_Read(1);
            EXPECT_EQ(read_host_file("tond.cdl"), c.copied + tail + default_record(first(3)).text(true))
                << c.what << (tail.empty() ? ", last" : ", records after it");
        }
    }
}

TEST_F(Library, SaveKeepsACutRecordLastSoTheNewRecordStaysReadable) {
    const std::string other = Record{"Other", {{9, 9}}}.text(true);
    const std::string cut = "#cut\r\nHalf a record\r\n";
    write_host_file("tond.cdl", other + cut);
    insert(first(9));
    char saved[] = "Saved";
    CDL_SetTitle(saved);
    CDLFILE_Read(1);
    Record current = default_record(first(9));
    current.title = "Saved";
    // The cut record goes last with its own marker. Ahead of the new record it would take the new
    // lines as its missing ones, and the following lookup would not find Saved.
    EXPECT_EQ(read_host_file("tond.cdl"), other + current.text(true) + cut);

    CDL_Set();
    CDLFILE_Read(0);
    EXPECT_EQ(model_title(), "Saved");
}

TEST_F(Library, SaveCopiesALongLineAsTheLineReaderReadsIt) {
    const std::string long_title(150, 'L');
    Record other{"Other", {{9, 9}}};
    other.titles = {long_title};
    write_host_file("tond.cdl", other.text(false));
    insert(first(3));
    char saved[] = "Saved";
    CDL_SetTitle(saved);
    CDLFILE_Read(1);
    // The line's first 99 bytes end the record; the rest is read as the
    // marker of a record that the end of the file cuts, which stays last.
    // Those 99 bytes took no line end, so none is written after them: the
    // disc's record must not read as starting one line late.
    std::string before_title = other.text(false);
    before_title.resize(before_title.find(long_title));
    Record current = default_record(first(3));
    current.title = "Saved";
    // The 150 letters read as 99 and then 51. The new marker follows the 99th letter on the same
    // line, which is right for a reader that starts its next read there; the 51 letters come last
    // with a line end of their own.
    const std::string library = before_title + long_title.substr(0, 99) + current.text(true) + long_title.substr(99) + "\r\n";
    EXPECT_EQ(read_host_file("tond.cdl"), library);

    CDL_Set();
    CDLFILE_Read(0);
    EXPECT_EQ(model_title(), "Saved");
    CDLFILE_Read(1);
    EXPECT_EQ(read_host_file("tond.cdl"), library) << "a second save changes nothing";
}

// A plain test rather than the fixture, because the machine must boot with no disc inserted.
// Saving must then neither add a record to an existing library nor create a missing one.
TEST(LibraryBeforeAnyDisc, LeavingEditModeSavesNothing) {
    ScratchDir dir;
    machine_boot_for_tests();
    const std::string library = Record{"Kept", {{4, 5}}}.text(true);
    write_host_file("tond.cdl", library);
    CDLFILE_Read(1);
    EXPECT_EQ(read_host_file("tond.cdl"), library);
    std::filesystem::remove("tond.cdl");
    CDLFILE_Read(1);
    EXPECT_EQ(folder_names(), std::vector<std::string>{});
}

TEST_F(Library, AFailedSaveLeavesTheLibraryAsItWas) {
    const std::string library = Record{"Kept", {{4, 5}}}.text(true);
    insert(first(3));
    write_host_file("tond.cdl", library);
    // A backup that cannot be kept fails the save: the old library stands.
    std::filesystem::create_directory("tond.bak");
    // A file inside keeps the directory from being removed like an empty one, so the backup really
    // cannot take its place.
    write_host_file("tond.bak/x", "");
    CDLFILE_Read(1);
    EXPECT_EQ(read_host_file("tond.cdl"), library) << "tond.bak cannot be replaced";
    std::filesystem::remove_all("tond.bak");
    // A library that exists but cannot be read is neither read nor replaced.
    std::filesystem::remove("tond.cdl");
    // A directory under the library's name exists but cannot be read as a file, which must not be
    // taken for a missing library that may be created.
    std::filesystem::create_directory("tond.cdl");
    CDLFILE_Read(0);
    CDLFILE_Read(1);
    EXPECT_TRUE(std::filesystem::is_directory("tond.cdl"));
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"disc.bin", "disc.cue", "tond.cdl"}));
}

TEST(LibraryFields, PlussFillsAndCutsOnACharacterBoundaryConvWritesTwoDigits) {
    const struct {
        const char* text;
        int width;
        const char* filled;
    } fields[] = {
        {"ABC", 6, "ABC   "},
        {"ABCDEFGH", 6, "ABCDEF"},
        {"", 3, "   "},
        // "ABCDE" and a double-byte character (83h 5Ch) that the width splits.
        {"ABCDE\x83\x5C", 6, "ABCDE "},
        {"ABCD\x83\x5C", 6, "ABCD\x83\x5C"},
    };
    // At width 6, ABCDE and 83h 5Ch would keep only the lead byte 83h, so a space replaces it;
    // ABCD with the same character fits in exactly 6 bytes and stays whole.
    for (const auto& f : fields) {
        char text[64];
        std::strcpy(text, f.text);
        pluss(text, f.width);
        EXPECT_STREQ(text, f.filled) << f.text;
    }
    const struct {
        int n;
        const char* digits;
    } numbers[] = {{4, "04"}, {0, "00"}, {59, "59"}, {123, "99"}, {-3, "00"}};
    // The number is held to what two digits can show: 123 becomes 99 and -3 becomes 00, so these
    // results need three bytes with the NUL.
    for (const auto& n : numbers) {
        char text[8];
        conv(text, n.n);
        EXPECT_STREQ(text, n.digits) << n.n;
    }
}

namespace {

// A save with every step the disk takes refused with `error`: what it said.
std::string save_refused(int error) {
    static int refusal;
    refusal = error;
    set_disk_step_hook([](const char*) {
        errno = refusal;
        return false;
    });
    testing::internal::CaptureStderr();
    CDLFILE_Read(1);
    set_disk_step_hook(nullptr);
    return testing::internal::GetCapturedStderr();
}

}  // namespace

// A save the disk refuses says so, keeps the disc's texts for the lookups of
// the run, and the next save that succeeds writes them.
TEST_F(Library, ASaveThatFailsIsSaidKeptAndWrittenByTheNextSave) {
    insert(first(3));
    write_host_file("tond.cdl", Record{"Other", {{9, 9}}}.text(true));
    const std::string before = read_host_file("tond.cdl");
    char title[] = "Edited";
    CDL_SetTitle(title);
    const std::string said = save_refused(ENOSPC);
    EXPECT_NE(said.find("tond.cdl could not be saved (No space left on device); the edit is kept"), std::string::npos)
        << said;
    EXPECT_EQ(read_host_file("tond.cdl"), before);
    EXPECT_EQ(library_unsaved_records(), 1);

    // The disc comes again: its texts are the edit's, not the library's.
    CDL_Set();
    CDLFILE_Read(0);
    EXPECT_EQ(model_title(), "Edited");

    CDLFILE_Read(1);
    EXPECT_EQ(library_unsaved_records(), 0);
    Record edited = default_record(first(3));
    edited.title = "Edited";
    EXPECT_EQ(read_host_file("tond.cdl"), before + edited.text(true));
}

// Records the saves could not write go into the library in place of their
// discs' old records, whichever disc the next save is for.
TEST_F(Library, AnUnsavedRecordTakesItsDiscsPlaceAtTheNextSave) {
    insert(first(3));
    Record mine = default_record(first(3));
    mine.title = "Old";
    const std::string other = Record{"Other", {{9, 9}}}.text(true);
    write_host_file("tond.cdl", mine.text(true) + other);
    CDLFILE_Read(0);
    char title[] = "Edited";
    CDL_SetTitle(title);
    save_refused(EIO);
    EXPECT_EQ(library_unsaved_records(), 1);
    // Another disc's save: the model now holds a disc of one track of 9'09.
    CDL_Set();
    CDL_List.highest = 1;
    CDL_List.leadout = CDL_List.track[1].start + (9 * 60 + 9) * kFramesPerSecond;
    char other_title[] = "Other edited";
    CDL_SetTitle(other_title);
    CDLFILE_Read(1);
    EXPECT_EQ(library_unsaved_records(), 0);
    mine.title = "Edited";
    Record other_edited = default_record({{9, 9}});
    other_edited.title = "Other edited";
    EXPECT_EQ(read_host_file("tond.cdl"), mine.text(true) + other_edited.text(true));
}
