#include "host/pass_pacing.h"

#include <algorithm>

namespace {

// Frames follow the display's next one, or a steady 60 a second when it has
// nothing to show (headless, or no change).
uint64_t frame_at_or_after(uint64_t at, uint64_t present_us) {
    const uint64_t anchor = present_us == UINT64_MAX ? 0 : present_us;
    if (at <= anchor) return anchor;
    return anchor + (at - anchor + kFrameUs - 1) / kFrameUs * kFrameUs;
}

}  // namespace

bool PassPacing::take_covered_pass() {
    if (credit_us_ < kPollPacingUs) return false;
    credit_us_ -= kPollPacingUs;
    return true;
}

uint64_t PassPacing::wait_until(const PassPlan& plan, const PassLimits& limits, uint64_t now) const {
    const int64_t quiet = std::clamp<int64_t>(plan.quiet_passes, 0, kMostQuietPasses);
    uint64_t until = now + (kPollPacingUs - std::min(credit_us_, kPollPacingUs)) + uint64_t(quiet) * kPollPacingUs;
    if (plan.until_frame) until = frame_at_or_after(until, limits.present_us);
    if (plan.wake_at_tick) until = std::min(until, limits.next_tick_us);
    until = std::min({until, limits.script_due_us, limits.present_us});
    return std::max(until, now);
}

bool PassPacing::waited(uint64_t waited_us, bool input) {
    credit_us_ += waited_us;
    if (credit_us_ >= kPollPacingUs) {
        credit_us_ -= kPollPacingUs;
        return true;
    }
    // A pass that input ends early takes the time it waited, as a pass does
    // that no wait covered: input adds passes only as it always has.
    if (input) credit_us_ = 0;
    return input;
}
