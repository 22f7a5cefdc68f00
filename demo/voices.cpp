// The instruments. Envelopes are exponential decays or short linear ramps,
// so notes start and end without clicks.
#include "voices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// A small, fixed generator: the same seed gives the same noise everywhere.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    // -1 to 1.
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

// Rises over `attack` s, holds until `hold` s, then falls over `release` s.
double gate(double t, double attack, double hold, double release) {
    if (t < attack) return t / attack;
    if (t < hold) return 1.0;
    return std::max(0.0, 1.0 - (t - hold) / release);
}

int frames_for(double seconds) { return int(seconds * kSampleRate); }

// Fills `out` with f(t) for t = i / rate.
template <class Sample>
std::vector<float> sampled(double seconds, Sample f) {
    std::vector<float> out(size_t(frames_for(seconds)));
    for (size_t i = 0; i < out.size(); ++i) out[i] = float(f(double(i) / kSampleRate));
    return out;
}

// Two-operator FM: a carrier at `hz` whose phase a modulator at `ratio` x
// `hz` bends by index(t).
template <class Index, class Amplitude>
std::vector<float> fm(double hz, double seconds, double ratio, Index index, Amplitude amplitude) {
    return sampled(seconds, [&](double t) {
        return amplitude(t) * std::sin(kTwoPi * hz * t + index(t) * std::sin(kTwoPi * hz * ratio * t));
    });
}

// Harmonics 1..n of `hz` with amplitudes weight(k), those above half the
// rate left out. sin(k a) comes by recurrence from sin a and cos a, so a
// rich tone costs two calls of the sine a sample.
template <class Weight>
double harmonics(double hz, double t, int n, Weight weight, double phase = 0) {
    const double a = kTwoPi * hz * t + phase;
    const double twice_cos = 2 * std::cos(a);
    double before = 0;
    double now = std::sin(a);
    double sum = 0;
    for (int k = 1; k <= n && hz * k < kSampleRate / 2.0; ++k) {
        sum += weight(k) * now;
        const double next = twice_cos * now - before;
        before = now;
        now = next;
    }
    return sum;
}

std::vector<float> pluck(double hz, double seconds, uint32_t seed, double damping) {
    const double total = seconds + 0.6;
    std::vector<float> out(size_t(frames_for(total)));
    const auto period = size_t(std::max(2.0, kSampleRate / hz));
    std::vector<double> line(period);
    Noise noise(seed);
    for (double& d : line) d = noise.next();
    size_t at = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const size_t next = (at + 1) % period;
        const double value = line[at];
        line[at] = damping * 0.5 * (line[at] + line[next]);
        at = next;
        // The string is damped by the finger after its held length.
        out[i] = float(value * gate(t, 0.002, seconds, 0.5));
    }
    return out;
}

// A sine whose pitch falls from `from` to `to` Hz at `sweep` per second.
std::vector<float> swept(double from, double to, double sweep, double decay, double seconds) {
    std::vector<float> out(size_t(frames_for(seconds)));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double hz = to + (from - to) * std::exp(-t * sweep);
        phase += kTwoPi * hz / kSampleRate;
        out[i] = float(std::sin(phase) * std::exp(-t * decay) * std::min(1.0, t / 0.001));
    }
    return out;
}

// Noise through a one-pole high-pass, decaying.
std::vector<float> hiss(uint32_t seed, double cut, double decay, double seconds) {
    std::vector<float> out(size_t(frames_for(seconds)));
    Noise noise(seed);
    double last_in = 0, last_out = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSampleRate;
        const double in = noise.next();
        last_out = cut * (last_out + in - last_in);
        last_in = in;
        out[i] = float(last_out * std::exp(-t * decay));
    }
    return out;
}

void add_into(std::vector<float>& to, const std::vector<float>& from, double gain) {
    to.resize(std::max(to.size(), from.size()));
    for (size_t i = 0; i < from.size(); ++i) to[i] += float(from[i] * gain);
}

}  // namespace

double note_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

std::vector<float> render_note(Voice voice, double hz, double seconds, uint32_t seed) {
    switch (voice) {
    case Voice::fm_keys:
        return fm(hz, seconds + 0.4, 1.0, [](double t) { return 2.2 * std::exp(-t * 4); },
                  [&](double t) { return std::exp(-t * 1.8) * gate(t, 0.004, seconds, 0.3); });
    case Voice::bell:
        return fm(hz, seconds + 1.2, 3.5, [](double t) { return 3.0 * std::exp(-t * 2.5); },
                  [](double t) { return std::exp(-t * 2.2) * std::min(1.0, t / 0.002); });
    case Voice::brass:
        return fm(hz, seconds + 0.15, 1.0,
                  [&](double t) { return 0.5 + 2.5 * gate(t, 0.08, seconds, 0.15); },
                  [&](double t) { return gate(t, 0.05, seconds, 0.15) * (0.8 + 0.2 * std::exp(-t * 6)); });
    case Voice::flute:
        return sampled(seconds + 0.12, [&](double t) {
            const double vibrato = t > 0.25 ? 0.004 * std::sin(kTwoPi * 5.2 * t) : 0.0;
            return gate(t, 0.04, seconds, 0.12) *
                   harmonics(hz * (1 + vibrato), t, 4, [](int k) { return 1.0 / (k * k); });
        });
    case Voice::square_lead:
        return sampled(seconds + 0.1, [&](double t) {
            auto odd = [](int k) { return k % 2 == 1 ? 1.0 / k : 0.0; };
            return gate(t, 0.01, seconds, 0.1) * 0.5 *
                   (harmonics(hz, t, 9, odd) + harmonics(hz * 1.004, t, 9, odd, 1.3));
        });
    case Voice::pad:
        return sampled(seconds + 0.6, [&](double t) {
            auto saw = [](int k) { return 1.0 / k; };
            return gate(t, 0.35, seconds, 0.6) * 0.33 *
                   (harmonics(hz, t, 6, saw) + harmonics(hz * 1.006, t, 6, saw, 0.7) +
                    harmonics(hz * 0.994, t, 6, saw, 2.1));
        });
    case Voice::pluck:
        return pluck(hz, seconds, seed, 0.996);
    case Voice::bass:
        return fm(hz, seconds + 0.08, 1.0, [](double t) { return 1.2 * std::exp(-t * 10); },
                  [&](double t) { return gate(t, 0.005, seconds, 0.08) * (0.6 + 0.4 * std::exp(-t * 3)); });
    case Voice::kick:
        return swept(160, 45, 30, 7, 0.45);
    case Voice::snare: {
        std::vector<float> out = hiss(seed, 0.7, 16, 0.25);
        add_into(out, swept(200, 180, 10, 25, 0.2), 0.5);
        return out;
    }
    case Voice::hat:
        return hiss(seed, 0.3, 55, 0.09);
    case Voice::tom:
        return swept(hz * 2, hz, 12, 8, 0.4);
    }
    return {};
}
