// Mixing: every note rendered by its voice, panned with equal power, then a
// ping-pong echo for some room, and the whole track brought to one loudness
// with a gentle limiter so that no sample clips.
#include "mixdown.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEchoSeconds = 0.27;
constexpr double kEchoFeedback = 0.3;
constexpr double kEchoLevel = 0.22;
constexpr double kPeak = 0.89;         // of full scale, after the limiter
constexpr double kEdgeSeconds = 0.01;  // fade at the very start and end
constexpr double kDrive = 1.6;         // how hard the limiter is pushed

struct Stereo {
    std::vector<float> left, right;
};

void place(Stereo& mix, const NoteEvent& note, uint32_t seed) {
    const std::vector<float> sound = render_note(note.voice, note.hz, note.length, seed);
    const double angle = (note.pan + 1) * kPi / 4;
    const double left = note.gain * std::cos(angle);
    const double right = note.gain * std::sin(angle);
    const auto first = size_t(std::lround(note.start * kSampleRate));
    for (size_t i = 0; i < sound.size() && first + i < mix.left.size(); ++i) {
        mix.left[first + i] += float(sound[i] * left);
        mix.right[first + i] += float(sound[i] * right);
    }
}

void add_echo(Stereo& mix) {
    const auto delay = size_t(kEchoSeconds * kSampleRate);
    std::vector<float> from_left(mix.left.size()), from_right(mix.right.size());
    for (size_t i = delay; i < mix.left.size(); ++i) {
        // Each side's echo comes back on the other side.
        from_left[i] = float(mix.left[i - delay] + kEchoFeedback * from_right[i - delay]);
        from_right[i] = float(mix.right[i - delay] + kEchoFeedback * from_left[i - delay]);
    }
    for (size_t i = 0; i < mix.left.size(); ++i) {
        mix.left[i] += float(kEchoLevel * from_right[i]);
        mix.right[i] += float(kEchoLevel * from_left[i]);
    }
}

int16_t to_sample(double value) { return int16_t(std::lround(std::clamp(value, -1.0, 1.0) * 32767)); }

void put(std::string& bytes, int16_t sample) {
    const auto u = uint16_t(sample);
    bytes += char(u & 0xFF);
    bytes += char(u >> 8);
}

}  // namespace

int64_t sectors_for(double seconds) { return int64_t(std::ceil(seconds * kSectorsPerSecond)); }

std::string mix_to_cdda(const Composition& piece, int64_t sectors) {
    const auto frames = size_t(sectors * kFramesPerSector);
    Stereo mix{std::vector<float>(frames), std::vector<float>(frames)};
    uint32_t seed = 1;
    for (const NoteEvent& note : piece.notes) place(mix, note, seed++);
    add_echo(mix);
    float loudest = 1e-6f;
    for (size_t i = 0; i < frames; ++i) loudest = std::max({loudest, std::abs(mix.left[i]), std::abs(mix.right[i])});
    // tanh keeps the peaks round; the gain brings the loudest to kPeak.
    const double gain = kPeak / std::tanh(kDrive);
    std::string bytes;
    bytes.reserve(frames * 4);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kSampleRate;
        const double edge = std::min(1.0, std::min(t, double(frames - i) / kSampleRate) / kEdgeSeconds);
        put(bytes, to_sample(gain * std::tanh(kDrive * mix.left[i] / loudest) * edge));
        put(bytes, to_sample(gain * std::tanh(kDrive * mix.right[i] / loudest) * edge));
    }
    return bytes;
}
