#include "sound/sbw.h"
#include "sound/sbw_testing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/tok.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/grx.h"
#include "pc/meter_rest.h"
#include "sound/sb.h"

namespace {

int32_t Rate = 18000;  // samples per second
int32_t sbtime = 1;    // milliseconds per measurement
uint32_t Length = 0;   // bytes per measurement, sbtime * Rate / 1000
// Allocated once at start-up; it lives as long as the program.
std::vector<uint8_t> Data;
int old = 0;  // the bar's length in pixels, never below 0
bool drawn = false;  // an update has drawn the meter
MeterWatch watch = nullptr;

// The card answers 18 samples within about a millisecond. A card that has
// not interrupted after 50 ms never will (a wrong SB_IRQ): the meter then
// takes no sample, so the player's pace does not hang on it.
constexpr uint64_t kInterruptWaitUs = 50000;
// Sleep steps for the part of the wait a halt could oversleep.
constexpr uint64_t kWaitSliceUs = 1000;

constexpr GrColor kTrackBackground = 0;
constexpr GrColor kCentreColor = 10;
constexpr GrColor kBarColor = 12;
constexpr int kRightStart = 437;
constexpr int kLeftStart = 427;
constexpr int kRightEnd = 564;
constexpr int kLeftEnd = 300;

// The bar's three rows: the outer rows start 2 pixels nearer the centre
// than the middle one, which reaches 2 pixels further out; the track under
// them is dark with a light middle line.
struct MeterRow {
    int y;
    int inset;
    GrColor track;
};
constexpr MeterRow kRows[] = {{214, 2, kTrackBackground}, {215, 0, 15}, {216, 2, kTrackBackground}};

// A sample of 127 or above (and no sample at all) is level 0 or less.
constexpr int kSilence = -1;

void draw_peak(int d) {
    for (const MeterRow& row : kRows) GrFilledBox(kRightStart, row.y, kRightStart - row.inset + d, row.y, kBarColor);
    for (const MeterRow& row : kRows) GrFilledBox(kLeftStart, row.y, kLeftStart + row.inset - d, row.y, kBarColor);
}

void draw_track_beyond_bar() {
    for (const MeterRow& row : kRows) GrFilledBox(old + kRightStart - row.inset, row.y, kRightEnd, row.y, row.track);
    for (const MeterRow& row : kRows) GrFilledBox(kLeftStart + row.inset - old, row.y, kLeftEnd, row.y, row.track);
}

// Columns from..to of one row of the strip; empty when from > to.
struct Span {
    int from, to;
};
// The columns a box from column a to column b covers.
Span box_span(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

void fill_span(Span span, int y, GrColor color) {
    if (span.from <= span.to) GrFilledBox(span.from, y, span.to, y, color);
}

// The track's box of one half row (s: its columns), drawn where the screen
// does not hold its colour yet: where the last update's track box (t) did
// not reach, and where this update's peak box (p) drew the bar.
void fill_track_changes(Span s, Span t, Span p, int y, GrColor color) {
    fill_span({s.from, std::min(s.to, t.from - 1)}, y, color);
    fill_span({std::max(s.from, t.to + 1), s.to}, y, color);
    fill_span({std::max(s.from, p.from), std::min(s.to, p.to)}, y, color);
}

// What draw_track_beyond_bar draws, on a strip that holds the last
// update's picture, its bar down to `before`, and this update's peak `d`
// (-1: none).
void draw_track_changes(int before, int d) {
    constexpr Span kNoPeak{1, 0};
    for (const MeterRow& row : kRows) {
        const Span s = box_span(old + kRightStart - row.inset, kRightEnd);
        const Span t = box_span(before + kRightStart - row.inset, kRightEnd);
        const Span p = d >= 0 ? box_span(kRightStart, kRightStart - row.inset + d) : kNoPeak;
        fill_track_changes(s, t, p, row.y, row.track);
    }
    for (const MeterRow& row : kRows) {
        const Span s = box_span(kLeftStart + row.inset - old, kLeftEnd);
        const Span t = box_span(kLeftStart + row.inset - before, kLeftEnd);
        const Span p = d >= 0 ? box_span(kLeftStart, kLeftStart + row.inset - d) : kNoPeak;
        fill_track_changes(s, t, p, row.y, row.track);
    }
}

// Every pixel an update may draw.
constexpr int kStripLeft = kLeftEnd, kStripRight = kRightEnd, kStripTop = 212, kStripBottom = 218;
// The strip's change count right after the last update, 0 before the first.
uint64_t update_drawn_at = 0;

uint64_t strip_changed_at() { return grx_area_changed_at(kStripLeft, kStripTop, kStripRight, kStripBottom); }

// One update for level d: a new peak shows at once, then the bar falls by
// one pixel. Where nothing changed the strip since the last update, it
// holds that update's picture: the centre block and the track that stays
// would be written as they stand, and only the track's pixels that change
// are drawn; no box reaches over another's pixels in another colour, so the
// picture is the one the whole boxes draw.
void update_meter(int d) {
    drawn = true;
    const bool peak = d >= 0 && d > old;
    const bool holds_last = update_drawn_at != 0 && update_drawn_at == strip_changed_at();
    if (holds_last && !peak && old == 0) return;  // at rest: the picture stands
    const int before = old;
    if (!holds_last) GrFilledBox(430, 212, 434, 218, kCentreColor);
    if (peak) {
        draw_peak(d);
        old = d;
    }
    old = std::max(old - 1, 0);
    if (holds_last) {
        draw_track_changes(before, peak ? d : -1);
    } else {
        draw_track_beyond_bar();
    }
    update_drawn_at = std::max<uint64_t>(strip_changed_at(), 1);
}

// Halts until the interrupt has ended the recording; false when it has not
// after kInterruptWaitUs. A halt wakes at the card's next event or at the
// latest at the timer tick; when no tick falls before the limit, a halt
// could sleep past it, so that stretch is slept in short steps, each ended
// by taking whatever interrupt has come (enable is a safe point); each step
// may run the clock ahead as a halt may.
bool wait_for_recording() {
    const uint64_t give_up = clock_now_us() + kInterruptWaitUs;
    const uint32_t give_up_tick = bios_ticks_at(give_up);
    while (sb_dma_active) {
        const uint64_t now = clock_now_us();
        if (now >= give_up) return false;
        if (give_up_tick > bios_ticks_at(now)) {
            cpu_idle();
        } else {
            clock_sleep_us(std::min(kWaitSliceUs, give_up - now), clock_halt_lead_us());
            enable();
        }
    }
    return true;
}

}  // namespace

void in_sb() {
    if (sb_init() == 0) {
        dos_printf("Cannot init card\n");
        std::exit(1);
    }
    Length = uint32_t(sbtime) * uint32_t(Rate) / 1000;
    Data.assign(Length, 0);
}

void ksb_show() {
    SoundRec(Rate, Data.data(), Length);
    if (!wait_for_recording()) update_meter(kSilence);
}

int ksb_intr() {
    if (watch != nullptr) watch(dddd);
    update_meter(127 - dddd);
    return 1;
}

bool ksb_at_rest() { return drawn && old == 0 && meter_input_rests_from(clock_now_us()); }

void ksb_end() { sb_cleanup(); }

void ksb_watch(MeterWatch observer) { watch = observer; }

bool sb_switched_on() {
    char value[kTokFieldBytes] = "";
    TokGet("SB", value);
    return std::strcmp(value, "YES") == 0;
}
