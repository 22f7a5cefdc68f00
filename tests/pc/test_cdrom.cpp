/*
 * Checks the way from a cue sheet to a drive that answers for its disc. The first tests write
 * sheets and sized files into a scratch directory and compare the table of contents read from
 * them, then the samples a disc image returns sector by sector. The later ones load such images
 * into the drive and follow its head, tray and answers as the machine's clock is moved on by
 * sleeping. The drive is state shared by the whole process, so their fixtures boot the machine
 * before they load a disc. For the character device, the mechanics are replaced by functions that
 * act on one global record, which the test changes as a hand would.
 */
#include "pc/cdrom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pc/cdrom_testing.h"
#include "pc/clock.h"
#include "media/cue_sheet.h"
#include "media/disc_image.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"
#include "sound_files.h"
#include "test_discs.h"

namespace {

// Bytes of one raw sector: 588 stereo frames of two 16-bit samples, 588 * 4 = 2352.
constexpr int64_t kSector = 2352;

// One sheet, the files it names and the table of contents it must give. The starts and controls
// run in parallel, one entry a track; starts and leadout count sectors.
struct LayoutCase {
    const char* name;
    std::string sheet;
    std::vector<std::pair<std::string, int64_t>> files;  // path, bytes (sparse)
    std::vector<int32_t> starts;
    std::vector<int> controls;
    int32_t leadout;
};

// Every line gets its own newline, so no lines at all give an empty string and add nothing to a
// failure message.
std::string join(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// The table of contents a disc burnt from the sheet has: track 1's INDEX 01
// at HSG 0, INDEX 00 pregaps inside the file, PREGAP and POSTGAP silence
// added, several files one after another.
TEST(CueSheetLayout, PlacesTracksAsTheBurntDiscHasThem) {
    // Holds only the FILE line and track 1; the cases that use it append their further tracks.
    const std::string three_tracks = "FILE \"a.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n";
    // Times are minutes:seconds:frames at 75 frames a second, so 00:13:25 is 13 * 75 + 25 = 1000
    // and 00:26:50 is 2000. A PREGAP of two seconds moves track 2 from 1000 to 1150 and the
    // lead-out from 3000 to 3150. Track 1's INDEX 00 works the other way: its 150 sectors drop
    // out, which leaves 1000 - 150 = 850 and 2850. With 2048-byte data sectors the audio begins at
    // byte 100 * 2048 of the file, so a size divided by 2352 throughout would give the wrong
    // lead-out.
    const std::vector<LayoutCase> cases = {
        {"one file",
         three_tracks + " TRACK 02 AUDIO\n  INDEX 01 00:13:25\n TRACK 03 AUDIO\n  INDEX 01 00:26:50\n",
         {{"a.bin", 3000 * kSector}}, {0, 1000, 2000}, {0, 0, 0}, 3000},
        {"INDEX 00 stays in the track before",
         three_tracks + " TRACK 02 AUDIO\n  INDEX 00 00:12:00\n  INDEX 01 00:13:25\n",
         {{"a.bin", 3000 * kSector}}, {0, 1000}, {0, 0}, 3000},
        {"PREGAP is silence added",
         three_tracks + " TRACK 02 AUDIO\n  PREGAP 00:02:00\n  INDEX 01 00:13:25\n",
         {{"a.bin", 3000 * kSector}}, {0, 1150}, {0, 0}, 3150},
        {"POSTGAP is silence added",
         "FILE a.bin BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n  POSTGAP 00:01:00\n"
         " TRACK 02 AUDIO\n  INDEX 01 00:13:25\n",
         {{"a.bin", 3000 * kSector}}, {0, 1075}, {0, 0}, 3075},
        {"several files",
         three_tracks + "FILE \"b c.bin\" BINARY\n TRACK 02 AUDIO\n  INDEX 00 00:00:00\n  INDEX 01 00:02:00\n",
         {{"a.bin", 1000 * kSector}, {"b c.bin", 500 * kSector}}, {0, 1150}, {0, 0}, 1500},
        {"track 1's pregap is the lead-in's",
         "FILE a.bin BINARY\n TRACK 01 AUDIO\n  INDEX 00 00:00:00\n  INDEX 01 00:02:00\n"
         " TRACK 02 AUDIO\n  INDEX 01 00:13:25\n",
         {{"a.bin", 3000 * kSector}}, {0, 850}, {0, 0}, 2850},
        {"2048-byte data sectors before audio",
         "FILE a.bin BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:01:25\n",
         {{"a.bin", 100 * 2048 + 500 * kSector}}, {0, 100}, {0x40, 0}, 600},
        {"flags and modes in the control byte",
         "FILE a.bin BINARY\n TRACK 01 AUDIO\n  FLAGS DCP PRE\n  INDEX 01 00:00:00\n"
         " TRACK 02 MODE2/2352\n  INDEX 01 00:01:00\n",
         {{"a.bin", 200 * kSector}}, {0, 75}, {0x30, 0x40}, 200},
        {"file names in another case, with backslashes and non-ASCII bytes",
         "FILE \"sub\\Disc \xc3\x89.BIN\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n",
         {{"sub/disc \xc3\x89.bin", 10 * kSector}}, {0}, {0}, 10},
    };
    for (const LayoutCase& c : cases) {
        ScratchDir dir;
        // Made for every case, though only the last one keeps its file in it. That file is written
        // in lower case while the sheet asks for "Disc" and ".BIN".
        std::filesystem::create_directory("sub");
        for (const auto& [path, bytes] : c.files) write_sparse_file(path, bytes);
        write_host_file("disc.cue", c.sheet);
        CueReadResult read = read_cue_sheet("disc.cue");
        EXPECT_TRUE(read.problems.empty()) << c.name << ": " << join(read.problems);
        std::vector<int32_t> starts;
        std::vector<int> controls;
        for (const DiscTrack& track : read.layout.toc.tracks) {
            starts.push_back(track.start);
            controls.push_back(track.control);
        }
        // Comparing whole vectors checks the number of tracks as well as their places.
        EXPECT_EQ(starts, c.starts) << c.name;
        EXPECT_EQ(controls, c.controls) << c.name;
        EXPECT_EQ(read.layout.toc.leadout, c.leadout) << c.name;
    }
}

// One frame more than 1000 sectors makes the lead-out 1001: a sector that has only begun counts as
// a whole one. Track 2 at 00:04:00 is sector 4 * 75 = 300.
TEST(CueSheetLayout, WaveFilesCountInWholeSectors) {
    ScratchDir dir;
    write_counting_wav("w.wav", 1000 * 588 + 1, 2, 44100, 0);
    write_host_file("disc.cue", "FILE \"w.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                " TRACK 02 AUDIO\n  INDEX 01 00:04:00\n");
    CueReadResult read = read_cue_sheet("disc.cue");
    ASSERT_EQ(read.layout.toc.tracks.size(), 2u) << join(read.problems);
    EXPECT_EQ(read.layout.toc.tracks[1].start, 300);
    EXPECT_EQ(read.layout.toc.leadout, 1001);
}

// A sheet with something wrong in it, how many tracks survive, and what the problem lines must
// mention.
struct BadSheet {
    const char* name;
    std::string sheet;
    // A file that the sheet names but this list leaves out is the missing file of the case.
    std::vector<std::pair<std::string, int64_t>> files;
    size_t tracks_kept;
    std::vector<std::string> said;  // each in the problem lines
};

// Builds a sheet of tracks ten sectors apart in one file: track i starts at sector (i - 1) * 10,
// so track 3 is at 20 and track 100 at 990. Numbers below ten get a leading zero, as in the
// handwritten sheets.
std::string numbered_tracks(int count) {
    std::string sheet = "FILE a.bin BINARY\n";
    for (int i = 1; i <= count; ++i) {
        sheet += " TRACK " + std::string(i < 10 ? "0" : "") + std::to_string(i) + " AUDIO\n  INDEX 01 " +
                 msf_of(int64_t(i - 1) * 10) + "\n";
    }
    return sheet;
}

TEST(CueSheetLayout, BadSheetsLeaveWhatIsValidAndSayWhy) {
    const std::string two_files = "FILE a.bin BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                  "FILE b.bin BINARY\n TRACK 02 AUDIO\n  INDEX 01 00:00:00\n";
    // The tracks before the first bad one are kept. With 15 sectors in the file, tracks 1 and 2 at
    // 0 and 10 fit, but track 3 at 20 lies past the end, so two remain. In the backwards case
    // track 2 would start at 375, before track 1's 750. The file for 100 tracks has 1010 sectors,
    // enough for the last start at 990, so that only the limit of 99 can be what drops a track.
    const std::vector<BadSheet> cases = {
        {"missing BIN", "FILE \"gone.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", {}, 0,
         {"disc.cue:1: gone.bin: no such file", "stays empty"}},
        {"garbage", "this is no sheet \x01\x02\n\n", {}, 0, {"disc.cue", "not a cue sheet"}},
        {"no tracks", "FILE a.bin BINARY\n", {{"a.bin", kSector}}, 0, {"disc.cue", "stays empty"}},
        {"BIN shorter than its sheet", numbered_tracks(3), {{"a.bin", 15 * kSector}}, 2,
         {"track 3", "past the end of a.bin", "ends after track 2"}},
        {"INDEX going backwards",
         "FILE a.bin BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:10:00\n TRACK 02 AUDIO\n  INDEX 01 00:05:00\n",
         {{"a.bin", 3000 * kSector}}, 1, {"track 2", "backwards", "ends after track 1"}},
        {"second file missing", two_files, {{"a.bin", 100 * kSector}}, 1, {"b.bin", "ends after track 1"}},
        {"100 tracks", numbered_tracks(100), {{"a.bin", 1010 * kSector}}, 99, {"more than 99 tracks"}},
    };
    for (const BadSheet& c : cases) {
        ScratchDir dir;
        for (const auto& [path, bytes] : c.files) write_sparse_file(path, bytes);
        write_host_file("disc.cue", c.sheet);
        CueReadResult read = read_cue_sheet("disc.cue");
        EXPECT_EQ(read.layout.toc.tracks.size(), c.tracks_kept) << c.name;
        std::string problems = join(read.problems);
        // The words are searched in all lines joined together, so neither their order nor the line
        // they stand in matters.
        for (const std::string& words : c.said) EXPECT_NE(problems.find(words), std::string::npos) << c.name << ": " << problems;
    }
}

// Track 99 starts at 98 * 10 = 980. The lead-out is 1010 for both counts because it comes from the
// length of the file: when the hundredth track is dropped, its sectors stay on the disc behind the
// start of track 99.
TEST(CueSheetLayout, NinetyNineTracksAreWholeAndTheHundredthDoesNotSpoilThem) {
    for (int count : {99, 100}) {
        ScratchDir dir;
        write_sparse_file("a.bin", 1010 * kSector);
        write_host_file("disc.cue", numbered_tracks(count));
        CueReadResult read = read_cue_sheet("disc.cue");
        ASSERT_EQ(read.layout.toc.tracks.size(), 99u) << count;
        EXPECT_EQ(read.layout.toc.tracks[98].start, 980) << count;
        EXPECT_EQ(read.layout.toc.leadout, 1010) << count;
        // Only the sheet with 100 tracks may complain; the full 99 are no problem in themselves.
        EXPECT_EQ(read.problems.empty(), count == 99) << join(read.problems);
    }
}

TEST(CueSheetLayout, WaveOfAnotherRateKeepsItsLengthInTime) {
    ScratchDir dir;
    // Two seconds at 48 kHz are two seconds of the disc: 150 sectors.
    write_counting_wav("w.wav", 96000, 2, 48000, 0);
    write_host_file("disc.cue", "FILE w.wav WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
    CueReadResult read = read_cue_sheet("disc.cue");
    EXPECT_TRUE(read.problems.empty()) << join(read.problems);
    ASSERT_EQ(read.layout.toc.tracks.size(), 1u);
    // Counting the 96000 frames as if they were 44.1 kHz would give 164 sectors instead.
    EXPECT_EQ(read.layout.toc.leadout, 150);
}

// Sector k of the file starts with the sample k + 1 (left) and -(k + 1).
void write_marked_bin(const std::string& path, int sectors) {
    // Everything but the first frame of each sector stays zero. The marks begin at 1, so a sector
    // read from the file can't be mistaken for silence.
    std::vector<int16_t> samples(size_t(sectors) * 588 * 2, 0);
    for (int k = 0; k < sectors; ++k) {
        samples[size_t(k) * 588 * 2] = int16_t(k + 1);
        samples[size_t(k) * 588 * 2 + 1] = int16_t(-(k + 1));
    }
    // The samples go out in the host's byte order, two bytes each, which on a little-endian
    // machine is the order a BINARY file has.
    write_host_file(path, std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
}

// Reads the whole range in one call, so it may cross track borders and both ends of the disc, and
// keeps the first sample of each sector. Channel 0 is left and 1 is right, as the samples are
// interleaved.
std::vector<int16_t> first_samples(DiscSource& disc, int32_t from, int sectors, int channel) {
    std::vector<int16_t> audio(size_t(sectors) * 588 * 2);
    disc.read_audio(from, sectors, audio.data());
    std::vector<int16_t> firsts;
    for (int k = 0; k < sectors; ++k) firsts.push_back(audio[size_t(k) * 588 * 2 + size_t(channel)]);
    return firsts;
}

// Audio comes from the file sectors the layout names; data sectors, PREGAP
// silence and everything off the disc are silent.
TEST(DiscImage, ReadsEachSectorFromItsPlaceInTheFile) {
    ScratchDir dir;
    write_marked_bin("a.bin", 30);
    // In the file, track 1 has sectors 0 to 9, the data track 10 to 19 and track 3 20 to 29. The
    // five sectors of PREGAP are on the disc but not in the file, so track 3 plays from HSG 25 to
    // 34 and the lead-out is at 35.
    write_host_file("disc.cue", "FILE a.bin BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                " TRACK 02 MODE1/2352\n  INDEX 01 00:00:10\n"
                                " TRACK 03 AUDIO\n  PREGAP 00:00:05\n  INDEX 01 00:00:20\n");
    std::vector<std::string> problems;
    auto disc = open_disc_image("disc.cue", &problems);
    ASSERT_NE(disc, nullptr) << join(problems);
    std::vector<int16_t> expected;
    // Runs from two sectors before the disc to two past its last one, 39 in all. HSG 25 must give
    // file sector 20, whose mark is 25 - 5 + 1 = 21. The data sectors carry marks in the file too,
    // so a zero there shows that they are silenced and not merely empty.
    for (int32_t hsg = -2; hsg < 37; ++hsg) {
        bool first_track = hsg >= 0 && hsg < 10;
        bool third_track = hsg >= 25 && hsg < 35;
        expected.push_back(int16_t(first_track ? hsg + 1 : third_track ? hsg - 5 + 1 : 0));
    }
    EXPECT_EQ(first_samples(*disc, -2, 39, 0), expected);
}

TEST(DiscImage, ReadsBigEndianAndMonoFiles) {
    ScratchDir dir;
    write_marked_bin("a.bin", 2);
    write_counting_wav("m.wav", 2 * 588, 1, 44100, 7);
    write_host_file("disc.cue", "FILE a.bin MOTOROLA\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                                "FILE m.wav WAVE\n TRACK 02 AUDIO\n  INDEX 01 00:00:00\n");
    std::vector<std::string> problems;
    auto disc = open_disc_image("disc.cue", &problems);
    ASSERT_NE(disc, nullptr) << join(problems);
    // The marks 1 and 2 were written low byte first; read as big-endian, the bytes 01 00 become
    // 0x0100.
    EXPECT_EQ(first_samples(*disc, 0, 2, 0), (std::vector<int16_t>{0x0100, 0x0200}));
    std::vector<int16_t> audio(588 * 2);
    // The BIN fills sectors 0 and 1, so sector 3 is the second one of the WAVE file and starts at
    // its frame 588. The count there began at 7, and the mono sample has to appear on both sides.
    disc->read_audio(3, 1, audio.data());
    EXPECT_EQ(audio[0], 7 + 588);
    EXPECT_EQ(audio[1], 7 + 588);
    EXPECT_EQ(audio[2 * 587 + 1], 7 + 588 + 587);
}

// A drive holding three tracks of 750 sectors each, ten seconds a track, with the lead-out at
// 2250.
class Drive : public testing::Test {
protected:
    void SetUp() override {
        // The boot comes before the load, so that each test puts its disc into a freshly started
        // machine.
        machine_boot_for_tests();
        sheet_ = make_silent_disc(".", "disc", 3, 750);
        cdrom_load(sheet_.c_str());
    }
    static void wait_ms(uint64_t ms) { clock_sleep_us(ms * 1000); }

    ScratchDir dir_;
    std::string sheet_;
};

TEST_F(Drive, HeadMovesWithTheClockAndThePlayEndsByItself) {
    ASSERT_NE(cdrom_toc(), nullptr);
    EXPECT_EQ(cdrom_play(750, 750), DriveAnswer::done);
    EXPECT_TRUE(cdrom_playing());
    EXPECT_EQ(cdrom_head(), 750);
    // Four seconds at 75 sectors a second move the head by 300.
    wait_ms(4000);
    EXPECT_EQ(cdrom_head(), 750 + 300);
    // The play lasts 750 / 75 = 10 seconds. The two waits look at it at 9.99 s and at 10.01 s,
    // just before and just after its end.
    wait_ms(5990);
    EXPECT_TRUE(cdrom_playing());
    wait_ms(20);
    EXPECT_FALSE(cdrom_playing());
    // The head comes to rest on the sector after the last one played, 750 + 750.
    EXPECT_EQ(cdrom_head(), 1500);
}

TEST_F(Drive, StopLeavesTheHeadWhereItStopped) {
    cdrom_play(0, 2250);
    wait_ms(2000);
    EXPECT_EQ(cdrom_stop(), DriveAnswer::done);
    EXPECT_FALSE(cdrom_playing());
    wait_ms(5000);
    // Two seconds of play reached sector 150; the five seconds after the stop must add nothing.
    EXPECT_EQ(cdrom_head(), 150);
}

TEST_F(Drive, PlayRangesAreCheckedAndCutAtTheLeadOut) {
    // The lead-out itself is no longer a valid start, though 2249 would still be on the disc.
    EXPECT_EQ(cdrom_play(2250, 10), DriveAnswer::general_failure);
    EXPECT_EQ(cdrom_play(-1, 10), DriveAnswer::general_failure);
    // Cut at the lead-out, 250 sectors are left, about 3.3 seconds, so the play is over after
    // four.
    EXPECT_EQ(cdrom_play(2000, 100000), DriveAnswer::done);
    wait_ms(4000);
    EXPECT_FALSE(cdrom_playing());
    EXPECT_EQ(cdrom_head(), 2250);
    // A play of no sectors succeeds and only moves the head.
    EXPECT_EQ(cdrom_play(900, 0), DriveAnswer::done);
    EXPECT_FALSE(cdrom_playing());
    EXPECT_EQ(cdrom_head(), 900);
}

TEST_F(Drive, OpenOrEmptyTrayIsNotReady) {
    cdrom_play(0, 2250);
    cdrom_eject();
    EXPECT_TRUE(cdrom_tray_open());
    EXPECT_FALSE(cdrom_playing());
    EXPECT_EQ(cdrom_toc(), nullptr);
    EXPECT_EQ(cdrom_play(0, 10), DriveAnswer::not_ready);
    EXPECT_EQ(cdrom_stop(), DriveAnswer::not_ready);
    cdrom_close_tray();
    ASSERT_NE(cdrom_toc(), nullptr);
    // Closing the tray loads the disc afresh, with the head at the start and the play from before
    // the eject gone.
    EXPECT_EQ(cdrom_head(), 0);
    // The other way to be not ready: the tray is closed, but there is no disc in it.
    cdrom_load("none");
    EXPECT_FALSE(cdrom_tray_open());
    EXPECT_EQ(cdrom_toc(), nullptr);
    EXPECT_EQ(cdrom_play(0, 10), DriveAnswer::not_ready);
    // Nothing has to be seen leaving an empty drive, so the disc is there at once, without a
    // request that finds the drive empty first.
    cdrom_insert(sheet_.c_str());
    ASSERT_NE(cdrom_toc(), nullptr);
    EXPECT_EQ(cdrom_toc()->tracks.size(), 3u);
}

// A disc put in place of another passes through the empty drive: the tray
// stays open until a disc-information request has found it so, and the new
// disc is there at the next one.
TEST_F(Drive, ADiscInsertedInPlaceOfAnotherWaitsForTheEmptyDriveToBeSeen) {
    const std::string second = make_silent_disc(".", "second", 5, 100);
    cdrom_play(0, 2250);
    cdrom_insert(second.c_str());
    EXPECT_TRUE(cdrom_tray_open());
    EXPECT_FALSE(cdrom_playing());
    // Kept below the two seconds after which the tray would close by itself, so that the state
    // still depends on a request alone.
    wait_ms(1000);
    // Looking at the table of contents doesn't count as a request. Only cdrom_disc_info moves the
    // exchange on: its first call reports the empty drive, its second finds the new disc and the
    // tray closed.
    EXPECT_EQ(cdrom_toc(), nullptr) << "nothing has asked yet";
    EXPECT_EQ(cdrom_disc_info(), nullptr);
    EXPECT_TRUE(cdrom_tray_open());
    const DiscToc* toc = cdrom_disc_info();
    ASSERT_NE(toc, nullptr);
    EXPECT_EQ(toc->tracks.size(), 5u);
    EXPECT_FALSE(cdrom_tray_open());
}

// Bounded whatever the poll rate: without a request the tray closes by
// itself after 2 s; a hand on the tray ends the wait at once.
TEST_F(Drive, TheWaitingTrayClosesAfterTwoSecondsOrByHand) {
    const std::string second = make_silent_disc(".", "second", 5, 100);
    cdrom_insert(second.c_str());
    // Looks at 1.99 s and again at 2.01 s, on both sides of the limit.
    wait_ms(1990);
    EXPECT_TRUE(cdrom_tray_open());
    wait_ms(20);
    ASSERT_NE(cdrom_toc(), nullptr);
    EXPECT_EQ(cdrom_toc()->tracks.size(), 5u);

    cdrom_insert(sheet_.c_str());
    // Closing by hand loads the waiting disc at once, with no request and no time passed.
    cdrom_close_tray();
    ASSERT_NE(cdrom_toc(), nullptr);
    EXPECT_EQ(cdrom_toc()->tracks.size(), 3u);

    cdrom_insert(second.c_str());
    // The eject cancels the timed close but not the exchange: the inserted disc stays in the open
    // tray and is loaded by the close further down.
    cdrom_eject();
    wait_ms(5000);
    EXPECT_TRUE(cdrom_tray_open()) << "opened by hand, it stays open";
    cdrom_close_tray();
    ASSERT_NE(cdrom_toc(), nullptr);
    EXPECT_EQ(cdrom_toc()->tracks.size(), 5u);
}

// What lets a poll that would find nothing new be waited through: only a
// request or a host event can change the drive's answers.
TEST_F(Drive, TheAnswersHoldOnlyWhileNothingButARequestOrTheHostCanChangeThem) {
    EXPECT_TRUE(cdrom_answers_hold()) << "a disc at rest";
    cdrom_play(0, 75);
    EXPECT_FALSE(cdrom_answers_hold()) << "the head moves";
    // The play of 75 sectors takes one second, so it has ended by now.
    wait_ms(1100);
    EXPECT_TRUE(cdrom_answers_hold()) << "the play has ended by itself";
    cdrom_eject();
    EXPECT_FALSE(cdrom_answers_hold()) << "the disc went and no request has seen the drive empty";
    EXPECT_EQ(cdrom_disc_info(), nullptr);
    EXPECT_TRUE(cdrom_answers_hold()) << "the open tray, seen";
    cdrom_close_tray();
    // The close just before has put the first disc back, so this insert replaces a disc and starts
    // the timed wait.
    cdrom_insert(make_silent_disc(".", "second", 5, 100).c_str());
    EXPECT_FALSE(cdrom_answers_hold()) << "the tray closes by itself";
    // Loading "none" also ends the pending exchange; otherwise the timer could still change the
    // answers.
    cdrom_load("none");
    EXPECT_TRUE(cdrom_answers_hold()) << "an empty drive";
    cdrom_load("/dev/null");  // a device: a disc may go in by hand
    EXPECT_FALSE(cdrom_answers_hold());
}

TEST_F(Drive, AFolderIsAChangerThatLoadsTheNextSheetAtEachClose) {
    std::filesystem::create_directory("changer");
    // "b" is created before "a", and the track counts tell the two apart. The expected 1, 2, 1
    // shows that the sheets come in order of name, that the text file is passed over and that the
    // changer starts again after the last sheet.
    make_silent_disc("changer", "b", 2, 100);
    make_silent_disc("changer", "a", 1, 100);
    write_host_file("changer/notes.txt", "not a sheet");
    cdrom_load("changer");
    std::vector<size_t> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(cdrom_toc(), nullptr);
        seen.push_back(cdrom_toc()->tracks.size());
        cdrom_eject();
        cdrom_close_tray();
    }
    EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 1}));
}

TEST_F(Drive, WhatCannotBeLoadedLeavesTheDriveEmptyWithOneLine) {
    for (const char* setting : {"nothere.cue", "/dev/null"}) {
        testing::internal::CaptureStderr();
        cdrom_load(setting);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(cdrom_toc(), nullptr) << setting;
        // Searching backwards from position 0 can match only there, so this tests that the line
        // begins with "cdrom: " and the setting.
        EXPECT_EQ(said.rfind(std::string("cdrom: ") + setting, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

}  // namespace

// A real drive, its mechanics played by the test: the disc in it is one of
// two images, its tray stands open or closed, and the drive remembers a
// change until it is looked at, as a drive's media-change state does.
struct HandOnTheDrive {
    // Stays set while the tray is open, so closing the tray brings the same disc back.
    std::string disc;  // the image "in" the drive; empty: none
    bool tray_open = false;
    bool changed = false;
    // Count only what the drive code does through the mechanics, never what a test does to the
    // record by hand.
    int opened_by_program = 0, closed_by_program = 0;
};
// The four functions below are given nothing but a path, which they ignore, so they share their
// state through this global. SetUp replaces it as a whole for each test.
HandOnTheDrive hand;

// An open tray reads as no disc even when an image is set, so the disc can be read again only once
// the tray is closed.
std::unique_ptr<DiscSource> read_fake_drive(const std::string&, std::string* problem) {
    if (hand.disc.empty() || hand.tray_open) {
        *problem = "no disc";
        return nullptr;
    }
    std::vector<std::string> problems;
    return open_disc_image(hand.disc, &problems);
}
bool look_at_fake_drive(const std::string&, DriveLook* look) {
    look->tray_open = hand.tray_open;
    // Looking takes the change away: it is reported to the first look after it and to none later.
    // The tray's state is reported each time.
    look->disc_changed = std::exchange(hand.changed, false);
    return true;
}
bool open_fake_tray(const std::string&, std::string*) {
    ++hand.opened_by_program;
    // Moving the tray counts as a change even when the program did it, so the next look reports
    // one that the drive code has to accept as its own doing.
    hand.tray_open = hand.changed = true;
    return true;
}
bool close_fake_tray(const std::string&, std::string*) {
    ++hand.closed_by_program;
    hand.tray_open = false;
    hand.changed = true;
    return true;
}

// The same drive with a character device loaded, so that its disc and tray come from the global
// record.
class RealDrive : public testing::Test {
protected:
    void SetUp() override {
        machine_boot_for_tests();
        first_ = make_silent_disc(".", "first", 3, 750);
        second_ = make_silent_disc(".", "second", 5, 100);
        // Naming only the disc sets the other fields back to their defaults, so tray, change flag
        // and counters carry nothing over from the test before.
        hand = {.disc = first_};
        // Must come before the load, which already reads the disc through these functions.
        cdrom_set_drive_mechanics({read_fake_drive, look_at_fake_drive, open_fake_tray, close_fake_tray});
        cdrom_load("/dev/null");  // a character device: the drive
    }
    // Gives 0 when there is no table of contents, so the tests can compare a count without
    // checking for null.
    static size_t tracks() { return cdrom_toc() ? cdrom_toc()->tracks.size() : 0; }
    static void wait_ms(uint64_t ms) { clock_sleep_us(ms * 1000); }

    ScratchDir dir_;
    std::string first_, second_;
};

// A disc swapped under a closed tray (a slot-loading drive, or a swap
// between two looks) passes through the empty drive like an inserted disc;
// the drive's own eject button opens the tray; a tray pushed in by hand
// loads what it holds. Nothing waits for the program's eject.
TEST_F(RealDrive, ADiscChangedByHandIsNoticedWithinASecond) {
    ASSERT_EQ(tracks(), 3u);
    hand.disc = second_;
    hand.changed = true;
    // A little over a second, enough for the drive to be looked at once after the change.
    wait_ms(1100);
    EXPECT_EQ(cdrom_disc_info(), nullptr) << "the system sees the old disc go";
    // The first disc information above has reported the drive empty, so this one finds the second
    // disc and its five tracks.
    EXPECT_EQ(cdrom_disc_info() ? cdrom_disc_info()->tracks.size() : 0, 5u);

    hand.tray_open = hand.changed = true;
    wait_ms(1100);
    EXPECT_TRUE(cdrom_tray_open());
    EXPECT_EQ(tracks(), 0u);
    // The disc is exchanged while the tray stands open, and the change flag is not set again: the
    // tray going from open to closed must be enough for the new disc to be loaded.
    hand.disc = first_;
    hand.tray_open = false;
    wait_ms(1100);
    EXPECT_FALSE(cdrom_tray_open());
    EXPECT_EQ(tracks(), 3u);
    // Both counters have to be zero, since every movement here was made by hand.
    EXPECT_EQ(hand.opened_by_program + hand.closed_by_program, 0);
}

// The program's eject opens the real tray, and its close closes it; an
// image inserted meanwhile leaves the real tray alone.
TEST_F(RealDrive, TheProgramsEjectAndCloseMoveTheRealTray) {
    cdrom_play(0, 750);
    cdrom_eject();
    EXPECT_EQ(hand.opened_by_program, 1);
    EXPECT_TRUE(cdrom_tray_open());
    EXPECT_FALSE(cdrom_playing());
    // Long enough for a look that reports the change the program's own eject has left behind; it
    // must not close the tray or load a disc.
    wait_ms(1100);
    EXPECT_TRUE(cdrom_tray_open()) << "the tray the program opened stays open";
    cdrom_close_tray();
    EXPECT_EQ(hand.closed_by_program, 1);
    EXPECT_EQ(tracks(), 3u);

    // An image takes the place of the drive's disc through the same empty step, and the sum at the
    // end is still 2: the one eject and the one close from before.
    cdrom_insert(second_.c_str());
    EXPECT_EQ(cdrom_disc_info(), nullptr);
    EXPECT_EQ(cdrom_disc_info() ? cdrom_disc_info()->tracks.size() : 0, 5u);
    EXPECT_EQ(hand.opened_by_program + hand.closed_by_program, 2);
}

// What is no disc is refused with one line each, whatever else was dropped
// with it, and the disc in the drive plays on.
TEST_F(Drive, ADropOfWhatIsNoDiscIsRefusedAndTheDiscPlaysOn) {
    ASSERT_TRUE(write_sound_file("a.flac", {.frames = 44100}));
    write_host_file("notes.txt", "not a disc\n");
    std::filesystem::create_directory("empty");
    // The last two drops hold a good sound file as well; one bad entry refuses the whole drop.
    const std::vector<std::vector<std::string>> drops = {
        {"notes.txt"}, {"empty"}, {"missing.cue"}, {"a.flac", "notes.txt"}, {"a.flac", "empty"}};
    // The play covers the whole disc and no time passes in the loop, so only a drop that disturbs
    // the drive could end it.
    ASSERT_EQ(cdrom_play(0, 2250), DriveAnswer::done);
    for (const std::vector<std::string>& drop : drops) {
        testing::internal::CaptureStderr();
        cdrom_drop(drop);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the disc in the drive stays"), std::string::npos) << drop.back() << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(cdrom_playing()) << drop.back();
        // A null here would mean that the drop had started an exchange and the drive was being
        // shown empty.
        ASSERT_NE(cdrom_disc_info(), nullptr) << drop.back();
        EXPECT_EQ(cdrom_disc_info()->tracks.size(), 3u);
    }
}

// Sound files dropped together are one disc, a track each in the order
// they came; one sound file alone is a disc of one track.
TEST_F(Drive, SoundFilesDroppedTogetherMakeOneDisc) {
    ASSERT_TRUE(write_sound_file("a.flac", {.frames = 44100}));
    ASSERT_TRUE(write_sound_file("b.flac", {.frames = 2 * 44100}));
    // The longer file is dropped first, against the order of the names: two seconds for track 1
    // and one for track 2 prove that the order of the drop is kept.
    cdrom_drop({"b.flac", "a.flac"});
    EXPECT_EQ(cdrom_disc_info(), nullptr) << "the old disc is seen to go";
    const DiscToc* toc = cdrom_disc_info();
    ASSERT_NE(toc, nullptr);
    ASSERT_EQ(toc->tracks.size(), 2u);
    EXPECT_EQ(toc->tracks[1].start - toc->tracks[0].start, 2 * kSectorsPerSecond);
    EXPECT_EQ(toc->leadout - toc->tracks[1].start, kSectorsPerSecond);

    // The second drop replaces a disc too, so it is again reported empty once before its single
    // track appears.
    cdrom_drop({"a.flac"});
    EXPECT_EQ(cdrom_disc_info(), nullptr);
    ASSERT_NE(cdrom_disc_info(), nullptr);
    EXPECT_EQ(cdrom_disc_info()->tracks.size(), 1u);
}
