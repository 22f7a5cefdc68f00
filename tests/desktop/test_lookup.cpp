// The look-up service against a stand-in of the four services on
// 127.0.0.1: what it asks (the disc ID, the User-Agent, LRCLIB's duration),
// what arrives and in which order, the fallback to gnudb, and that no
// failure of a server holds anything up or says more than one line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "desktop/lookup.h"
#include "desktop/lookup_testing.h"
#include "lookup_services.h"
#include "scratch_dir.h"

namespace {

using namespace std::chrono_literals;

// Three audio tracks of 200 s, 200 s and 201 s.
const LookupToc kToc{1, {0, 15000, 30000}, {}, 45075};

std::string disc_id() { return disc_ids(kToc).musicbrainz; }
std::string cddb_id() { return disc_ids(kToc).cddb; }

AnswerRelease the_release() {
    AnswerRelease r = LookupServices().release;
    r.disc_id = disc_id();
    return r;
}

class Lookup : public testing::Test {
protected:
    void SetUp() override { lookup_set_timings({1, 2, 200, 100}); }
    void TearDown() override { lookup_stop(); }

    void start() {
        server = std::make_unique<StandInServer>([this](const StandInRequest& r) { return services(r); });
        setenv("VELCORA_LOOKUP", server->base().c_str(), 1);
    }

    // The answers that arrive until `last` does, or `wait` passes.
    std::vector<LookupAnswer> answers_until(LookupStage last, std::chrono::milliseconds wait = 5s) {
        std::vector<LookupAnswer> got;
        const auto end = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < end) {
            LookupAnswer answer;
            if (lookup_take(&answer)) {
                got.push_back(answer);
                if (answer.stage == last) break;
            } else {
                std::this_thread::sleep_for(5ms);
            }
        }
        return got;
    }

    static std::vector<LookupStage> stages(const std::vector<LookupAnswer>& answers) {
        std::vector<LookupStage> s;
        for (const LookupAnswer& a : answers) s.push_back(a.stage);
        return s;
    }

    ScratchDir dir;
    LookupServices services;
    std::unique_ptr<StandInServer> server;
};

}  // namespace

// A disc MusicBrainz knows: its texts, then its cover (through the Cover
// Art Archive's redirect), then the lyrics LRCLIB has for the exact track
// lengths; every request names the program as MusicBrainz asks.
TEST_F(Lookup, MusicBrainzCoverAndLyricsArriveInTurn) {
    start();
    ASSERT_TRUE(lookup_ask({kToc}));
    const std::vector<LookupAnswer> got = answers_until(LookupStage::lyrics);
    ASSERT_EQ(stages(got), (std::vector{LookupStage::texts, LookupStage::cover, LookupStage::lyrics}));
    EXPECT_EQ(got[0].source, "MusicBrainz");
    EXPECT_EQ(got[0].found.title, "Night Harbour");
    EXPECT_EQ(got[0].found.track_titles, (std::map<int, std::string>{{1, "Tide"}, {2, "Lamps"}, {3, "Fog"}}));

    const auto discid_requests = server->requests_to("/ws/2/discid/");
    ASSERT_EQ(discid_requests.size(), 1u);
    EXPECT_EQ(discid_requests[0].target,
              "/ws/2/discid/" + disc_id() + "?inc=recordings+artist-credits+labels&fmt=json");
    for (const StandInRequest& r : server->requests()) {
        EXPECT_EQ(r.headers.at("user-agent"), "Velcora/1.1f ( developers@velcora.org )") << r.target;
    }
    EXPECT_EQ(server->requests_to("/release/")[0].path(), "/release/0a1b2c3d-0000-4000-8000-00000000feed/front-500");

    // The jacket: 240 x 240 in at most 240 colours, red on the left, blue on
    // the right, as the cover was.
    const JacketPicture& jacket = got[1].jacket;
    ASSERT_EQ(jacket.pixels.size(), 240u * 240u);
    ASSERT_LE(jacket.palette.size(), 240u);
    const auto& left = jacket.palette.at(jacket.pixels[120 * 240 + 10]);
    const auto& right = jacket.palette.at(jacket.pixels[120 * 240 + 230]);
    EXPECT_GT(left[0], 180);
    EXPECT_LT(left[2], 60);
    EXPECT_GT(right[2], 180);
    EXPECT_LT(right[0], 60);

    const auto lyrics_requests = server->requests_to("/api/get");
    ASSERT_EQ(lyrics_requests.size(), 3u);
    const char* durations[] = {"200", "200", "201"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lyrics_requests[i].query("duration"), durations[i]);
        EXPECT_EQ(lyrics_requests[i].query("artist_name"), "Mira Solen");
        EXPECT_EQ(lyrics_requests[i].query("album_name"), "Night Harbour");
    }
    EXPECT_EQ(lyrics_requests[1].query("track_name"), "Lamps");
    EXPECT_EQ(got[2].lyrics.at(3), "[00:01.00]Fog line");
}

