// A disc the library does not know arrives with what it carries: the
// CD-Text of its sheet, the tags of its files, the LRC files beside it. The
// library's record, where there is one, wins over all of it.
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tpropertymap.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/cdlfile.h"
#include "player/cdlist.h"
#include "player/panel_machine.h"
#include "scratch_dir.h"
#include "sound_files.h"
#include "test_discs.h"

namespace {

const std::string kKanjiSjis = "\x8a\xbf\x8e\x9a";         // 漢字
const std::string kKanjiUtf8 = "\xe6\xbc\xa2\xe5\xad\x97";  // 漢字

struct SheetTexts {
    std::string title, performer;
    std::vector<std::string> track_titles;  // from track 1; empty: none
};

// A sheet of silent tracks of `sectors` each with the CD-Text lines of
// `texts` in its bytes as they stand.
std::string make_sheet_with_texts(const std::string& name, const SheetTexts& texts, int32_t sectors = 750) {
    std::string sheet = make_silent_disc(".", name, int(texts.track_titles.size()), sectors);
    std::string text = read_host_file(sheet);
    std::string head;
    if (!texts.title.empty()) head += "TITLE \"" + texts.title + "\"\n";
    if (!texts.performer.empty()) head += "PERFORMER \"" + texts.performer + "\"\n";
    std::string out = head;
    std::istringstream lines(text);
    std::string line;
    int track = 0;
    while (std::getline(lines, line)) {
        out += line + "\n";
        if (line.find("TRACK") != std::string::npos && !texts.track_titles[size_t(track++)].empty()) {
            out += "    TITLE \"" + texts.track_titles[size_t(track - 1)] + "\"\n";
        }
    }
    write_host_file(sheet, out);
    return sheet;
}

struct ModelTexts {
    std::string title, artist;
    std::vector<std::string> tracks;
    bool operator==(const ModelTexts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ModelTexts& m) {
    out << "[" << m.title << "] [" << m.artist << "]";
    for (const std::string& t : m.tracks) out << " [" << t << "]";
    return out;
}

ModelTexts model_texts() {
    ModelTexts m;
    char buffer[kCdlTrackTextBytes + 1];
    CDL_GetTitle(buffer);
    m.title = buffer;
    CDL_GetArtist(buffer);
    m.artist = buffer;
    int lowest, highest;
    CDL_GetDisk(&lowest, &highest);
    for (int t = lowest; t <= highest; ++t) {
        CDL_GetTrackText(t, buffer);
        m.tracks.push_back(buffer);
    }
    return m;
}

std::string wrd_name() {
    char name[kCdlFileBytes + 1];
    CDL_GetWrdfile(name);
    return name;
}

class Arrival : public PanelMachine {
protected:
    // The disc's arrival as the poll runs it: model, then library lookup.
    // What it says, with the folder the disc was named from taken out (the
    // drive holds its disc by absolute path).
    std::string arrive(const std::string& disc) {
        testing::internal::CaptureStderr();
        boot_sheet(disc);
        CDLFILE_Read(0);
        std::string said = testing::internal::GetCapturedStderr();
        const std::string folder = std::filesystem::current_path().string() + "/";
        for (size_t at; (at = said.find(folder)) != std::string::npos;) said.erase(at, folder.size());
        return said;
    }
};

// CD-Text in the encodings rippers write ends in the model and so in
// the record the new library is made with; a track without a title keeps
// its default.
TEST_F(Arrival, SheetCdTextInEachEncoding) {
    const struct {
        const char* name;
        SheetTexts sheet;
        ModelTexts model;
        const char* said;
    } cases[] = {
        {"utf8", {"Album " + kKanjiUtf8, "Singer", {kKanjiUtf8 + " one", ""}},
         {"Album " + kKanjiSjis, "Singer", {kKanjiSjis + " one", "- - - MUSIC TRACK  2 - - -"}}, ""},
        {"latin1", {"A\xb1" "B\xb0", "Caf\xe9", {"x\xd7y", "Na\xefve"}},
         {"A\x81\x7d" "B\x81\x8b", "Caf?", {"x\x81\x7ey", "Na?ve"}},
         "cdrom: ./latin1.cue: 2 characters of the disc's texts that Shift-JIS lacks show as \"?\"\n"},
        {"sjis", {kKanjiSjis, "\x83\x65\x83\x58\x83\x67", {"", kKanjiSjis + "2"}},
         {kKanjiSjis, "\x83\x65\x83\x58\x83\x67", {"- - - MUSIC TRACK  1 - - -", kKanjiSjis + "2"}}, ""},
        // Кино, Виктор Цой, Группа крови, Звезда по имени Солнце in CP1251.
        {"cp1251",
         {"\xca\xe8\xed\xee", "\xc2\xe8\xea\xf2\xee\xf0 \xd6\xee\xe9",
          {"\xc3\xf0\xf3\xef\xef\xe0 \xea\xf0\xee\xe2\xe8",
           "\xc7\xe2\xe5\xe7\xe4\xe0 \xef\xee \xe8\xec\xe5\xed\xe8 \xd1\xee\xeb\xed\xf6\xe5"}},
         {"\x84K\x84y\x84~\x84\x80", "\x84" "B\x84y\x84{\x84\x84\x84\x80\x84\x82 \x84W\x84\x80\x84z",
          {"\x84" "C\x84\x82\x84\x85\x84\x81\x84\x81\x84p \x84{\x84\x82\x84\x80\x84r\x84y",
           "\x84H\x84r\x84u\x84x\x84t\x84p \x84\x81\x84\x80 \x84y\x84}\x84u\x84~\x84y \x84R\x84\x80\x84|\x84~\x84\x88\x84u"}},
         ""},
        // 七里香, 周杰伦, 我的地盘, 借口 in GBK: 伦 and 盘 are no Shift-JIS characters.
        {"gbk",
         {"\xc6\xdf\xc0\xef\xcf\xe3", "\xd6\xdc\xbd\xdc\xc2\xd7", {"\xce\xd2\xb5\xc4\xb5\xd8\xc5\xcc", "\xbd\xe8\xbf\xda"}},
         {"\x8e\xb5\x97\xa2\x8d\x81", "\x8e\xfc\x9e^?", {"\x89\xe4\x93I\x92n?", "\x8e\xd8\x8c\xfb"}},
         "cdrom: ./gbk.cue: 2 characters of the disc's texts that Shift-JIS lacks show as \"?\"\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::string said = arrive(make_sheet_with_texts(c.name, c.sheet));
        EXPECT_EQ(model_texts(), c.model) << c.name;
        EXPECT_EQ(said, c.said) << c.name;
        std::string library = read_host_file("tond.cdl");
        EXPECT_NE(library.find(c.model.title + std::string(42 - c.model.title.size(), ' ') + "\r\n"), std::string::npos)
            << c.name << "\n" << library;
        cdrom_shutdown();
    }
}

// Nothing usable: the defaults, and a line for what was left out; an
// over-long text is cut to its field, never inside a character.
TEST_F(Arrival, BadCdTextKeepsTheDefaults) {
    std::string longest;
    for (int i = 0; i < 30; ++i) longest += kKanjiUtf8.substr(0, 3);
    std::string said = arrive(make_sheet_with_texts("bad", {"   ", "\x01\x02\x03\x04", {longest, "a\x7f" "b"}}));
    std::string cut;
    for (int i = 0; i < 21; ++i) cut += kKanjiSjis.substr(0, 2);
    EXPECT_EQ(model_texts(), (ModelTexts{"CD-TITLE", "CD-Artist", {cut, "- - - MUSIC TRACK  2 - - -"}}));
    EXPECT_EQ(said, "cdrom: ./bad.cue: the performer holds control characters, no text; it is left out\n"
                    "cdrom: ./bad.cue: the title of track 2 holds control characters, no text; it is left out\n");
}

// A disc the library knows: its record wins over the disc's texts and the
// LRC files beside it, and the library is not touched.
TEST_F(Arrival, TheLibraryWins) {
    make_sheet_with_texts("disc", {"Sheet title", "Sheet artist", {"one", "two"}});
    write_host_file("disc 01.lrc", "[00:01.00]never shown\n");
    const std::string record = "##\r\n" + std::string("Known") + std::string(37, ' ') + "\r\n" + std::string(42, ' ') +
                               "\r\n" + std::string(42, ' ') + "\r\n" + std::string(10, ' ') + "\r\n 2\r\n" +
                               std::string(8, ' ') + "\r\n" + std::string(6, ' ') + "\r\n00'10\r\nfirst" +
                               std::string(37, ' ') + "\r\n00'10\r\n" + std::string(42, ' ') + "\r\n";
    write_host_file("tond.cdl", record);
    std::string said = arrive("disc.cue");
    EXPECT_EQ(model_texts(), (ModelTexts{"Known", "", {"first", ""}}));
    EXPECT_EQ(wrd_name(), "");
    EXPECT_FALSE(std::filesystem::exists("wrd"));
    EXPECT_EQ(read_host_file("tond.cdl"), record);
    EXPECT_EQ(said, "");
}

// Tags of each format the folder takes, read alike: ALBUM, ARTIST, TITLE;
// a 10 000-character title is cut to its field.
TEST_F(Arrival, FolderTagsOnEachFormat) {
    std::filesystem::create_directory("album");
    const struct {
        const char* file;
        int format;
        int rate;
    } files[] = {{"album/1.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
                 {"album/2.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
                 {"album/3.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
                 {"album/4.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100},
                 {"album/5.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100}};
    int n = 0;
    for (const auto& f : files) {
        ++n;
        std::string title = n == 2 ? std::string(10000, 'x') : "Song " + std::to_string(n);
        ASSERT_TRUE(write_sound_file(f.file, {f.format, f.rate, 2, f.rate / 10, 0, 0},
                                     {{SF_STR_ALBUM, "The Album"}, {SF_STR_ARTIST, "The Band"}, {SF_STR_TITLE, title}}))
            << f.file;
    }
    std::string said = arrive("album");
    EXPECT_EQ(model_texts(), (ModelTexts{"The Album", "The Band",
                                         {"Song 1", std::string(42, 'x'), "Song 3", "Song 4", "Song 5"}}));
    EXPECT_EQ(said, "");
}

// Different artists and no album artist: the disc keeps its default artist,
// and says why. (No ALBUM tag: the folder's name is the title; file names
// that are only numbers give no track titles.)
TEST_F(Arrival, FolderOfDifferentArtists) {
    std::filesystem::create_directory("mix");
    ASSERT_TRUE(write_sound_file("mix/1.flac", {}, {{SF_STR_ARTIST, "One"}}));
    ASSERT_TRUE(write_sound_file("mix/2.flac", {}, {{SF_STR_ARTIST, "Two"}}));
    std::string said = arrive("mix");
    EXPECT_EQ(model_texts(), (ModelTexts{"mix", "CD-Artist", {"- - - MUSIC TRACK  1 - - -", "- - - MUSIC TRACK  2 - - -"}}));
    EXPECT_NE(said.find("mix: the tracks name different artists and no album artist"), std::string::npos) << said;
}

// A folder without tags says what it is by its names: the folder's for the
// disc, each file's, without its number and extension, for its track; a
// tag wins where there is one.
TEST_F(Arrival, NamesTitleAFolderWithoutTags) {
    std::filesystem::create_directory("Night Drive");
    for (const char* file : {"Night Drive/01 - Intro.flac", "Night Drive/02_first_light.flac",
                             "Night Drive/1-06. Coda.flac", "Night Drive/04.flac"}) {
        ASSERT_TRUE(write_sound_file(file, {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 4410, 0, 0}));
    }
    ASSERT_TRUE(write_sound_file("Night Drive/05 x.flac", {}, {{SF_STR_TITLE, "Tagged"}}));
    std::string said = arrive("Night Drive");
    EXPECT_EQ(model_texts(), (ModelTexts{"Night Drive", "CD-Artist",
                                         {"Intro", "first light", "- - - MUSIC TRACK  3 - - -", "Tagged", "Coda"}}));
    EXPECT_EQ(said, "");
}

TEST_F(Arrival, ASheetsNameIsNoTitle) {
    arrive(make_silent_disc(".", "NamedSheet", 2, 750));
    EXPECT_EQ(model_texts(), (ModelTexts{"CD-TITLE", "CD-Artist", {"- - - MUSIC TRACK  1 - - -", "- - - MUSIC TRACK  2 - - -"}}));
}

// A single FLAC with its sheet in a tag, as the drive's disc: the sheet's
// CD-Text fills the record as a sheet's own file would.
TEST_F(Arrival, ASheetInsideAFileGivesItsTexts) {
    ASSERT_TRUE(write_sound_file("whole.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 150 * 588, 0, 0}));
    {
        TagLib::FileRef file("whole.flac");
        TagLib::PropertyMap properties = file.file()->properties();
        properties.replace("CUESHEET", TagLib::StringList(TagLib::String(
                                           "TITLE \"Inside\"\nFILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"A\"\n"
                                           "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n")));
        properties.replace("ARTIST", TagLib::StringList(TagLib::String("Band")));
        file.file()->setProperties(properties);
        ASSERT_TRUE(file.save());
    }
    std::string said = arrive("whole.flac");
    EXPECT_EQ(model_texts(), (ModelTexts{"Inside", "Band", {"A", "- - - MUSIC TRACK  2 - - -"}}));
    EXPECT_EQ(said, "");
}

// The LRC files beside a single-file image, by track number, become one
// lyrics file of the disc, each track converted as lrc2wrd converts it; a
// second arrival finds it again; a file of the user's own is never touched.
TEST_F(Arrival, LrcBesideTheImageBecomesTheDiscsLyrics) {
    make_sheet_with_texts("My Album", {"", "", {"", "", ""}});
    write_host_file("my album 02.lrc", "[00:01.50]two\r[00:03.00]<00:03.00>more <00:03.50>words\r");
    write_host_file("My Album-03.lrc", "[00:00.00]three\n");
    write_host_file("My Album 01.lrc", "no stamps at all\n");
    std::filesystem::create_directory("wrd");
    write_host_file("wrd/MYALBU.wrd", "the user's own\r\n");
    std::string said = arrive("My Album.cue");
    EXPECT_EQ(wrd_name(), "MYALB1");
    const std::string expected = "4\r\n# 2#\r\n 0:11:00= 1\r\ntwo\r\n 0:13:00= 1\r\nmore words\r\n 0:20:00= 1\r\n\r\n"
                                 "# 3#\r\n 0:20:00= 1\r\nthree\r\n 0:30:00= 1\r\n";
    EXPECT_EQ(read_host_file("wrd/MYALB1.wrd"), expected);
    EXPECT_EQ(read_host_file("wrd/MYALBU.wrd"), "the user's own\r\n");
    EXPECT_EQ(said, "lyrics: My Album 01.lrc has no time-stamped lines\n");
    // The library was made at this lookup, with the lyrics name in it.
    EXPECT_NE(read_host_file("tond.cdl").find("\r\nMYALB1\r\n"), std::string::npos);

    cdrom_shutdown();
    std::filesystem::remove("tond.cdl");
    arrive("My Album.cue");
    EXPECT_EQ(wrd_name(), "MYALB1");
    EXPECT_FALSE(std::filesystem::exists("wrd/MYALB2.wrd"));
}

// In an album folder each file's own LRC, by its base name.
TEST_F(Arrival, LrcBesideEachFileOfAFolder) {
    std::filesystem::create_directory("Rip");
    ASSERT_TRUE(write_sound_file("Rip/01 a.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100 * 3}));
    ASSERT_TRUE(write_sound_file("Rip/02 b.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100 * 3}));
    write_host_file("Rip/02 B.LRC", "[00:01.00]b\n");
    std::string said = arrive("Rip");
    EXPECT_EQ(wrd_name(), "RIP");
    EXPECT_EQ(read_host_file("wrd/RIP.wrd"), "1\r\n# 2#\r\n 0: 4:00= 1\r\nb\r\n 0: 6:00= 1\r\n");
    EXPECT_EQ(said, "");
}

// Lyrics inside the files become the disc's as an LRC beside them does: a
// LYRICS comment, an MP3's USLT or SYLT frame; the LRC file beside a track
// wins over its tag; lyrics without stamps are no LRC.
TEST_F(Arrival, LrcInsideTheFiles) {
    std::filesystem::create_directory("Tagged");
    const SoundFileSpec flac{SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100 * 3};
    const SoundFileSpec mp3{SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 44100 * 3, 1000};
    for (const char* name : {"Tagged/01 a.flac", "Tagged/02 b.flac", "Tagged/05 e.flac"}) {
        ASSERT_TRUE(write_sound_file(name, flac));
    }
    for (const char* name : {"Tagged/03 c.mp3", "Tagged/04 d.mp3"}) ASSERT_TRUE(write_sound_file(name, mp3));
    auto tag = [](const char* path, const char* key, const std::string& value) {
        TagLib::FileRef file(path);
        TagLib::PropertyMap properties = file.file()->properties();
        properties.replace(key, TagLib::StringList(TagLib::String(value, TagLib::String::UTF8)));
        file.file()->setProperties(properties);
        ASSERT_TRUE(file.save()) << path;
    };
    tag("Tagged/01 a.flac", "LYRICS", "[00:01.00]a\n");
    tag("Tagged/02 b.flac", "UNSYNCEDLYRICS", "[00:01.00]tag\n");
    write_host_file("Tagged/02 b.lrc", "[00:02.00]beside\n");
    tag("Tagged/03 c.mp3", "LYRICS", "[00:01.00]c\n");
    {
        TagLib::MPEG::File file("Tagged/04 d.mp3");
        auto* sylt = new TagLib::ID3v2::SynchronizedLyricsFrame(TagLib::String::UTF8);
        sylt->setTimestampFormat(TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds);
        TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList lines;
        lines.append({1000, "d"});
        sylt->setSynchedText(lines);
        file.ID3v2Tag(true)->addFrame(sylt);
        ASSERT_TRUE(file.save());
    }
    tag("Tagged/05 e.flac", "LYRICS", "words without a time\n");
    std::string said = arrive("Tagged");
    EXPECT_EQ(wrd_name(), "TAGGED");
    // Tracks of 3 s: each line stamped with its disc position.
    EXPECT_EQ(read_host_file("wrd/TAGGED.wrd"), "7\r\n# 1#\r\n 0: 1:00= 1\r\na\r\n 0: 3:00= 1\r\n\r\n"
                                                "# 2#\r\n 0: 5:00= 1\r\nbeside\r\n 0: 6:00= 1\r\n\r\n"
                                                "# 3#\r\n 0: 7:00= 1\r\nc\r\n 0: 9:00= 1\r\n\r\n"
                                                "# 4#\r\n 0:10:00= 1\r\nd\r\n 0:12:00= 1\r\n")
        << read_host_file("wrd/TAGGED.wrd");
    EXPECT_EQ(said, "");
}

}  // namespace
