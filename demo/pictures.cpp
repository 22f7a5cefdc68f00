// The demo pictures. Both are rendered in full colour with 4 x 4 samples a
// pixel and then reduced with ordered dithering: the wallpaper between
// pairs of the interface's colours, the jacket to a 6 x 8 x 5 colour cube
// that fills the 240 entries a jacket picture has of its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "demo_files.h"
#include "demo_pictures.h"

namespace {

constexpr int kSide = 240;
constexpr int kSamples = 4;
constexpr double kPi = 3.14159265358979323846;

// The 4 x 4 Bayer matrix as thresholds in (0, 1).
double bayer(int x, int y) {
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double smooth(double edge0, double edge1, double v) {
    const double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}
// A small hash of a pixel, for stars.
double noise(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h ^ (h >> 16)) / 4294967296.0;
}

struct Color {
    double r, g, b;
};
Color mix(const Color& a, const Color& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// --- wallpaper: palette indices of the demo's color.set ----------------------
// Entries 2 and 5 change while the player runs (volume, lyrics fade), so
// the wallpaper keeps off them.
constexpr int kBlack = 0;
constexpr int kNavy = 1;
constexpr int kBlue = 3;
constexpr int kCoral = 4;
constexpr int kViolet = 6;
constexpr int kSilver = 7;
constexpr int kSlate = 8;
constexpr int kCyan = 9;
constexpr int kMint = 10;
constexpr int kTeal = 11;
constexpr int kAmber = 12;
constexpr int kNight = 13;
constexpr int kFace = 14;
constexpr int kWhite = 15;

// One of two palette entries, `b` with weight t, dithered; `shift` moves
// the threshold pattern, so that nested choices do not line up.
int pick(int a, int b, double t, int x, int y, int shift = 0) { return t > bayer(x + shift, y + 2 * shift) ? b : a; }

constexpr double kDiscX = 120, kDiscY = 116, kDiscRadius = 98;

int sky(int x, int y) {
    if (noise(x, y) > 0.996) return pick(kSilver, kWhite, noise(y, x), x, y);
    if (noise(x, y) > 0.991) return kSlate;
    const double t = y / double(kSide - 1);
    if (t < 0.7) return pick(kNight, kNavy, t / 0.7, x, y);
    return pick(kNavy, kTeal, (t - 0.7) / 0.3 * 0.4, x, y);
}

// The disc's face: silver lit from the upper left, and a rainbow where the
// light catches it, in two opposite sectors, its colours running outwards.
int disc_face(int x, int y, double dx, double dy, double radius) {
    static const int rainbow[] = {kBlue, kCyan, kMint, kAmber, kCoral, kViolet, kBlue};
    const double angle = std::atan2(dy, dx);
    const double light = 0.5 + 0.5 * std::cos(angle + 3 * kPi / 4);
    const int silver = pick(kSlate, kSilver, 0.3 + 0.6 * light + 0.06 * std::sin(radius * 0.9), x, y);
    const double sheen = smooth(0.2, 0.75, std::pow(std::fabs(std::cos(angle - kPi / 4)), 4));
    const double hue = clamp01((radius - 38) / (kDiscRadius - 38)) * 5.999;
    const int band = int(hue);
    const int color = pick(rainbow[band], rainbow[band + 1], hue - band, x, y, 1);
    return pick(silver, color, sheen, x, y, 2);
}

int wallpaper_pixel(int x, int y) {
    const double dx = x + 0.5 - kDiscX, dy = y + 0.5 - kDiscY;
    const double radius = std::sqrt(dx * dx + dy * dy);
    if (radius > kDiscRadius + 1) {
        // A soft shadow down and to the right of the disc.
        const double shadow = std::hypot(dx - 5, dy - 7);
        return pick(sky(x, y), kBlack, 0.7 * (1 - smooth(kDiscRadius - 6, kDiscRadius + 5, shadow)), x, y, 3);
    }
    if (radius > kDiscRadius) return pick(kSilver, kWhite, 0.7, x, y);  // the rim
    if (radius > 38) return disc_face(x, y, dx, dy, radius);
    if (radius > 35) return pick(kSilver, kWhite, 0.3, x, y);  // edge of the data area
    if (radius > 16) return pick(kSlate, kFace, 0.6 + 0.3 * std::sin(radius * 0.8), x, y);  // clear ring
    if (radius > 13) return pick(kSilver, kWhite, 0.6, x, y);  // rim of the hole
    return sky(x, y);                                            // the hole
}

// --- jacket: full colour, then the colour cube -------------------------------

constexpr int kRedLevels = 6, kGreenLevels = 8, kBlueLevels = 5;
constexpr double kHorizon = 150;
constexpr double kSunX = 120, kSunY = 100, kSunRadius = 60;

double ridge(double x) {
    return kHorizon - 10 - 9 * std::sin(x * 0.045 + 1.3) - 6 * std::sin(x * 0.11 + 0.4) -
           3 * std::sin(x * 0.27);
}

Color sky_color(double y) {
    const Color top{18, 10, 58}, middle{118, 32, 122}, low{250, 112, 70};
    const double t = y / kHorizon;
    return t < 0.55 ? mix(top, middle, t / 0.55) : mix(middle, low, (t - 0.55) / 0.45);
}

// The sun, cut by stripes that widen towards the horizon; -1 outside it.
double sun_cover(double x, double y) {
    const double dx = x - kSunX, dy = y - kSunY;
    if (dx * dx + dy * dy > kSunRadius * kSunRadius) return -1;
    const double below = (y - kSunY) / kSunRadius;  // 0 at the middle, 1 at the bottom
    if (below > 0) {
        const double stripe = std::fmod(y - kSunY, 10.0);
        if (stripe < 0.5 + 5.5 * below) return -1;
    }
    return clamp01((y - (kSunY - kSunRadius)) / (2 * kSunRadius));
}

Color floor_color(double x, double y) {
    const Color ground{20, 6, 40}, line{255, 64, 200}, glow{255, 140, 90};
    const double depth = (y - kHorizon) / (kSide - kHorizon);  // 0 far .. 1 near
    Color c = mix(mix(ground, glow, 0.25), ground, smooth(0.0, 0.5, depth));
    // Lines across at equal steps in depth, seen in perspective.
    const double z = 1.0 / (depth + 0.04);
    const double across = std::fabs(std::fmod(z, 2.0) - 1.0);
    // Lines towards the vanishing point at the sun's foot.
    const double u = (x - kSunX) / (y - kHorizon + 1.0) * 1.2;
    const double along = std::fabs(u - std::round(u));
    const double width = 0.04 + 0.08 * depth;
    const double lit = std::max(1 - smooth(0.0, 0.1 + 0.2 * depth, across * 0.12), 1 - smooth(0.0, width, along));
    return mix(c, line, lit * (0.35 + 0.65 * depth));
}

Color jacket_sample(double x, double y) {
    if (y >= kHorizon) return floor_color(x, y);
    if (y >= ridge(x)) {
        const double up = (kHorizon - y) / 30.0;
        return mix(Color{34, 14, 64}, Color{70, 24, 96}, clamp01(up));
    }
    const double sun = sun_cover(x, y);
    if (sun >= 0) return mix(Color{255, 236, 110}, Color{255, 60, 150}, sun);
    Color c = sky_color(y);
    // A haze around the sun.
    const double d = std::hypot(x - kSunX, y - kSunY) - kSunRadius;
    c = mix(c, Color{255, 150, 120}, 0.35 * (1 - smooth(0, 40, d)));
    if (y < 90 && noise(int(x), int(y)) > 0.997) c = mix(c, Color{255, 255, 255}, 0.8);
    return c;
}

Color jacket_pixel(int x, int y) {
    Color sum{0, 0, 0};
    for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
            const Color c = jacket_sample(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
    }
    const double n = kSamples * kSamples;
    return {sum.r / n, sum.g / n, sum.b / n};
}

int level(double component, int levels, double threshold) {
    const double scaled = clamp01(component / 255.0) * (levels - 1);
    return std::min(levels - 1, int(scaled) + (scaled - int(scaled) > threshold ? 1 : 0));
}

int cube_index(const Color& c, int x, int y) {
    const double t = bayer(x, y);
    return (level(c.r, kRedLevels, t) * kGreenLevels + level(c.g, kGreenLevels, t)) * kBlueLevels +
           level(c.b, kBlueLevels, t);
}

void put_u32(std::string* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + size_t(i)] = char(value >> (8 * i) & 0xFF);
}

}  // namespace

