/*
 * Runs lyric files through Wrdload, getwrdline and wrdshow and checks which line appears at which
 * disc position, and how it looks. The fixture inserts a two-track disc and builds the window
 * objects the lyrics are drawn in. A test composes a file with tool_file, and load writes it,
 * names it and loads it. After that head_at moves the play position, and either line_at asks
 * getwrdline directly or polls_until_shown calls wrdshow until the text object changes. The loaded
 * file, the entry shown last and the running fade are shared state, so the order of loads, head
 * moves and polls matters.
 */
#include "library/wrd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/velcora.h"
#include "gui/gui.h"
#include "library_disc.h"
#include "pc/grx.h"
#include "player/cdctrl.h"
#include "player/cdlist.h"

namespace {

// 60 seconds of 75 frames. A stamp of 2:10 therefore starts at 2 * 4500 + 10 * 75 - 150 = frame
// 9600.
constexpr int kFramesPerMinute = 4500;

// A stamp line as the timing tool writes it: " 3: 5:00= 1".
std::string stamp(int minutes, int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%2d:%2d:00= 1", minutes, seconds);
    return text;
}

// Where an entry stamped at minutes:seconds starts: two seconds earlier.
int start_of(int minutes, int seconds) { return minutes * kFramesPerMinute + seconds * kFramesPerSecond - 150; }

struct Entry {
    int minutes;
    int seconds;
    std::string text;
};

// A file as the timing tool writes it for `track`: the count, the track
// line, the entries and the end stamp.
std::string tool_file(int track, const std::vector<Entry>& entries, Entry end) {
    char track_line[16];
    std::snprintf(track_line, sizeof track_line, "#%2d#", track);
    // The count written here is the true number of entries, without the end stamp. A test that
    // needs a wrong count overwrites the first line afterwards.
    std::string text = std::to_string(entries.size()) + "\r\n" + track_line + "\r\n";
    for (const Entry& e : entries) text += stamp(e.minutes, e.seconds) + "\r\n" + e.text + "\r\n";
    return text + stamp(end.minutes, end.seconds) + "\r\n";
}

// Track 1 of two minutes, then track 2 to 99:00.
class Lyrics : public LibraryDisc {
protected:
    void SetUp() override {
        insert({{2, 0}, {97, 0}});
        std::filesystem::create_directory("wrd");
        // The lyrics line of the main window.
        ID_Word_Flame = lyrics_object(kClassPlate, ID_base, 252, 0, 13, 15);
        // The plate has to exist first, because its handle is the mother of this text object.
        ID_Word_Text = lyrics_object(kClassText, ID_Word_Flame, 253, 5, 0, 0);
    }
    static int lyrics_object(int klass, int mother, int y1, int c1, int c2, int c3) {
        const int handle = GUI_Create(klass);
        GUI_SetSize(handle, 9, y1, 630, 270);
        GUI_SetColor(handle, c1, c2, c3);
        GUI_Attach(mother, handle);
        return handle;
    }

    // The name goes through a 16-byte buffer, so it may have at most 15 bytes.
    static void name_lyrics(const char* name) {
        char text[16];
        std::strcpy(text, name);
        CDL_SetWrdfile(text);
    }
    // Returns what Wrdload returns: 0 for a loaded file, -1 when nothing was loaded.
    static int load(const std::string& file_text, const char* name = "SONG") {
        write_host_file(std::string("wrd/") + name + ".wrd", file_text);
        name_lyrics(name);
        return Wrdload();
    }
    // The head at `position`, as the next poll sees it.
    static void head_at(int position) {
        CD_Play(position, CDL_GetEndPoint());
        poll();
        // A failed ASSERT leaves only this helper. The calling test is marked as failed but runs
        // on.
        ASSERT_EQ(CD_Locate(), position);
    }
    // What getwrdline gives at `position`: the new entry's text, or
    // nullopt when the line is to stay.
    static std::optional<std::string> line_at(int position) {
        head_at(position);
        char buffer[100] = "unchanged";
        // The optional keeps two cases apart: an empty string is a blank entry that clears the
        // line, nullopt means there is no new line.
        if (getwrdline(buffer) != 0) return std::nullopt;
        return std::string(buffer);
    }
    static std::string shown() {
        char text[100];
        GUI_GetText(ID_Word_Text, text);
        return text;
    }
    // Polls while playing until a new line is shown; the number of polls.
    static int polls_until_shown() {
        // Only a change of text ends the loop, so a new line equal to the one on screen would go
        // unnoticed and give -1 after 199 polls.
        const std::string before = shown();
        for (int polls = 1; polls < 200; ++polls) {
            wrdshow(0);
            if (shown() != before) return polls;
        }
        return -1;
    }
    // Colour 5 is the first colour SetUp gives the text object. The DAC holds three bytes per
    // colour, red first.
    static int lyrics_red() { return grx_dac()[5 * 3]; }
    // Counts by colour number, not by brightness, so letters are found even while the fade still
    // has colour 5 at black.
    static int lyrics_pixels() {
        int count = 0;
        for (int y = 253; y <= 270; ++y) {
            for (int x = 9; x <= 630; ++x) count += grx_framebuffer()[y * 640 + x] == 5;
        }
        return count;
    }
};

}  // namespace

