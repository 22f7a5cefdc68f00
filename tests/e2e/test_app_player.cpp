// The player run as a user runs it: in a folder of the demo files, with or
// without the demo disc, ended with Esc; and the script's own endings.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/support_demo.h"
#include "e2e/support_run.h"
#include "pc/grx.h"

namespace {

constexpr char kStartLines[] = "MSCDEX version is 2.21\nCD-ROM drive is D\nVelcora 1.1f start\n";
constexpr char kDemoDisc[] = "disc/velcora-demo.cue";

void make_demo_files(const TestFolder& folder) {
    std::string problem;
    ASSERT_TRUE(fill_demo_folder(folder, &problem)) << problem;
}

// color.set as the table: index -> (red, green, blue).
std::array<std::array<int, 3>, 16> read_color_set(const TestFolder& folder) {
    std::array<std::array<int, 3>, 16> table{};
    std::istringstream lines(folder.read("color.set"));
    std::string line;
    while (std::getline(lines, line)) {
        int i = 0, r = 0, g = 0, b = 0;
        if (std::sscanf(line.c_str(), "%d,%d,%d,%d", &i, &r, &g, &b) == 4 && i >= 0 && i < 16) table[size_t(i)] = {r, g, b};
    }
    return table;
}

// The screenshot's palette entry of a table colour shown at `level`/255.
std::array<uint8_t, 3> shown_at(const std::array<int, 3>& c, int level) {
    std::array<uint8_t, 3> out{};
    for (size_t k = 0; k < 3; ++k) out[k] = dac_to_8bit(uint8_t(c[k] * level / 255 >> 2));
    return out;
}

struct PlayerRun {
    RunResult run;
    IndexedImage shot;
};

PlayerRun run_player(const TestFolder& folder, std::map<std::string, std::string> env) {
    PlayerRun result;
    result.run = run_program(folder, {.program = "velcora", .env = env, .script = "wait 3000\nshot window.png\nkey 27\n"});
    std::string error;
    EXPECT_TRUE(read_indexed_png(folder.path() / "window.png", &result.shot, &error)) << error;
    return result;
}

// `fading` is an entry a running fade owns at the time of the shot.
void expect_palette_at(const PlayerRun& player, const TestFolder& folder, int level, size_t fading = 16) {
    const auto table = read_color_set(folder);
    ASSERT_GE(player.shot.palette.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        if (i == fading) continue;
        EXPECT_EQ(player.shot.palette[i], shown_at(table[i], level)) << "entry " << i;
    }
}

// The logo of l.oj at (437, 370); its left column is drawn black.
void expect_logo(const IndexedImage& shot, const std::string& logo) {
    ASSERT_EQ(logo.size(), 5000u);
    for (int r = 0; r < 50; ++r) {
        for (int j = 1; j < 200; ++j) {
            const auto byte = uint8_t(logo[size_t(r * 100 + j / 2)]);
            ASSERT_EQ(shot.at(437 + j, 370 + r), j % 2 ? byte & 0x0F : byte >> 4) << "(" << j << ", " << r << ")";
        }
        ASSERT_EQ(shot.at(437, 370 + r), 0);
    }
}

double rms_of_wav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return -1;
    std::vector<short> samples(size_t(info.frames) * size_t(info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    double sum = 0;
    for (short s : samples) sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

}  // namespace

TEST(AppPlayer, WithoutADiscTheWindowComesUpDimAndEscEndsWithStatusZero) {
    TestFolder folder;
    make_demo_files(folder);
    const PlayerRun player = run_player(folder, {});
    EXPECT_EQ(player.run.exit_status, 0) << player.run.describe();
    EXPECT_EQ(player.run.out, kStartLines);
    EXPECT_EQ(player.run.err, "");
    // The opening fade ends at half brightness, banner colour 15 included.
    expect_palette_at(player, folder, 127);
    expect_logo(player.shot, folder.read("l.oj"));
}

TEST(AppPlayer, TheDemoDiscBrightensTheWindowAndPlaysOnAfterExit) {
    TestFolder folder;
    make_demo_files(folder);
    const PlayerRun player = run_player(folder, {{"VELCORA_CD", kDemoDisc}, {"VELCORA_AUDIO", "wav:out.wav"}});
    EXPECT_EQ(player.run.exit_status, 0) << player.run.describe();
    EXPECT_EQ(player.run.out, kStartLines);
    // The demo disc's first lyrics line is fading in through entry 5.
    expect_palette_at(player, folder, 255, 5);
    expect_logo(player.shot, folder.read("l.oj"));
    // The machine's audio out carried the first track's tune.
    EXPECT_GT(rms_of_wav((folder.path() / "out.wav").string()), 500.0);
}

struct EndCase {
    const char* script;
    std::map<std::string, std::string> env;
    int status;
    const char* message;
};

TEST(AppPlayer, ScriptsThatCannotFinishEndTheRun) {
    const EndCase cases[] = {
        {"wait 10\n# then\nfly away\nkey 27\n", {}, 2, "script: line 3: unknown command: fly away"},
        {"", {{"VELCORA_SCRIPT", "missing.script"}}, 2, "missing.script"},
        {"wait 10\n", {}, 3, "script: ended 60 s ago"},
    };
    for (const EndCase& c : cases) {
        TestFolder folder;
        RunResult run = run_program(folder, {.program = "velcora", .env = c.env, .script = c.script});
        EXPECT_EQ(run.exit_status, c.status) << c.script << run.describe();
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << run.describe();
    }
}

// No sound server and no sound card (ALSA asked for a card that is not
// there): the player's own line, nothing from the sound libraries, and the
// disc plays on silently.
TEST(AppPlayer, WithoutASoundDeviceOneLineSaysSo) {
    TestFolder folder;
    make_demo_files(folder);
    const RunResult run = run_program(folder, {.program = "velcora",
                                               .env = {{"VELCORA_CD", kDemoDisc},
                                                       {"VELCORA_AUDIO", "sdl"},
                                                       {"XDG_RUNTIME_DIR", folder.path().string()},
                                                       {"PULSE_SERVER", "unix:/nonexistent"},
                                                       {"SDL_AUDIODRIVER", "alsa"},
                                                       {"AUDIODEV", "hw:99"}},
                                               .script = "wait 2000\nkey 27\n"});
    EXPECT_EQ(run.exit_status, 0) << run.describe();
    EXPECT_EQ(run.out, kStartLines);
    EXPECT_TRUE(run.err.starts_with("audio: no output device (")) << run.err;
    EXPECT_TRUE(run.err.ends_with("); the disc plays silently\n")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}
