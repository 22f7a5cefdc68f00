// A disc the library does not know, looked up on a stand-in of the network
// services: the answer goes into the record as the disc arrives, is saved
// at once and shown, with its jacket picture and its lyrics file; a disc the
// library knows, LOOKUP=NO and VELCORA_LOOKUP=off ask nothing; a late
// answer never overwrites what the user did.
#include <discid/discid.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "base/tok.h"
#include "desktop/lookup.h"
#include "desktop/lookup_testing.h"
#include "library/cdlfile.h"
#include "library/cdt.h"
#include "lookup_services.h"
#include "pc/cdrom.h"
#include "player/cdctrl.h"
#include "player/cdlist.h"
#include "player_window.h"
#include "scratch_dir.h"
#include "sound_files.h"
#include "test_discs.h"

namespace {

using namespace std::chrono_literals;

const std::string kKanjiUtf8 = "\xe6\xbc\xa2\xe5\xad\x97";  // 漢字
const std::string kKanjiSjis = "\x8a\xbf\x8e\x9a";

// Three tracks of 200 s, 200 s and 201 s.
const std::vector<TestTrack> kTracks = {{15000}, {15000}, {15075}};

std::string field(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

std::string title_of_model() {
    char text[kCdlTextBytes + 1];
    CDL_GetTitle(text);
    return text;
}

class ArrivalLookup : public testing::Test {
protected:
    void SetUp() override { lookup_set_timings({1, 2, 0, 100}); }
    void TearDown() override {
        lookup_stop();
        cdrom_shutdown();
    }

    void start_services() {
        server = std::make_unique<StandInServer>([this](const StandInRequest& r) { return services(r); });
        setenv("VELCORA_LOOKUP", server->base().c_str(), 1);
    }
    // The player's window with `sheet` in the drive, and the poll that
    // finds it.
    void arrive(const std::string& sheet) {
        boot_player_window(sheet.c_str());
        IntCD();
    }
    // Polls as the player does until `done` holds or `wait` has passed.
    bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds wait = 5s) {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            IntCD();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    static bool library_holds(const std::string& text) {
        return read_host_file("tond.cdl").find(text) != std::string::npos;
    }

    ScratchDir dir;
    LookupServices services;
    std::unique_ptr<StandInServer> server;
};

// The disc arrives with its defaults; MusicBrainz's texts, the cover and
// LRCLIB's lyrics follow and are in the library at once. The disc ID asked
// for is libdiscid's of the drive's table (2 s of lead-in).
TEST_F(ArrivalLookup, UnknownDiscIsFilledSavedAndShown) {
    start_services();
    arrive(make_test_disc(".", "disc", kTracks));
    EXPECT_EQ(title_of_model(), "CD-TITLE");
    ASSERT_TRUE(poll_until([] { return CDL_List.wrdfile[0] != '\0'; })) << read_host_file("tond.cdl");

    DiscId* expected = discid_new();
    int offsets[] = {45075 + 150, 150, 15150, 30150};
    discid_put(expected, 1, 3, offsets);
    const std::string id = discid_get_id(expected);
    discid_free(expected);
    ASSERT_EQ(server->requests_to("/ws/2/discid/").size(), 1u);
    EXPECT_EQ(server->requests_to("/ws/2/discid/")[0].path(), "/ws/2/discid/" + id);

    const std::string picture = CDL_List.bmpfile;
    const std::string lyrics = CDL_List.wrdfile;
    EXPECT_EQ(picture.size(), 8u);
    const std::string record = "##\r\n" + field("Night Harbour", 42) + "\r\n" + field("Mira Solen", 42) + "\r\n" +
                               field("Lantern Records", 42) + "\r\n2003-10-27\r\n 3\r\n" + field(picture, 8) + "\r\n" +
                               field(lyrics, 6) + "\r\n03'20\r\n" + field("Tide", 42) + "\r\n03'20\r\n" +
                               field("Lamps", 42) + "\r\n03'21\r\n" + field("Fog", 42) + "\r\n";
    EXPECT_EQ(read_host_file("tond.cdl"), record);

    // The jacket picture as the square reads it: 8 bits, 240 x 240, a full
    // colour table, bottom row first; red on the left, blue on the right.
    const std::string bmp = read_host_file("bmp/" + picture + ".bmp");
    ASSERT_EQ(bmp.size(), 14u + 40 + 1024 + 240 * 240);
    auto u32 = [&](size_t at) { return uint32_t(uint8_t(bmp[at]) | uint8_t(bmp[at + 1]) << 8 | uint8_t(bmp[at + 2]) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24); };
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 240u);
    EXPECT_EQ(u32(22), 240u);
    EXPECT_EQ(uint8_t(bmp[28]), 8);
    EXPECT_EQ(u32(30), 0u);
    auto colour = [&](int x, int bottom_row) {
        const uint8_t index = uint8_t(bmp[1078 + size_t(bottom_row) * 240 + size_t(x)]);
        EXPECT_LT(index, 240) << "entries 240 to 255 are not the picture's";
        return std::array<int, 3>{uint8_t(bmp[54 + 4 * index + 2]), uint8_t(bmp[54 + 4 * index + 1]),
                                  uint8_t(bmp[54 + 4 * index])};
    };
    EXPECT_GT(colour(5, 100)[0], 180);
    EXPECT_GT(colour(234, 100)[2], 180);

    // One lyrics file for the disc: each track's line 1 s into it.
    const std::string wrd = read_host_file("wrd/" + lyrics + ".wrd");
    EXPECT_NE(wrd.find("Tide line"), std::string::npos) << wrd;
    EXPECT_NE(wrd.find("Fog line"), std::string::npos) << wrd;
    EXPECT_NE(wrd.find(" 0: 1:00= 1\r\nTide line\r\n"), std::string::npos) << wrd;
    EXPECT_NE(wrd.find(" 6:41:00= 1\r\nFog line\r\n"), std::string::npos) << wrd;
}

// Sheets and folders alike are asked for by the table the drive reports:
// libdiscid's ID of its offsets with the 2 s lead-in, an enhanced CD's data
// track left out with its session gap.
void expect_asked_by_table(const StandInServer& server) {
    const DiscToc& toc = *cdrom_toc();
    size_t audio = toc.tracks.size();
    while (toc.tracks[audio - 1].control & kControlData) --audio;
    int offsets[100] = {};
    offsets[0] = (audio == toc.tracks.size() ? toc.leadout : toc.tracks[audio].start - 11400) + 150;
    for (size_t i = 0; i < audio; ++i) offsets[i + 1] = toc.tracks[i].start + 150;
    DiscId* expected = discid_new();
    ASSERT_TRUE(discid_put(expected, 1, int(audio), offsets));
    EXPECT_EQ(server.requests()[0].path(), std::string("/ws/2/discid/") + discid_get_id(expected));
    discid_free(expected);
}

TEST_F(ArrivalLookup, AnEnhancedCdIsAskedForByItsAudio) {
    start_services();
    arrive(make_test_disc(".", "enhanced", {{15000}, {15000}, {9000, true}}));
    ASSERT_TRUE(poll_until([this] { return !server->requests().empty(); }));
    expect_asked_by_table(*server);
}

TEST_F(ArrivalLookup, AFolderIsAskedForByItsTable) {
    start_services();
    std::filesystem::create_directory("album");
    for (int t = 1; t <= 2; ++t) ASSERT_TRUE(write_sound_file("album/" + std::to_string(t) + ".flac", {.frames = 44100 * 3}));
    arrive("album");
    ASSERT_TRUE(poll_until([this] { return !server->requests().empty(); }));
    expect_asked_by_table(*server);
}

// Japanese as Shift-JIS, what Shift-JIS lacks as "?" with one line saying
// so; texts the disc carries itself (CD-Text) stay, the label and date come.
TEST_F(ArrivalLookup, JapaneseTextsAndTheDiscsOwnTexts) {
    services.release.title = kKanjiUtf8 + " Album";
    services.release.tracks = {kKanjiUtf8, "Caf\xc3\xa9", "Fog"};
    services.lrclib = [](const StandInRequest&) { return StandInReply{404, "{}"}; };  // its "?" would be said too
    start_services();
    std::string sheet = make_test_disc(".", "disc", kTracks);
    std::string text = read_host_file(sheet);
    const std::string third = "  TRACK 03 AUDIO\n";
    text.insert(text.find(third) + third.size(), "    TITLE \"Own third\"\n");
    write_host_file(sheet, "PERFORMER \"Own B\xc3\xa4nd\"\n" + text);
    testing::internal::CaptureStderr();
    arrive(sheet);
    const bool filled = poll_until([] { return library_holds("Lantern"); });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(filled) << read_host_file("tond.cdl");
    const std::string library = read_host_file("tond.cdl");
    EXPECT_NE(library.find(field(kKanjiSjis + " Album", 42)), std::string::npos) << library;
    EXPECT_NE(library.find(field("Own B?nd", 42)), std::string::npos) << library;
    EXPECT_NE(library.find(field(kKanjiSjis, 42)), std::string::npos);
    EXPECT_NE(library.find(field("Caf?", 42)), std::string::npos);
    EXPECT_NE(library.find(field("Own third", 42)), std::string::npos);
    EXPECT_EQ(library.find("Mira Solen"), std::string::npos);
    // The disc's own "?" is told once, as it arrives; the answer's once.
    const std::string own = "disc.cue: 1 character of the disc's texts that Shift-JIS lacks shows as \"?\"\n";
    const size_t at = said.find(own);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(own, at + 1), std::string::npos) << said;
    EXPECT_NE(said.find("look-up: MusicBrainz: 1 character of the disc's texts that Shift-JIS lacks shows as \"?\"\n"),
              std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

// A folder's names give way to the answer; its files' tags do not.
TEST_F(ArrivalLookup, NamesGiveWayTagsStay) {
    start_services();
    std::filesystem::create_directory("Some Folder");
    ASSERT_TRUE(write_sound_file("Some Folder/01 - First.flac", {.frames = 44100 * 3}));
    ASSERT_TRUE(write_sound_file("Some Folder/02 - Second.flac", {.frames = 44100 * 3}, {{SF_STR_TITLE, "Tagged Two"}}));
    arrive("Some Folder");
    EXPECT_EQ(std::string(CDL_List.track[1].text), "First");
    ASSERT_TRUE(poll_until([] { return library_holds("Night Harbour"); })) << read_host_file("tond.cdl");
    EXPECT_EQ(title_of_model(), "Night Harbour");
    EXPECT_EQ(std::string(CDL_List.artist), "Mira Solen");
    EXPECT_EQ(std::string(CDL_List.track[1].text), "Tide");
    EXPECT_EQ(std::string(CDL_List.track[2].text), "Tagged Two");
}

// A disc the library knows, LOOKUP=NO, VELCORA_LOOKUP=off: nothing is
// asked, and the library stays as it was.
TEST_F(ArrivalLookup, NothingIsAskedForAKnownDisc) {
    start_services();
    const std::string record = "##\r\n" + field("Known", 42) + "\r\n" + field("", 42) + "\r\n" + field("", 42) +
                               "\r\n" + field("", 10) + "\r\n 3\r\n" + field("", 8) + "\r\n" + field("", 6) +
                               "\r\n03'20\r\n" + field("", 42) + "\r\n03'20\r\n" + field("", 42) + "\r\n03'21\r\n" +
                               field("", 42) + "\r\n";
    write_host_file("tond.cdl", record);
    arrive(make_test_disc(".", "disc", kTracks));
    poll_until([] { return false; }, 300ms);
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(read_host_file("tond.cdl"), record);
}

// LOOKUP=NO, and any value but YES: nothing asked. YES: asked.
class LookupSetting : public ArrivalLookup, public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(LookupSetting, AsksOnlyWhenOn) {
    const auto [line, asked] = GetParam();
    start_services();
    write_host_file("Velcora.ini", line);
    tokread();
    arrive(make_test_disc(".", "disc", kTracks));
    poll_until([asked = asked] { return asked && library_holds("Night Harbour"); }, asked ? 5000ms : 300ms);
    EXPECT_EQ(server->requests_to("/ws/2/").size(), asked ? 1u : 0u);
    EXPECT_EQ(library_holds("CD-TITLE"), !asked);
}

INSTANTIATE_TEST_SUITE_P(Values, LookupSetting,
                         testing::Values(std::pair{"LOOKUP = NO\r\n", false}, std::pair{"lookup=no\r\n", false},
                                         std::pair{"LOOKUP=YES\r\n", true}, std::pair{"SB=NO\r\n", true}));

TEST_F(ArrivalLookup, LookupOffAsksNothing) {
    start_services();
    setenv("VELCORA_LOOKUP", "off", 1);
    arrive(make_test_disc(".", "disc", kTracks));
    poll_until([] { return false; }, 300ms);
    EXPECT_TRUE(server->requests().empty());
}

// A headless run without VELCORA_LOOKUP asks no public service.
TEST_F(ArrivalLookup, HeadlessIsOffByDefault) {
    unsetenv("VELCORA_LOOKUP");
    boot_player_window("none");
    EXPECT_FALSE(lookup_enabled());
}

// The user edits the record while the answer is on its way: the answer
// leaves it alone. Answers wait while edit mode is on and are taken after,
// when nothing was changed.
TEST_F(ArrivalLookup, TheUsersEditsWin) {
    services.musicbrainz.delay_ms = 500;
    start_services();
    arrive(make_test_disc(".", "disc", kTracks));
    char mine[] = "Mine";
    CDL_SetTitle(mine);
    CDLFILE_Read(1);
    poll_until([] { return false; }, 1500ms);
    EXPECT_EQ(title_of_model(), "Mine");
    EXPECT_TRUE(library_holds(field("Mine", 42)));
    EXPECT_FALSE(library_holds("Night Harbour"));
    EXPECT_FALSE(library_holds("Tide"));
}

TEST_F(ArrivalLookup, AnswersWaitForTheEndOfEditMode) {
    start_services();
    arrive(make_test_disc(".", "disc", kTracks));
    Kcd_mode = 1;
    poll_until([] { return false; }, 500ms);
    EXPECT_EQ(title_of_model(), "CD-TITLE");
    PushMode(0, 0);  // back to play mode, saving the record unchanged
    ASSERT_TRUE(poll_until([] { return library_holds("Night Harbour"); }));
}

// The disc goes before its answer comes: the answer is dropped.
TEST_F(ArrivalLookup, AnAnswerAfterTheDiscHasGoneIsDropped) {
    services.musicbrainz.delay_ms = 500;
    start_services();
    arrive(make_test_disc(".", "disc", kTracks));
    ASSERT_TRUE(poll_until([this] { return !server->requests().empty(); }));
    cdrom_eject();
    poll_until([] { return false; }, 1500ms);
    EXPECT_EQ(server->requests_to("/ws/2/").size(), 1u);
    EXPECT_FALSE(library_holds("Night Harbour"));
}

// The lyrics file of another disc under the name this one would take is
// left as it was; this disc's goes under a name of its own.
TEST_F(ArrivalLookup, AnotherDiscsLyricsFileStays) {
    start_services();
    std::filesystem::create_directory("wrd");
    write_host_file("wrd/DISC.wrd", "1\r\n 0:05:00= 1\r\nsomeone else's\r\n 0:09:00= 1\r\n");
    arrive(make_test_disc(".", "disc", kTracks));
    ASSERT_TRUE(poll_until([] { return CDL_List.wrdfile[0] != '\0'; }));
    EXPECT_EQ(std::string(CDL_List.wrdfile), "DISC1");
    EXPECT_EQ(read_host_file("wrd/DISC.wrd"), "1\r\n 0:05:00= 1\r\nsomeone else's\r\n 0:09:00= 1\r\n");
    EXPECT_NE(read_host_file("wrd/DISC1.wrd").find("Lamps line"), std::string::npos);
}

// gnudb's entry when MusicBrainz does not know the disc: the texts come
// (no cover: gnudb has none).
TEST_F(ArrivalLookup, GnudbFillsWhatMusicBrainzLacks) {
    services.musicbrainz = {404, "{\"error\":\"Not Found\"}"};
    services.gnudb_query = {200, "200 folk 1c02bc03 Ode / Salt Roads\r\n"};
    services.gnudb_read = {200, cddb_read_reply("folk", "1c02bc03", "Ode / Salt Roads", "1998", {"A", "B", "C"})};
    start_services();
    arrive(make_test_disc(".", "disc", kTracks));
    ASSERT_TRUE(poll_until([] { return library_holds("Salt Roads"); }));
    EXPECT_TRUE(library_holds(field("Ode", 42)));
    EXPECT_TRUE(library_holds("\r\n1998      \r\n"));
    EXPECT_TRUE(library_holds(field("B", 42)));
    EXPECT_EQ(std::string(CDL_List.bmpfile), "");
}

}  // namespace