// A span is open at both ends. The stamp 2:10 starts at frame 9600 and 2:20 at 10350: frame 9600
// gives nothing, 9601 and 10349 give "first", 10350 gives nothing again. Of two entries stamped
// 2:20 the first has a span without a single frame, so only the second can appear.
TEST_F(Lyrics, AnEntryShowsFromTwoSecondsBeforeItsStampUpToTheNextStart) {
    ASSERT_EQ(load(tool_file(2, {{2, 10, "first"}, {2, 20, "same second"}, {2, 20, "second"}, {2, 40, ""}},
                             {2, 50, "end"})),
              0);
    const struct {
        const char* what;
        int position;
        std::optional<std::string> line;
    } cases[] = {
        {"track 1 plays", start_of(1, 30), std::nullopt},
        {"before the first start", start_of(2, 10) - 1, std::nullopt},
        {"exactly at a start", start_of(2, 10), std::nullopt},
        {"just after a start", start_of(2, 10) + 1, "first"},
        {"just before the next start", start_of(2, 20) - 1, "first"},
        {"an empty span is never shown", start_of(2, 20), std::nullopt},
        {"after two stamps in one second", start_of(2, 20) + 1, "second"},
        {"the blank entry clears the line", start_of(2, 40) + 1, ""},
        {"the end stamp has no span", start_of(2, 50) + 1, std::nullopt},
    };
    for (const auto& c : cases) {
        Wrdload();  // forget the entry shown last
        EXPECT_EQ(line_at(c.position), c.line) << c.what;
    }
    Wrdload();
    EXPECT_EQ(line_at(start_of(2, 10) + 1), "first");
    EXPECT_EQ(line_at(start_of(2, 10) + 5), std::nullopt) << "the entry shown last stays as it is";
}

TEST_F(Lyrics, MissingFilesAndNamesThatLeaveTheFolderLoadNothing) {
    const std::string words = tool_file(1, {{0, 1, "words"}}, {0, 30, ""});
    // Real lyrics lie outside the folder and in a subfolder, so a name that was followed there
    // would load them and fail the test instead of merely finding no file.
    write_host_file("SONG.wrd", words);
    std::filesystem::create_directory("wrd/sub");
    write_host_file("wrd/sub/SONG.wrd", words);
    for (const char* name : {"", "NONE", "..\\SONG", "sub/SONG", "C:SONG", "sub\\SONG"}) {
        name_lyrics(name);
        EXPECT_EQ(Wrdload(), -1) << "'" << name << "'";
        char buffer[100] = "unchanged";
        // With nothing loaded, getwrdline reports nonzero and also empties the caller's buffer.
        EXPECT_NE(getwrdline(buffer), 0);
        EXPECT_STREQ(buffer, "") << "nothing is loaded for '" << name << "'";
    }
    // The folder and the name match without regard to case; a double-byte
    // character whose second byte is "\" (83h 5Ch) is part of the name.
    for (const char* file : {"wrd/song.WRD", "wrd/\x83\x5C.wrd"}) {
        write_host_file(file, words);
        std::string name = std::filesystem::path(file).stem();
        name_lyrics(name.c_str());
        EXPECT_EQ(Wrdload(), 0) << file;
        // The stamp 0:01 starts at 75 - 150 = frame -75, so the words are already due at frame 0.
        EXPECT_EQ(line_at(0), "words") << file;
    }
}

TEST_F(Lyrics, EntriesBeyondTheRoomTheCountGivesAreIgnored) {
    // A count of 2 gives room for 15 entries: the 15th ends the 14th's span.
    std::vector<Entry> entries;
    for (int i = 0; i < 20; ++i) entries.push_back({0, 2 * i + 2, "entry " + std::to_string(i)});
    std::string file = tool_file(1, entries, {1, 0, ""});
    // Turns the count "20" into "2" while all 20 entries stay in the file.
    file.replace(0, 2, "2");
    ASSERT_EQ(load(file), 0);
    // Entry 13, the 14th, is stamped 0:28. Entry 14, stamped 0:30, is the last one kept and only
    // closes that span; had more been read, it would have a span of its own and show up in the
    // next check.
    EXPECT_EQ(line_at(start_of(0, 28) + 1), "entry 13");
    EXPECT_EQ(line_at(start_of(0, 30) + 1), std::nullopt) << "the 15th entry is the last";

    // However large the count, the start table holds 5000 entries.
    std::string big = "999999999\r\n";
    // 6000 entries one second apart end at 99:59, the last stamp that fits two-digit minutes. This
    // file has no track line and still loads.
    for (int i = 0; i < 6000; ++i) big += stamp(i / 60, i % 60) + "\r\nentry " + std::to_string(i) + "\r\n";
    ASSERT_EQ(load(big), 0);
    // Of the 5000 starts, 0 to 4999, the last one only ends the span of entry 4998.
    const int last_shown = 4998;
    EXPECT_EQ(line_at(start_of(last_shown / 60, last_shown % 60) + 1), "entry 4998");
    EXPECT_EQ(line_at(start_of(4999 / 60, 4999 % 60) + 1), std::nullopt);
}

