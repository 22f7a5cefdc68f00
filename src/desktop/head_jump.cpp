#include "desktop/head_jump.h"

#include <cstdint>

#include "base/audio_sectors.h"

namespace {

// The head moves a frame (a sector) at a time.
constexpr int64_t kFramesPerSecond = kSectorsPerSecond;
// A head further than this from where its run would take it has jumped:
// half a second, several polls of the drive.
constexpr int64_t kJumpFrames = 37;

}  // namespace

// A play or a pause that goes on jumped with the head behind where it was or
// beyond where its run would take it. A head between the two has fallen
// behind its run, not jumped: a starved machine or a late sound device slows
// it. Where the status changes the head may have stopped anywhere on the way
// (a pause comes between two polls), and a resume starts up to a second
// before the place of the pause.
bool head_jumped(const MediaShown& before, const MediaShown& after, std::chrono::steady_clock::duration elapsed) {
    if (!before.disc || !after.disc || after.track == 0) return false;
    if (before.status == MediaStatus::stopped || after.status == MediaStatus::stopped) return false;
    // A play that starts or stops between the two ran for part of the time.
    const bool played = before.status == MediaStatus::playing || after.status == MediaStatus::playing;
    const int64_t ran =
        played ? std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() * kFramesPerSecond / 1000 : 0;
    const int64_t from = before.head, to = after.head;
    const int64_t back_allowed = before.status == after.status ? 0 : kFramesPerSecond;
    return to < from - back_allowed - kJumpFrames || to > from + ran + kJumpFrames;
}
