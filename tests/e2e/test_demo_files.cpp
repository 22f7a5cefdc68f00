// The demo generator's files fit together: its discs are whole sectors of
// pieces of the album's lengths, disc 1's library record holds disc 1's
// track lengths and not disc 2's, and the lyrics stamps lie inside their
// tracks, where the player's own lyrics reader finds every line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "cd/cdplay.h"
#include "e2e/support_demo.h"
#include "library/cdlfile.h"
#include "library/wrd.h"
#include "pc/cdrom.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "player/cdlist.h"

namespace {

namespace fs = std::filesystem;

// Keys are paths relative to the folder, and the map keeps them sorted, so two snapshots compare
// equal whatever order the directory walk takes. Directories themselves are not recorded.
std::map<std::string, std::string> files_under(const TestFolder& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        if (entry.is_regular_file()) {
            const std::string name = fs::relative(entry.path(), folder.path()).string();
            files[name] = folder.read(name);
        }
    }
    return files;
}

// Splits at CR LF and keeps empty lines, because the test below finds fields by line number. Text
// after the last CR LF is dropped: "a\r\n\r\nb" gives "a" and "".
std::vector<std::string> record_lines(const std::string& library) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < library.size()) {
        const size_t end = library.find("\r\n", at);
        if (end == std::string::npos) break;
        lines.push_back(library.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// There are 75 sectors to a second and 4500 to a minute, and part seconds are cut off: 1574
// sectors give 00'20. Lengths that differ by less than a second can therefore give the same text.
std::string length_line(int sectors) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d'%02d", sectors / 4500 % 100, sectors / 75 % 60);
    return text;
}

}  // namespace

TEST(DemoFiles, DiscsAreWholeSectorsAndTheRecordHoldsDiscOnesLengths) {
    TestFolder folder;
    std::string problem;
    ASSERT_TRUE(make_demo_folder(folder, &problem)) << problem;
    const auto first = files_under(folder);
    // A second run into the same folder writes the same files, byte for byte.
    ASSERT_TRUE(make_demo_folder(folder, &problem)) << problem;
    EXPECT_TRUE(first == files_under(folder));

    const SheetDisc one = read_sheet(folder.path() / "disc" / "velcora-demo.cue");
    const SheetDisc two = read_sheet(folder.path() / "disc" / "velcora-demo2.cue");
    for (const SheetDisc* disc : {&one, &two}) {
        EXPECT_TRUE(disc->whole_sectors);
        EXPECT_EQ(disc->starts.front(), 0);
        EXPECT_GE(disc->starts.size(), 4u);
        EXPECT_LE(disc->starts.size(), 6u);
        for (size_t t = 0; t < disc->starts.size(); ++t) {
            EXPECT_GE(disc->sectors_of(t), 20 * 75) << "track " << t + 1;
            EXPECT_LE(disc->sectors_of(t), 40 * 75) << "track " << t + 1;
        }
    }
    // The end-to-end test reads the track count off the disc display, so equal counts would leave
    // it unable to tell the discs apart there.
    EXPECT_NE(one.starts.size(), two.starts.size());

    const std::vector<std::string> lines = record_lines(folder.read("tond.cdl"));
    // A record is eight lines, then a length line and a title line for each track, so five tracks
    // make 18 lines. A second record would break the count.
    ASSERT_EQ(lines.size(), 8 + 2 * one.starts.size()) << "one record, of disc 1";
    EXPECT_EQ(std::atoi(lines[5].c_str()), int(one.starts.size()));
    for (int text = 1; text <= 2; ++text) {
        EXPECT_TRUE(has_double_byte(lines[size_t(text)])) << lines[size_t(text)];
        EXPECT_NE(lines[size_t(text)].find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    }
    // Starts out false when disc 2 has fewer tracks than the record; otherwise one differing
    // length is enough to clear it.
    bool disc_two_matches = two.starts.size() >= one.starts.size();
    for (size_t t = 0; t < one.starts.size(); ++t) {
        const std::string& stored = lines[8 + 2 * t];
        EXPECT_EQ(stored, length_line(one.sectors_of(t))) << "track " << t + 1;
        if (t < two.starts.size() && stored != length_line(two.sectors_of(t))) disc_two_matches = false;
    }
    EXPECT_FALSE(disc_two_matches) << "disc 2 would take disc 1's record";
}

TEST(DemoFiles, TheLyricsLieInsideTheirTracksAndThePlayerShowsEachLineAtItsStamp) {
    TestFolder folder;
    std::string problem;
    ASSERT_TRUE(fill_demo_folder(folder, &problem)) << problem;
    const std::vector<StampedLine> entries = read_stamped_lines(folder.read("wrd/DEMO.wrd"));

    // The player's own road: the drive reads disc 1, the library lookup
    // takes its record and loads the lyrics it names.
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    // The sheet's path is relative, so it depends on the chdir above. Both settings last for the
    // whole process.
    setenv("VELCORA_CD", "disc/velcora-demo.cue", 1);
    machine_boot_for_tests();
    cdrom_boot();
    CD_GetVer();
    CD_DrvSet();
    CD_GetDiskInfoSetBuf();
    CDL_Set();
    CDLFILE_Read(0);
    char name[16] = "";
    CDL_GetWrdfile(name);
    // The bare name of wrd/DEMO.wrd, the file the entries were read from. With another name the
    // comparisons below would be against the wrong lyrics.
    ASSERT_STREQ(name, "DEMO");

    int lowest = 0, highest = 0;
    CDL_GetDisk(&lowest, &highest);
    std::map<int, int> lines_per_track;
    bool japanese = false, english = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const StampedLine& line = entries[i];
        ASSERT_GE(line.track, 1);
        const int start = CDL_GetStartPoint(line.track);
        ASSERT_LE(line.track, highest);
        // The last track has no next start, so the disc's end closes it. A stamp equal to the next
        // track's start already counts as outside.
        const int end = line.track < highest ? CDL_GetStartPoint(line.track + 1) : CDL_GetEndPoint();
        EXPECT_GE(line.stamp, start) << line.text;
        EXPECT_LT(line.stamp, end) << line.text;
        if (i > 0) {
            EXPECT_GT(line.stamp, entries[i - 1].stamp) << line.text;
        }
        if (!line.text.empty()) ++lines_per_track[line.track];
        japanese = japanese || has_double_byte(line.text);
        english = english || (!line.text.empty() && !has_double_byte(line.text));
        // Just inside the line's span, which opens two seconds before its stamp.
        ASSERT_EQ(cdrom_play(line.stamp - 150 + 1, 0), DriveAnswer::done);
        CD_LocateSetBuf();
        // The filler text shows up a reader that writes nothing, which an empty buffer would hide
        // for an entry whose text is empty.
        char shown[100] = "unchanged";
        EXPECT_EQ(getwrdline(shown), 0) << line.text;
        EXPECT_EQ(std::string(shown), line.text);
    }
    // A track enters the map only with its first line that has text, so tracks with nothing but
    // empty entries do not count.
    EXPECT_GE(lines_per_track.size(), 2u) << "lyrics for at least two tracks";
    EXPECT_TRUE(japanese);
    EXPECT_TRUE(english);
}