TEST_F(Lyrics, ALoadForgetsTheEntryShownLast) {
    ASSERT_EQ(load(tool_file(1, {{0, 10, "old words"}}, {0, 30, ""})), 0);
    EXPECT_EQ(line_at(start_of(0, 10) + 1), "old words");
    ASSERT_EQ(load(tool_file(1, {{0, 10, "new words"}}, {0, 30, ""}), "OTHER"), 0);
    EXPECT_EQ(line_at(start_of(0, 10) + 2), "new words") << "the same index, a new file";
}

// A line change waits for the running fade. With CDINFO 10 the fade of "one" takes 18 polls, "two"
// appears black on the 19th, and 18 more polls bring it to 63, the DAC's maximum. A CDINFO of 0 or
// below gives 52 polls.
TEST_F(Lyrics, ANewLineFadesInOverPollsThatDependOnCdinfo) {
    const struct {
        int cdinfo;
        int fade_polls;
    } cases[] = {{10, 18}, {0, 52}, {-20, 52}};
    for (const auto& c : cases) {
        CD_INFO_SHOW_LOOP = c.cdinfo;
        ASSERT_EQ(load(tool_file(1, {{0, 10, "one"}, {0, 20, "two"}}, {0, 30, ""})), 0);
        head_at(start_of(0, 10) + 1);
        // The fade that runs since start-up (or the last line) ends first.
        polls_until_shown();
        EXPECT_EQ(lyrics_red(), 0) << "a new line comes in black";
        head_at(start_of(0, 20) + 1);
        EXPECT_EQ(polls_until_shown(), c.fade_polls + 1) << "CDINFO " << c.cdinfo;
        EXPECT_EQ(shown().substr(shown().find_first_not_of(' ')), "two");
        EXPECT_EQ(lyrics_red(), 0);
        for (int i = 0; i < c.fade_polls; ++i) wrdshow(0);
        EXPECT_EQ(lyrics_red(), 63) << "full intensity after the fade";
    }
}

// The line has room for 77 bytes and the left padding is half of what is free, rounded down: (77 -
// 10) / 2 = 33 blanks for ten bytes, 38 for an empty text. The 78 bytes of double-byte text are
// cut to 76, since a cut at 77 would split the last character.
TEST_F(Lyrics, TheLineIsCentredAndCutToTheWidthOfTheLyricsLine) {
    std::string double_byte;
    for (int i = 0; i < 39; ++i) double_byte += "\x82\xA0";  // 39 full-width characters, 78 bytes
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"ten bytes!", std::string(33, ' ') + "ten bytes!"},
        {std::string(77, 'w'), std::string(77, 'w')},
        {std::string(90, 'w'), std::string(77, 'w')},
        {double_byte, double_byte.substr(0, 76) },
        {"", std::string(38, ' ')},
    };
    CD_INFO_SHOW_LOOP = 10;
    for (const auto& c : cases) {
        ASSERT_EQ(load(tool_file(1, {{0, 10, c.text}}, {0, 30, ""})), 0);
        head_at(start_of(0, 10) + 1);
        // Two cases in a row give the same 77 letters, so without a different text in between
        // polls_until_shown would see no change.
        GUI_SetText(ID_Word_Text, "previous");
        polls_until_shown();
        EXPECT_EQ(shown(), c.expected) << c.text;
    }
}

TEST_F(Lyrics, UnshowBlanksTheLineAndLeavesTheColour) {
    CD_INFO_SHOW_LOOP = 10;
    ASSERT_EQ(load(tool_file(1, {{0, 10, "words"}}, {0, 30, ""})), 0);
    head_at(start_of(0, 10) + 1);
    polls_until_shown();
    wrdshow(0);
    const int red = lyrics_red();
    // Makes sure letters were drawn at all; otherwise the count of 0 after wrdunshow would prove
    // nothing.
    ASSERT_GT(lyrics_pixels(), 0);
    wrdunshow();
    EXPECT_EQ(shown(), " ");
    EXPECT_EQ(lyrics_red(), red);
    EXPECT_EQ(lyrics_pixels(), 0) << "no letter is left";
}
