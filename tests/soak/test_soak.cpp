// A long session of the player in this process on the virtual clock: a
// changer of discs, each tray closing followed by an edit of the disc's title
// and a save, about 20 000 drive polls in all. At the end the library holds
// exactly what was typed, and the resident memory stopped growing after the
// first part of the session. Leaks are the sanitizer build's to report when
// the process ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup_checks.h"
#include "app/velcora.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "player_script.h"
#include "scratch_dir.h"
#include "test_discs.h"

// Freed memory held back by the address sanitizer would read as growth.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }

namespace {

constexpr int kDiscs = 7;
constexpr int kChanges = 300;
constexpr int kCycleMs = 6667;  // 300 changes in 2 000 s: 20 000 polls at ten a second
constexpr int kPollsPerSecond = 10;

// Disc d: d + 2 tracks of (61 + d + t) seconds, so no two share a key.
std::vector<TestTrack> disc_tracks(int d) {
    std::vector<TestTrack> tracks;
    for (int t = 0; t < d + 2; ++t) tracks.push_back(TestTrack{(61 + d + t) * 75});
    return tracks;
}

std::string filled(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The record the library holds for disc d under `title`, everything else
// at the player's defaults.
std::string expected_record(int d, const std::string& title) {
    const std::vector<TestTrack> tracks = disc_tracks(d);
    char count[8];
    std::snprintf(count, sizeof count, "%2zu", tracks.size());
    std::string text = "##\r\n" + filled(title, 42) + "\r\n" + filled("CD-Artist", 42) + "\r\n" +
                       filled("", 42) + "\r\n" + filled("", 10) + "\r\n" + count + "\r\n" + filled("", 8) +
                       "\r\n" + filled("", 6) + "\r\n";
    for (size_t t = 0; t < tracks.size(); ++t) {
        char line[64];
        const int seconds = tracks[t].sectors / 75;
        std::snprintf(line, sizeof line, "%02d'%02d\r\n", seconds / 60, seconds % 60);
        text += line;
        std::snprintf(line, sizeof line, "- - - MUSIC TRACK %2zu - - -", t + 1);
        text += filled(line, 42) + "\r\n";
    }
    return text;
}

// The session, and beside it the model of what it typed: the title last
// typed for each disc, the discs in the order the library first met them.
struct Session {
    std::string script;
    std::vector<int> order;
    std::vector<std::string> titles = std::vector<std::string>(kDiscs);
};

Session make_session() {
    Session session;
    session.script = "wait 4000\n";
    session.order.push_back(0);  // the first disc's lookup creates the library
    for (int change = 0; change < kChanges; ++change) {
        const int disc = (change + 1) % kDiscs;
        const std::string title = "Take " + std::to_string(change);
        session.script += "eject\nwait 1000\nclose\nwait 3000\n";  // the poll reads the new disc
        session.script += kTab + kClickTitle;                        // edit mode, the title field
        session.script += "key";
        for (int i = 0; i < 42; ++i) session.script += " 8";  // the old title erased
        session.script += "\ntype " + title + "\n" + kConfirm + "key 9\n";  // typed, saved
        session.script += "wait " + std::to_string(kCycleMs - 4900) + "\n";
        if (std::find(session.order.begin(), session.order.end(), disc) == session.order.end()) {
            session.order.push_back(disc);
        }
        session.titles[size_t(disc)] = title;
    }
    session.script += "key 27\n";
    return session;
}

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// The largest of the samples between the fractions `from` and `to` of the run.
long peak(const std::vector<long>& samples, double from, double to) {
    const auto first = samples.begin() + long(double(samples.size()) * from);
    const auto last = samples.begin() + long(double(samples.size()) * to);
    return first < last ? *std::max_element(first, last) : -1;
}

TEST(Soak, ThreeHundredDiscChangesWithEditsKeepTheLibraryExactAndTheMemoryFlat) {
    ScratchDir dir;
    std::filesystem::create_directory("discs");
    for (int d = 0; d < kDiscs; ++d) make_test_disc("discs", "disc" + std::to_string(d), disc_tracks(d));
    write_host_file("Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n");
    const Session session = make_session();
    write_host_file("session.txt", session.script);
    // The test machine, whatever the test runner passed on.
    setenv("VELCORA_DISPLAY", "headless", 1);
    setenv("VELCORA_CLOCK", "virtual", 1);
    setenv("VELCORA_AUDIO", "off", 1);
    setenv("VELCORA_CD", "discs", 1);
    setenv("VELCORA_SCRIPT", "session.txt", 1);

    std::vector<long> samples;
    std::atomic<bool> running{true};
    std::thread sampler([&] {
        while (running) {
            samples.push_back(resident_kib());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    machine_boot("Velcora");
    ASSERT_TRUE(velcora_driver_checks());
    velcora();
    const uint64_t session_us = clock_now_us();
    running = false;
    sampler.join();

    EXPECT_GE(session_us / 1000000 * kPollsPerSecond, uint64_t(kChanges) * kCycleMs / 1000 * kPollsPerSecond)
        << "the whole session ran";
    std::string expected;
    for (int d : session.order) expected += expected_record(d, session.titles[size_t(d)]);
    EXPECT_EQ(read_host_file("tond.cdl"), expected);

    ASSERT_GE(samples.size(), 20u) << "the session ran too fast to sample";
    const long warm = peak(samples, 0.2, 0.3);
    const long late = peak(samples, 0.75, 1.0);
    std::printf("resident memory: %ld KiB after warm-up, %ld KiB at the end, %zu samples\n", warm, late,
                samples.size());
    EXPECT_LE(late, warm + 4096) << "resident memory grew after warm-up";
}

}  // namespace