// Stored bottom row first, two pixels a byte, the left one in the high nibble.
bool write_wallpaper(const std::string& folder) {
    std::string bytes(size_t(kSide / 2 * kSide), '\0');
    for (int row = 0; row < kSide; ++row) {
        const int y = kSide - 1 - row;
        for (int x = 0; x < kSide; x += 2) {
            const int left = wallpaper_pixel(x, y);
            const int right = wallpaper_pixel(x + 1, y);
            bytes[size_t(row * kSide / 2 + x / 2)] = char(left << 4 | right);
        }
    }
    return write_file(folder, "wl.oj", bytes);
}

// A Windows BMP: 8 bits a pixel, no compression, the 40-byte information
// header and a full colour table, rows bottom-up (240 bytes, already a
// multiple of 4).
bool write_jacket(const std::string& folder) {
    constexpr size_t kPixelsAt = 14 + 40 + 256 * 4;
    std::string bytes(kPixelsAt + size_t(kSide) * kSide, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put_u32(&bytes, 2, uint32_t(bytes.size()));
    put_u32(&bytes, 10, uint32_t(kPixelsAt));
    put_u32(&bytes, 14, 40);
    put_u32(&bytes, 18, kSide);
    put_u32(&bytes, 22, kSide);
    bytes[26] = 1;  // planes
    bytes[28] = 8;  // bits a pixel
    put_u32(&bytes, 34, uint32_t(kSide * kSide));
    for (int i = 0; i < kRedLevels * kGreenLevels * kBlueLevels; ++i) {
        const int r = i / (kGreenLevels * kBlueLevels), g = i / kBlueLevels % kGreenLevels, b = i % kBlueLevels;
        bytes[54 + 4 * size_t(i)] = char(b * 255 / (kBlueLevels - 1));
        bytes[54 + 4 * size_t(i) + 1] = char(g * 255 / (kGreenLevels - 1));
        bytes[54 + 4 * size_t(i) + 2] = char(r * 255 / (kRedLevels - 1));
    }
    for (int row = 0; row < kSide; ++row) {
        const int y = kSide - 1 - row;
        for (int x = 0; x < kSide; ++x) {
            bytes[kPixelsAt + size_t(row) * kSide + size_t(x)] = char(cube_index(jacket_pixel(x, y), x, y));
        }
    }
    return write_file(folder, std::string("bmp/") + kDemoJacketName + ".bmp", bytes);
}
