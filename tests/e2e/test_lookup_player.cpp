// The player with the look-up on a stand-in of the network services: a new
// disc's cover rises into the square and its texts are in the library while
// it plays; a server that takes 8 s to answer does not hold up Esc.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/support_run.h"
#include "lookup_services.h"
#include "test_discs.h"

namespace {

using namespace std::chrono_literals;

RunSpec player_on(const TestFolder& folder, const StandInServer& server, const std::string& script) {
    make_test_disc(folder.path().string(), "disc", {{15000}, {15000}, {15075}});
    return {.program = "velcora",
            .env = {{"VELCORA_CD", "disc.cue"}, {"VELCORA_CLOCK", "real"}, {"VELCORA_LOOKUP", server.base()}},
            .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}},
            .script = script};
}

}  // namespace

TEST(LookupPlayer, TheCoverRisesAndTheTextsAreSaved) {
    LookupServices services;
    StandInServer server([&services](const StandInRequest& r) { return services(r); });
    TestFolder folder;
    const RunResult result = run_program(folder, player_on(folder, server, "wait 4000\nshot 0.png\nkey 27\n"));
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    EXPECT_NE(folder.read("tond.cdl").find("Night Harbour"), std::string::npos) << folder.read("tond.cdl");
    IndexedImage shot;
    std::string error;
    ASSERT_TRUE(read_indexed_png(folder.path() / "0.png", &shot, &error)) << error;
    // The jacket square: the cover's red on the left, its blue on the right,
    // in the picture's palette entries.
    const uint8_t left = shot.at(20, 130), right = shot.at(240, 130);
    EXPECT_GE(left, 16);
    EXPECT_GT(shot.palette[left][0], 180);
    EXPECT_GT(shot.palette[right][2], 180);
}

TEST(LookupPlayer, EscEndsThePlayerWhileAServerTakesItsTime) {
    LookupServices services;
    services.musicbrainz.delay_ms = 8000;
    StandInServer server([&services](const StandInRequest& r) { return services(r); });
    TestFolder folder;
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = run_program(folder, player_on(folder, server, "wait 2000\nkey 27\n"));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(result.exit_status, 0) << result.describe();
    EXPECT_EQ(server.requests_to("/ws/2/discid/").size(), 1u) << result.describe();
    // The server would answer 8 s after the request; the player ended at
    // Esc, 2 s in, without waiting for it.
    EXPECT_LT(took, 6s);
    EXPECT_EQ(folder.read("tond.cdl").find("Night Harbour"), std::string::npos);
}
