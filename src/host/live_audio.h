#pragma once
// The drive's play through the host's speakers. A reader thread of its own
// reads the disc ahead of the device and refills the device's queue in large
// steps, so nothing the main thread does reaches the sound. The device is
// closed by that thread when nothing has sounded for a second and opened
// again by it at the next play; the main thread never waits for either. A
// device that goes during a play (the sound server stopped or restarted) is
// said once on stderr and opened again after 0.5, 1, 2, then every 4 s while
// the play lasts; the sound comes back where the drive is by then.
#include <cstdint>
#include <memory>

#include "base/audio_sectors.h"

enum class LiveDevice {
    system_default,  // PulseAudio when a server answers, else SDL's default device
    pulse,           // PulseAudio only
};

// Opens the device once, so a machine without sound is known at start: false
// and one line on stderr when there is none (the disc then plays silently).
// The gains are those of the mixer's CD volume now.
bool live_audio_start(LiveDevice device, double left_gain, double right_gain);
// Ends the reader and closes the device at once (what is queued is dropped).
void live_audio_end();

// The drive plays `sectors` sectors from `start`; it replaces any play before
// it, whose queued sound is dropped.
void live_audio_play(std::shared_ptr<AudioSectors> disc, int32_t start, int32_t sectors);
// The play ends; its queued sound is dropped.
void live_audio_stop();
// The mixer's CD volume moved.
void live_audio_set_gain(double left, double right);
