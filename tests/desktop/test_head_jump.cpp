// The media controls' Seeked signal: a jump of the head told from its run.
#include <gtest/gtest.h>

#include <chrono>

#include "desktop/head_jump.h"

namespace {

using std::chrono::milliseconds;

// Checks head_jumped, which judges two shown states and the time between them, first over a table
// of polls and then with the disc missing on one side. shown() builds both states of a row, and
// the row's text names it when it fails.
constexpr MediaStatus kStopped = MediaStatus::stopped, kPaused = MediaStatus::paused, kPlaying = MediaStatus::playing;

struct Case {
    const char* what;
    MediaStatus before_status;
    int before_track;
    // Heads count CD blocks, 75 to a second: 1000 to 1075 in 1000 ms is a plain run.
    int before_head;
    MediaStatus after_status;
    int after_track;
    int after_head;
    int elapsed_ms;
    bool jumped;
};

// Sets disc because without one no jump is reported; a test of an empty drive clears it
// afterwards.
MediaShown shown(MediaStatus status, int track, int head) {
    MediaShown state;
    state.disc = true;
    state.status = status;
    state.track = track;
    state.head = head;
    return state;
}

}  // namespace

TEST(HeadJump, SeeksAndSkipsJumpTheRunStallsAndResumesDoNot) {
    // A step back counts by status: 75 blocks back during play is a jump, 69 back on a resume from
    // pause is not.
    const Case cases[] = {
        {"the play runs on", kPlaying, 1, 1000, kPlaying, 1, 1075, 1000, false},
        {"a starved machine's head falls behind", kPlaying, 1, 1000, kPlaying, 1, 1000, 2000, false},
        {"a seek ahead", kPlaying, 1, 1000, kPlaying, 1, 2000, 100, true},
        {"a seek back by a second", kPlaying, 1, 1000, kPlaying, 1, 925, 100, true},
        {"a skip to the next track", kPlaying, 1, 1215, kPlaying, 2, 1540, 600, true},
        {"a pause that goes on", kPaused, 2, 1769, kPaused, 2, 1769, 3000, false},
        {"a seek of a paused disc", kPaused, 2, 1769, kPaused, 2, 1919, 1000, true},
        {"a pause between two polls", kPlaying, 1, 1000, kPaused, 1, 1030, 500, false},
        {"a resume a second before the pause", kPaused, 1, 1769, kPlaying, 1, 1700, 100, false},
        {"a play's start seen late by a slow poll", kPaused, 1, 0, kPlaying, 1, 45, 600, false},
        {"a resume elsewhere", kPaused, 1, 1769, kPlaying, 1, 3000, 100, true},
        {"a stop", kPlaying, 1, 1000, kStopped, 1, 0, 100, false},
        {"no track shown after", kPlaying, 1, 1000, kPlaying, 0, 5000, 100, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(head_jumped(shown(c.before_status, c.before_track, c.before_head),
                              shown(c.after_status, c.after_track, c.after_head), milliseconds(c.elapsed_ms)),
                  c.jumped)
            << c.what;
    }
}

TEST(HeadJump, NoJumpWithoutADiscEitherSide) {
    // The heads lie 4900 blocks apart, where 100 ms of play covers 7.5, so only the missing disc
    // can make the answer false.
    MediaShown without = shown(kPlaying, 1, 5000);
    without.disc = false;
    EXPECT_FALSE(head_jumped(without, shown(kPlaying, 1, 100), milliseconds(100)));
    EXPECT_FALSE(head_jumped(shown(kPlaying, 1, 100), without, milliseconds(100)));
}
