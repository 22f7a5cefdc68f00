// Sheets inside sound files: a FLAC's CUESHEET block as `flac --cuesheet`
// writes it, a CUESHEET tag in a FLAC or an Ogg file. Each is a disc of its
// tracks wherever a sheet is taken.
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/disc_folder.h"
#include "media/disc_image.h"
#include "scratch_dir.h"
#include "sheet_helpers.h"
#include "sound_files.h"

namespace {

constexpr int32_t kSectors = 300;

// Track 2 has a pregap (INDEX 00) and pre-emphasis; the FILE line names
// the WAVE the sheet was made for.
const std::string kSheet =
    "PERFORMER \"Sheet Band\"\nTITLE \"Sheet Album\"\nFILE \"CDImage.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    FLAGS PRE\n    INDEX 00 00:01:00\n    INDEX 01 00:01:50\n"
    "  TRACK 03 AUDIO\n    INDEX 01 00:03:00\n";

void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

void write_counting_wav(const std::string& path) {
    ASSERT_TRUE(write_sound_file(path, {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, kSectors * 588, 0, 0}));
}

void set_tag(const std::string& path, const char* key, const std::string& value) {
    TagLib::FileRef file(path.c_str());
    TagLib::PropertyMap properties = file.file()->properties();
    properties.replace(key, TagLib::StringList(TagLib::String(value, TagLib::String::UTF8)));
    file.file()->setProperties(properties);
    ASSERT_TRUE(file.save()) << path;
}

void expect_sheets_disc(const DiscSource& disc, const std::string& what) {
    EXPECT_EQ(starts_of(disc.toc()), (std::vector<int32_t>{0, 125, 225})) << what;
    EXPECT_EQ(disc.toc().leadout, kSectors) << what;
    EXPECT_EQ(disc.toc().tracks[1].control, 0x10) << what;
    EXPECT_EQ(disc.toc().tracks[0].control, 0) << what;
}

// The block: its tracks, indices and flags; the file's tags stand in for
// the CD-Text a block cannot hold, the file's name for a missing album.
TEST(EmbeddedSheets, AFlacWithItsCueSheetBlockIsTheDiscOfItsTracks) {
    ScratchDir dir;
    write_counting_wav("image.wav");
    write_host_file("image.cue", kSheet);
    run("flac --silent --cuesheet=image.cue -o 'Whole Album.flac' image.wav");
    std::vector<std::string> problems;
    auto disc = open_disc_image("Whole Album.flac", &problems);
    ASSERT_NE(disc, nullptr) << join(problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    expect_sheets_disc(*disc, "block");
    std::vector<int16_t> audio(588 * 2);
    disc->read_audio(125, 1, audio.data());
    EXPECT_EQ(audio[0], 125 * 588 % 30000);
    EXPECT_EQ(disc->texts().title, "Whole Album");
    EXPECT_EQ(disc->texts().title_source, TextSource::name);
    EXPECT_EQ(disc->track_files().at(3), "./Whole Album.flac");

    set_tag("Whole Album.flac", "ALBUM", "Tagged Album");
    set_tag("Whole Album.flac", "ARTIST", "Tagged Band");
    disc = open_disc_image("Whole Album.flac", &problems);
    ASSERT_NE(disc, nullptr) << join(problems);
    EXPECT_EQ(disc->texts().title, "Tagged Album");
    EXPECT_EQ(disc->texts().title_source, TextSource::disc);
    EXPECT_EQ(disc->texts().performer, "Tagged Band");
}

// A tag's sheet, its FILE line naming a WAVE long gone: the file itself is
// the sheet's file, and the sheet's CD-Text is the disc's, before the tags.
TEST(EmbeddedSheets, ACueSheetTagInAFlacOrOggIsTheDiscOfItsTracks) {
    ScratchDir dir;
    ASSERT_TRUE(write_sound_file("tagged.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, kSectors * 588, 0, 0}));
    ASSERT_TRUE(write_sound_file("tagged.ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, kSectors * 588, 1000, 0}));
    for (const char* name : {"tagged.flac", "tagged.ogg"}) {
        set_tag(name, "CUESHEET", kSheet);
        set_tag(name, "ALBUM", "Tag Album");
        std::vector<std::string> problems;
        auto disc = open_disc_image(name, &problems);
        ASSERT_NE(disc, nullptr) << name << ": " << join(problems);
        EXPECT_EQ(problems, std::vector<std::string>{}) << name;
        expect_sheets_disc(*disc, name);
        EXPECT_EQ(disc->texts().title, "Sheet Album") << name;
        EXPECT_EQ(disc->texts().performer, "Sheet Band") << name;
        EXPECT_EQ(disc->texts().track_titles, (std::map<int, std::string>{{1, "One"}, {2, "Two"}})) << name;
    }
    std::vector<int16_t> audio(588 * 2);
    std::vector<std::string> problems;
    open_disc_image("tagged.flac", &problems)->read_audio(225, 1, audio.data());
    EXPECT_EQ(audio[2], (225 * 588 + 1) % 30000);
}

// In a folder such a file is a sheet: the folder is a changer, no album;
// a FLAC without a sheet given as a disc says so.
TEST(EmbeddedSheets, AFileWithItsSheetCountsAsASheet) {
    ScratchDir dir;
    std::filesystem::create_directory("discs");
    write_counting_wav("image.wav");
    write_host_file("image.cue", kSheet);
    run("flac --silent --cuesheet=image.cue -o discs/whole.flac image.wav");
    ASSERT_TRUE(write_sound_file("discs/plain.flac", {}));
    std::vector<std::string> problems;
    EXPECT_EQ(discs_in_folder("discs", &problems), std::vector<std::string>{"discs/whole.flac"});
    EXPECT_NE(join(problems).find("the sound files are no album of their own"), std::string::npos) << join(problems);

    problems.clear();
    EXPECT_EQ(open_disc_image("discs/plain.flac", &problems), nullptr);
    EXPECT_EQ(problems, std::vector<std::string>{"discs/plain.flac: a sound file without a cue sheet inside; the drive stays empty"});
}

}  // namespace
