// The pacing of the event loop's passes: how far one wait may reach, and a
// run of passes against a timeline (no host, no clock): the passes keep in
// step with time while the waits that wake the host become few.
#include "host/pass_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr uint64_t kPass = kPollPacingUs;

TEST(PassPacing, AWaitReachesThroughQuietPassesToTheFirstLimit) {
    struct Case {
        const char* what;
        PassPlan plan;
        PassLimits limits;
        uint64_t until;  // from now = 1000
    };
    const Case cases[] = {
        {"one pass", {}, {}, 1000 + kPass},
        {"nine quiet passes after it", {9, false, false}, {}, 1000 + 10 * kPass},
        {"quiet passes beyond the most", {100000, false, false}, {}, 1000 + (kMostQuietPasses + 1) * kPass},
        {"a negative count is none", {-5, false, false}, {}, 1000 + kPass},
        {"to the frame after its end (steady 60 a second)", {0, true, false}, {}, kFrameUs},
        {"to the display's next frame", {1, true, false}, {UINT64_MAX, 30000, UINT64_MAX}, 30000},
        {"a script command", {9, false, false}, {4000, UINT64_MAX, UINT64_MAX}, 4000},
        {"the display showing a change", {9, false, false}, {UINT64_MAX, 17000, UINT64_MAX}, 17000},
        {"the timer's tick, for a cursor", {99, false, true}, {UINT64_MAX, UINT64_MAX, 55000}, 55000},
        {"the timer's tick, when nothing reads it", {9, false, false}, {UINT64_MAX, UINT64_MAX, 55000},
         1000 + 10 * kPass},
        {"a limit already past", {9, false, false}, {500, UINT64_MAX, UINT64_MAX}, 1000},
    };
    for (const Case& c : cases) {
        PassPacing pacing;
        EXPECT_EQ(pacing.wait_until(c.plan, c.limits, 1000), c.until) << c.what;
    }
    // The display's frame lies before the quiet passes end: the wait takes
    // the first frame after them, a whole number of frames later.
    PassPacing pacing;
    EXPECT_EQ(pacing.wait_until({3, true, false}, {UINT64_MAX, UINT64_MAX, UINT64_MAX}, 0), 3 * kFrameUs);
}

// Passes of an event loop on a timeline: before each pass polls, `plan`
// says what it knows (from the pass's number); input arrives at the given
// moments and ends the wait it falls into.
struct PassRun {
    std::vector<uint64_t> pass_ends;  // when each pass's poll returned
    std::vector<uint64_t> wakes;      // when each host wait ended
};

PassRun run_passes(int passes, const std::function<PassPlan(int)>& plan, std::vector<uint64_t> inputs = {}) {
    PassRun run;
    PassPacing pacing;
    uint64_t now = 0;
    size_t next_input = 0;
    for (int pass = 0; pass < passes; ++pass) {
        if (!pacing.take_covered_pass()) {
            for (;;) {
                const uint64_t start = now;
                now = pacing.wait_until(plan(pass), {}, start);
                const bool input = next_input < inputs.size() && inputs[next_input] <= now;
                if (input) now = std::max(start, inputs[next_input++]);
                run.wakes.push_back(now);
                if (pacing.waited(now - start, input)) break;
            }
        }
        run.pass_ends.push_back(now);
    }
    return run;
}

// A drive poll after every tenth pass, as the player's interval function
// does with CDINFO=10: the nine passes after a poll can change nothing.
PassPlan poll_every_tenth(int pass) { return {9 - pass % 10, false, false}; }
PassPlan each_on_its_own(int) { return {}; }

std::vector<uint64_t> poll_times(const PassRun& run) {
    std::vector<uint64_t> polls;
    for (size_t i = 9; i < run.pass_ends.size(); i += 10) polls.push_back(run.pass_ends[i]);
    return polls;
}

TEST(PassPacing, QuietPassesShareOneWaitAndPollsKeepTheirTimes) {
    const PassRun merged = run_passes(50, poll_every_tenth);
    const PassRun apart = run_passes(50, each_on_its_own);
    const std::vector<uint64_t> every_100_ms = {100000, 200000, 300000, 400000, 500000};
    EXPECT_EQ(poll_times(merged), every_100_ms);
    EXPECT_EQ(poll_times(apart), every_100_ms);
    EXPECT_EQ(merged.wakes.size(), 5u);
    EXPECT_EQ(apart.wakes.size(), 50u);
    // The passes a wait covered run at its end, none of them early.
    for (int pass = 0; pass < 50; ++pass) EXPECT_GE(merged.pass_ends[size_t(pass)], uint64_t(pass + 1) * kPass);
}

TEST(PassPacing, InputEndsTheWaitAtOnceAndMovesNoPollByAPass) {
    const std::vector<uint64_t> inputs = {55000, 155000, 158000, 420001};
    const PassRun run = run_passes(50, poll_every_tenth, inputs);
    for (uint64_t input : inputs) {
        EXPECT_NE(std::find(run.wakes.begin(), run.wakes.end(), input), run.wakes.end()) << input;
    }
    const std::vector<uint64_t> polls = poll_times(run);
    ASSERT_EQ(polls.size(), 5u);
    for (size_t i = 0; i < polls.size(); ++i) {
        const uint64_t expected = (i + 1) * 10 * kPass;
        EXPECT_LT(polls[i] > expected ? polls[i] - expected : expected - polls[i], kPass) << "poll " << i;
    }
    EXPECT_LE(run.wakes.size(), 5u + 2 * inputs.size());
}

// Passes that draw at every pass (the level meter) run in step with frames:
// at most one wake a frame, each pass done within a frame of its time.
TEST(PassPacing, DrawingPassesRunInStepWithFrames) {
    const PassRun run = run_passes(100, [](int) { return PassPlan{0, true, false}; });
    EXPECT_LE(run.wakes.size(), size_t(1000000 / kFrameUs + 1));
    for (uint64_t wake : run.wakes) EXPECT_EQ(wake % kFrameUs, 0u) << wake;
    for (int pass = 0; pass < 100; ++pass) {
        const uint64_t due = uint64_t(pass + 1) * kPass;
        EXPECT_GE(run.pass_ends[size_t(pass)], due) << pass;
        EXPECT_LT(run.pass_ends[size_t(pass)], due + kFrameUs) << pass;
    }
}

// A wait that ends before its pass is over (the display presented, or a
// script's wait began) goes on with what is left of the pass.
TEST(PassPacing, AWaitEndedEarlyWithoutInputLeavesTheRestOfThePass) {
    PassPacing pacing;
    EXPECT_FALSE(pacing.waited(4000, false));
    EXPECT_EQ(pacing.wait_until({}, {}, 4000), kPass);
    EXPECT_TRUE(pacing.waited(kPass - 4000, false));
    EXPECT_FALSE(pacing.take_covered_pass());
    // A wait that covered three passes' time leaves two covered.
    EXPECT_TRUE(pacing.waited(3 * kPass, false));
    EXPECT_TRUE(pacing.take_covered_pass());
    EXPECT_TRUE(pacing.take_covered_pass());
    EXPECT_FALSE(pacing.take_covered_pass());
}

}  // namespace
