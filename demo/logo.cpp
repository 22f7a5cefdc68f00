// The logo l.oj: the word "Velcora" drawn with a round pen along strokes of
// our own design (lines and circular arcs), slanted, in the palette's cyan
// with soft edges, a drop shadow, an amber swash below and a disc hub in
// the "o". 200 x 50 pixels, two to a byte, high nibble left.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demo_files.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 50;
constexpr int kSamples = 4;  // per pixel and axis

// Palette indices of the demo's color.set.
constexpr int kGround = 0;
constexpr int kLetter = 9;
constexpr int kEdge = 11;
constexpr int kShadow = 8;
constexpr int kSwash = 12;

constexpr double kPi = 3.14159265358979323846;
constexpr double kPen = 2.6;        // pen radius of the letters
constexpr double kBaseline = 36;
constexpr double kXHeight = 18;     // top of the small letters
constexpr double kAscender = 5;     // top of V and l
constexpr double kBowl = 9;         // radius of the round letters
constexpr double kSlant = 0.22;     // x shift per row above the baseline
constexpr double kGap = 6;

struct Point {
    double x, y;
};

// A line from a to b, or an arc of the circle (centre, radius) from `from`
// degrees over `sweep` degrees counter-clockwise (0 = right, 90 = up).
struct Stroke {
    bool arc;
    Point a, b;
    double radius, from, sweep;
};

Stroke line(double x1, double y1, double x2, double y2) { return {false, {x1, y1}, {x2, y2}, 0, 0, 0}; }
Stroke arc(double cx, double cy, double radius, double from, double sweep) {
    return {true, {cx, cy}, {0, 0}, radius, from, sweep};
}

double distance(Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y); }

double distance_to_line(Point p, Point a, Point b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return distance(p, {a.x + t * dx, a.y + t * dy});
}

Point on_circle(Point centre, double radius, double degrees) {
    const double r = degrees * kPi / 180;
    return {centre.x + radius * std::cos(r), centre.y - radius * std::sin(r)};
}

double distance_to_arc(Point p, const Stroke& s) {
    double angle = std::atan2(-(p.y - s.a.y), p.x - s.a.x) * 180 / kPi;
    double into = std::fmod(angle - s.from + 720, 360);
    if (into <= s.sweep) return std::abs(distance(p, s.a) - s.radius);
    return std::min(distance(p, on_circle(s.a, s.radius, s.from)),
                    distance(p, on_circle(s.a, s.radius, s.from + s.sweep)));
}

double distance_to(Point p, const Stroke& s) { return s.arc ? distance_to_arc(p, s) : distance_to_line(p, s.a, s.b); }

// The strokes of the word, upright; gives the word's width and the centre
// of its "o".
std::vector<Stroke> word_strokes(double* width, Point* hub) {
    std::vector<Stroke> strokes;
    const double mid = (kXHeight + kBaseline) / 2;
    double x = 0;
    // V
    strokes.push_back(line(x, kAscender, x + 11, kBaseline));
    strokes.push_back(line(x + 11, kBaseline, x + 22, kAscender));
    x += 22 + kGap;
    // e: a bar and a bowl open at the lower right
    strokes.push_back(line(x, mid, x + 2 * kBowl, mid));
    strokes.push_back(arc(x + kBowl, mid, kBowl, 0, 315));
    x += 2 * kBowl + kGap;
    // l
    strokes.push_back(line(x, kAscender, x, kBaseline));
    x += kGap;
    // c: open at the right
    strokes.push_back(arc(x + kBowl, mid, kBowl, 45, 270));
    x += 2 * kBowl + kGap;
    // o
    *hub = {x + kBowl, mid};
    strokes.push_back(arc(x + kBowl, mid, kBowl, 0, 360));
    x += 2 * kBowl + kGap;
    // r: a stem and a shoulder
    strokes.push_back(line(x, kXHeight, x, kBaseline));
    strokes.push_back(arc(x + kBowl, mid + 1, kBowl, 75, 105));
    x += kBowl + 4 + kGap;
    // a: a bowl and a stem on its right
    strokes.push_back(arc(x + kBowl, mid, kBowl, 0, 360));
    strokes.push_back(line(x + 2 * kBowl, kXHeight, x + 2 * kBowl, kBaseline));
    x += 2 * kBowl;
    *width = x;
    return strokes;
}

// What covers one sample point of the picture.
struct Cover {
    bool letter, shadow, swash, hub;
};

class Logo {
public:
    Logo() {
        double width = 0;
        strokes_ = word_strokes(&width, &hub_);
        left_ = (kWidth - width - kSlant * (kBaseline - kAscender)) / 2;
    }

    // The palette index of pixel (x, y).
    int pixel(int x, int y) const {
        int letter = 0, shadow = 0, swash = 0, hub = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
            for (int sx = 0; sx < kSamples; ++sx) {
                const Cover c = cover({x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples});
                letter += c.letter;
                shadow += c.shadow;
                swash += c.swash;
                hub += c.hub;
            }
        }
        const int all = kSamples * kSamples;
        if (hub * 2 >= all) return kSwash;
        if (letter * 2 >= all) return kLetter;
        if (letter * 5 >= all) return kEdge;
        if (swash * 5 >= all * 2) return kSwash;
        if (shadow * 5 >= all * 2) return kShadow;
        return kGround;
    }

private:
    // Undoes the slant and the centring: the point in the strokes' space.
    Point upright(Point p) const { return {p.x - left_ - kSlant * (kBaseline - p.y), p.y}; }

    bool on_letters(Point p) const {
        const Point q = upright(p);
        return std::any_of(strokes_.begin(), strokes_.end(), [&](const Stroke& s) { return distance_to(q, s) <= kPen; });
    }

    Cover cover(Point p) const {
        Cover c{};
        c.letter = on_letters(p);
        c.shadow = on_letters({p.x - 2, p.y - 2});
        const Point q = upright(p);
        c.hub = distance(q, hub_) <= 2.2;
        // A swash under the word that thins out to the right.
        const double t = std::clamp((p.x - 14) / 172, 0.0, 1.0);
        const double centre = 43.5 - 3 * t + 2.5 * std::sin(t * kPi);
        c.swash = p.x >= 14 && p.x <= 186 && std::abs(p.y - centre) <= 1.5 * (1 - t) + 0.3;
        return c;
    }

    std::vector<Stroke> strokes_;
    double left_ = 0;
    Point hub_{};
};

}  // namespace

bool write_logo(const std::string& folder) {
    const Logo logo;
    std::string bytes;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; x += 2) bytes += char(logo.pixel(x, y) << 4 | logo.pixel(x + 1, y));
    }
    return write_file(folder, "l.oj", bytes);
}
