// DEEMPHASIS in Velcora.ini, as a user sets it: a disc whose first track
// is flagged for pre-emphasis plays shelved by default, and as the disc
// holds it with DEEMPHASIS=NO.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "e2e/support_run.h"
#include "sound_files.h"

namespace {

constexpr size_t kFrames = 75 * 588 * 3;

std::vector<int16_t> tone() {
    std::vector<int16_t> stereo(kFrames * 2);
    for (size_t i = 0; i < stereo.size(); ++i) {
        stereo[i] = int16_t(std::lround(9000.0 * std::sin(2 * M_PI * 9000.0 * double(i / 2) / 44100.0)));
    }
    return stereo;
}

// Whether the output holds 2000 frames of the disc's first second as they are.
bool plays_as_the_disc_holds(const std::string& ini) {
    TestFolder folder;
    const std::vector<int16_t> disc = tone();
    folder.write("disc.bin", std::string(reinterpret_cast<const char*>(disc.data()), disc.size() * 2));
    folder.write("disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    FLAGS PRE\n    INDEX 01 00:00:00\n");
    const RunResult run = run_program(folder, {.program = "velcora",
                                               .env = {{"VELCORA_CD", (folder.path() / "disc.cue").string()},
                                                       {"VELCORA_AUDIO", "wav:out.wav"}},
                                               .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n" + ini}},
                                               .script = "wait 2500\nkey 27\n"});
    EXPECT_EQ(run.exit_status, 0) << run.describe();
    const std::vector<int16_t> out = read_stereo_frames((folder.path() / "out.wav").string());
    const auto piece = disc.begin() + 44100 * 2;
    return std::search(out.begin(), out.end(), piece, piece + 4000) != out.end();
}

TEST(DeemphasisSetting, OnUnlessVelcoraIniSaysNo) {
    EXPECT_FALSE(plays_as_the_disc_holds(""));
    EXPECT_FALSE(plays_as_the_disc_holds("DEEMPHASIS=no\r\n"));
    EXPECT_TRUE(plays_as_the_disc_holds("DEEMPHASIS=NO\r\n"));
}

}  // namespace
