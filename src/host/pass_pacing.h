#pragma once
// The pacing of the event loop's passes on the real clock. A pass that finds
// no input lasts kPollPacingUs, as on the virtual clock, but a pass that can
// change nothing on the screen need not wake the host on its own: one host
// wait covers as many passes as the loop says are quiet, and the passes it
// covered then run at once, each counted as it comes. A wait that input ends
// early covers only the passes its time held, so the count of passes, and
// everything the system times by it, keeps in step with the clock.
#include <cstdint>

// The wait of a polling loop that found no input: a pass of the event loop.
constexpr uint64_t kPollPacingUs = 10000;
// The display shows at most 60 frames a second.
constexpr uint64_t kFrameUs = 1000000 / 60;
// Passes that are all quiet (a dialog waiting for input) still end a wait
// now and then.
constexpr int64_t kMostQuietPasses = 99;

// What the event loop knows of the passes to come, said before a pass polls.
struct PassPlan {
    // Passes after this one that can change nothing on the screen.
    int64_t quiet_passes = 0;
    // The pass after those draws what only a frame shows (the level meter):
    // it may wait for the next frame, so drawing passes run in step with
    // frames.
    bool until_frame = false;
    // A pass reads the BIOS timer (a blinking cursor): each tick ends a wait.
    bool wake_at_tick = false;
    // As quiet_passes, for as long as the CD drive answers as it did at the
    // program's last poll (the polls among these passes then find nothing
    // new): the machine takes it when its drive says nothing but a request
    // or a host event can change its answers. 0: no more than quiet_passes.
    int64_t settled_quiet_passes = 0;
    bool operator==(const PassPlan&) const = default;
};

// Moments no wait may pass (UINT64_MAX: none).
struct PassLimits {
    uint64_t script_due_us = UINT64_MAX;  // a session script's next command
    uint64_t present_us = UINT64_MAX;     // the display can show the screen's latest change
    uint64_t next_tick_us = UINT64_MAX;   // the BIOS timer's next tick
};

class PassPacing {
public:
    // True when an earlier wait covered this pass: it ends at once.
    bool take_covered_pass();
    // Until when the wait of a pass that found no input may last, from `now`.
    uint64_t wait_until(const PassPlan& plan, const PassLimits& limits, uint64_t now) const;
    // A wait of `waited_us` ended, by input or not. True when the pass is
    // over: its time is complete, or it takes the input.
    bool waited(uint64_t waited_us, bool input);
    // Time waited that the passes still to run at once stand for.
    uint64_t covered_us() const { return credit_us_; }

private:
    uint64_t credit_us_ = 0;  // time waited that no pass has spent yet
};