// A PNG cover is taken like a JPEG; a picture that is neither leaves the
// disc without a cover, with one line.
TEST_F(Lookup, CoverFormats) {
    services.cover.body = png_of(two_colour_rgb(500, 400), 500, 400);
    start();
    ASSERT_TRUE(lookup_ask({kToc, true, false}));
    std::vector<LookupAnswer> got = answers_until(LookupStage::cover);
    ASSERT_EQ(stages(got), (std::vector{LookupStage::texts, LookupStage::cover}));
    EXPECT_EQ(got[1].jacket.pixels.size(), 240u * 240u);

    services.cover.body = "GIF89a";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(lookup_ask({kToc, true, false}));
    got = answers_until(LookupStage::cover, 1500ms);
    EXPECT_EQ(stages(got), (std::vector{LookupStage::texts}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "look-up: the Cover Art Archive: the cover is neither JPEG nor PNG; the disc keeps its texts\n");
}

// MusicBrainz has no release for the disc (a 404, or releases of other
// discs only): gnudb is asked by the CDDB ID, protocol 6, and its entry
// arrives as the disc's texts.
TEST_F(Lookup, GnudbWhenMusicBrainzHasNothing) {
    const StandInReply nothing_cases[] = {
        {404, "{\"error\":\"Not Found\"}"},
        {200, musicbrainz_answer(disc_id(), {AnswerRelease{.disc_id = "another", .tracks = {"x"}}})},
    };
    services.gnudb_query = {200, "200 rock " + cddb_id() + " Mira Solen / Night Harbour\r\n"};
    services.gnudb_read = {200, cddb_read_reply("rock", cddb_id(), "Mira Solen / Night Harbour", "2003",
                                                {"Tide", "Lamps", "Fog"})};
    start();
    for (const StandInReply& nothing : nothing_cases) {
        services.musicbrainz = nothing;
        ASSERT_TRUE(lookup_ask({kToc, true, false}));
        const std::vector<LookupAnswer> got = answers_until(LookupStage::texts);
        ASSERT_EQ(stages(got), (std::vector{LookupStage::texts}));
        EXPECT_EQ(got[0].source, "gnudb");
        EXPECT_EQ(got[0].found.artist, "Mira Solen");
        EXPECT_EQ(got[0].found.title, "Night Harbour");
        EXPECT_EQ(got[0].found.date, "2003");
        EXPECT_EQ(got[0].found.track_titles.at(2), "Lamps");
    }
    const auto cddb = server->requests_to("/~cddb/");
    ASSERT_GE(cddb.size(), 2u);
    EXPECT_EQ(cddb[0].query("cmd"), "cddb query " + cddb_id() + " 3 150 15150 30150 603");
    EXPECT_EQ(cddb[0].query("proto"), "6");
    EXPECT_EQ(cddb[0].query("hello"), "developers velcora.org Velcora 1.1f");
    EXPECT_EQ(cddb[1].query("cmd"), "cddb read rock " + cddb_id());
}

// Found nowhere: "nothing" arrives, and the disc is not asked for again
// that day (lookup.day in the library folder); a day later it is.
TEST_F(Lookup, FoundNowhereIsNotAskedAgainForADay) {
    services.musicbrainz = {404, "{\"error\":\"Not Found\"}"};
    start();
    ASSERT_TRUE(lookup_ask({kToc}));
    EXPECT_EQ(stages(answers_until(LookupStage::nothing)), (std::vector{LookupStage::nothing}));
    EXPECT_FALSE(lookup_ask({kToc}));
    EXPECT_EQ(server->requests_to("/ws/2/").size(), 1u);
    const std::string day_old = disc_id() + " " + std::to_string(std::time(nullptr) - 24 * 3600 - 1) + "\r\n";
    write_host_file("lookup.day", day_old);
    EXPECT_TRUE(lookup_ask({kToc}));
}

// A FIFO in the memory's place holds nothing up: it is no memory.
TEST_F(Lookup, AFifoForTheMemoryIsNone) {
    start();
    ASSERT_EQ(mkfifo("lookup.day", 0600), 0);
    EXPECT_TRUE(lookup_ask({kToc, false, false}));
    EXPECT_EQ(stages(answers_until(LookupStage::texts)), (std::vector{LookupStage::texts}));
}

// Every way a server can fail: at most one line on stderr, nothing arrives
// of what failed, and a disc nobody answered for is not remembered as found
// nowhere. A 503 is asked once more after a back-off.
TEST_F(Lookup, FailuresSayOneLineAndLeaveTheDisc) {
    const std::string huge = "{\"releases\":[],\"pad\":\"" + std::string(5u << 20, 'x') + "\"}";
    const struct {
        const char* name;
        StandInReply musicbrainz;
        const char* said;
        std::chrono::milliseconds wait = 1500ms;
    } cases[] = {
        {"busy twice", {503, "busy"}, "look-up: MusicBrainz: HTTP 503; the disc keeps its texts\n"},
        {"malformed", {200, "{\"releases\": [ {"}, "look-up: MusicBrainz: the answer is not the JSON of a disc; the disc keeps its texts\n"},
        {"cut", {200, musicbrainz_answer(disc_id(), {the_release()}), {}, 0, true}, nullptr},
        {"huge", {200, huge}, "look-up: MusicBrainz: the answer is larger than 4 MiB; the disc keeps its texts\n"},
        {"timed out", {200, "{}", {}, 3000}, "look-up: MusicBrainz: timed out; the disc keeps its texts\n", 3s},
    };
    services.gnudb_query = {500, "down"};
    start();
    for (const auto& c : cases) {
        services.musicbrainz = c.musicbrainz;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(lookup_ask({kToc})) << c.name;
        const std::vector<LookupAnswer> got = answers_until(LookupStage::nothing, c.wait);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(got.empty()) << c.name;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
        if (c.said != nullptr) {
            EXPECT_EQ(said, c.said) << c.name;
        }
    }
    EXPECT_FALSE(std::filesystem::exists("lookup.day"));
    EXPECT_EQ(services.musicbrainz_asked.load(), 6);  // the 503 twice, the others once each
}

// The second request to MusicBrainz waits its turn: one a second.
TEST_F(Lookup, BusyOnceThenAnswered) {
    lookup_set_timings({});
    services.musicbrainz_first = {{503, "busy"}};
    start();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(lookup_ask({kToc, false, false}));
    EXPECT_EQ(stages(answers_until(LookupStage::texts)), (std::vector{LookupStage::texts}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto asked = server->requests_to("/ws/2/");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_GE(asked[1].when - asked[0].when, 1s);
}

// No server at all (the connection refused): one line, nothing arrives.
TEST_F(Lookup, RefusedConnection) {
    setenv("VELCORA_LOOKUP", "http://127.0.0.1:9", 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(lookup_ask({kToc}));
    EXPECT_TRUE(answers_until(LookupStage::nothing, 1500ms).empty());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("look-up: MusicBrainz: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A server that answers after 8 s holds up neither a cancel, a new disc nor
// the end of the program; the cancelled disc's answer never arrives.
TEST_F(Lookup, SlowServerHoldsNothingUp) {
    services.musicbrainz.delay_ms = 8000;
    start();
    ASSERT_TRUE(lookup_ask({kToc}));
    std::this_thread::sleep_for(200ms);
    const auto before = std::chrono::steady_clock::now();
    lookup_cancel();
    const LookupToc other{1, {0, 20000}, {}, 40000};
    ASSERT_TRUE(lookup_ask({other, false, false}));
    lookup_stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    LookupAnswer answer;
    EXPECT_FALSE(lookup_take(&answer));
}

// An answer for a disc that has gone is dropped, also when it was already
// waiting to be taken.
TEST_F(Lookup, CancelDropsWhatWaits) {
    start();
    ASSERT_TRUE(lookup_ask({kToc, false, false}));
    std::this_thread::sleep_for(500ms);
    lookup_cancel();
    LookupAnswer answer;
    EXPECT_FALSE(lookup_take(&answer));
}

// A value that is neither off nor an http(s) URL turns look-ups off, and
// says so; a base URL's trailing slash is no part of the paths.
TEST_F(Lookup, ABadSettingIsOff) {
    setenv("VELCORA_LOOKUP", "ftp://mirror.example/", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(lookup_enabled());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "look-up: VELCORA_LOOKUP=\"ftp://mirror.example/\" is neither off nor an http(s) URL; no look-ups\n");
}

TEST_F(Lookup, ATrailingSlashIsNoPartOfThePaths) {
    server = std::make_unique<StandInServer>([this](const StandInRequest& r) { return services(r); });
    setenv("VELCORA_LOOKUP", (server->base() + "/").c_str(), 1);
    ASSERT_TRUE(lookup_ask({kToc, false, false}));
    EXPECT_EQ(stages(answers_until(LookupStage::texts)), (std::vector{LookupStage::texts}));
    EXPECT_EQ(server->requests()[0].path(), "/ws/2/discid/" + disc_id());
}

TEST_F(Lookup, OffAsksNothing) {
    start();
    setenv("VELCORA_LOOKUP", "off", 1);
    EXPECT_FALSE(lookup_enabled());
    EXPECT_FALSE(lookup_ask({kToc}));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(server->requests().empty());
}
