#pragma once
// The drive's audio: what the drive plays, sample for sample on the
// machine's clock. It goes to the machine's audio output (VELCORA_AUDIO:
// "sdl" the default device, "pulse" PulseAudio only, "wav:PATH", "off") at
// the level of the line it runs on (the sound card's mixer sets it), and is
// there for the other devices of the machine to hear (the sound card's CD
// input), whatever the output is.
#include <cstdint>
#include <memory>

#include "media/disc_source.h"

// Machine sample n sounds at n / 44100 s of the clock.
constexpr uint64_t sample_at(uint64_t us) { return us * kSampleRate / 1000000; }

// Reads VELCORA_AUDIO (default "sdl"; "off" on a headless display) and opens
// the output. An output that cannot be opened is reported in one line on
// stderr and the disc plays silently.
void cd_audio_init();
// Brings the output up to `now_us`, then closes it (the WAV file complete).
void cd_audio_shutdown(uint64_t now_us);

// The drive's play of `sectors` sectors from `start`, begun at `at_us`; it
// replaces any play before it.
void cd_audio_play(std::shared_ptr<DiscSource> disc, int32_t start, int32_t sectors, uint64_t at_us);
// The play ends at `at_us` (stop, pause, tray opened).
void cd_audio_stop(uint64_t at_us);
// Writes a file output up to `now_us`; the drive calls it whenever it is asked
// something, so the file keeps up with the clock.
void cd_audio_advance(uint64_t now_us);

// The level the machine's output hears the drive at, the linear gain of each
// channel, from now on: the card the line runs through sets it from its
// mixer (sb16_set_cd_line_level); 1.0 and 1.0 until then. A WAV output
// takes it for the frames it writes next, the speakers for what they play
// from now on. Main thread only.
void cd_audio_set_line_level(double left_gain, double right_gain);

// Whether the line is silent from `us` on, as far as the plays made so far
// go: only a later play sounds again. Main thread only.
bool cd_audio_silent_from(uint64_t us);

// The sound card's CD input (see sb16_set_cd_input): `count` stereo frames
// of the line heard from `start_us`, one every `period_us`. Main thread only;
// it reads the disc a second at a time, so a short measurement costs no read.
void cd_audio_heard(uint64_t start_us, uint32_t period_us, int16_t* frames, int count);
