/*
 * LRC times become disc positions, one TrackLyrics per track, and the collected tracks are then
 * written as a single lyrics file. lrc_on_track also counts what it had to leave out, and
 * lrc_report turns those counts into messages, so it needs the same TrackLyrics.
 */
#include "lyrics/lrc_wrd.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kFramesPerSecond = 75;

int position_of(int ms, int start) {
    // Adding 500 before the division rounds to the nearest frame: 6 ms gives 950 / 1000 = 0, 7 ms
    // gives 1025 / 1000 = 1. The product is taken in 64 bits because a large ms times 75 would
    // overflow an int.
    int64_t frames = (int64_t(std::max(ms, 0)) * kFramesPerSecond + 500) / 1000;
    return int(std::min<int64_t>(start + frames, INT32_MAX));
}

}  // namespace

TrackLyrics lrc_on_track(const std::vector<LrcLine>& lines, int track, int start, int end) {
    TrackLyrics lyrics;
    lyrics.track = track;
    lyrics.start = start;
    lyrics.end = end;
    lyrics.stamped = int(lines.size());
    for (const LrcLine& line : lines) {
        int position = position_of(line.ms, start);
        // A line exactly at the end position is still kept.
        if (position > end) {
            ++lyrics.late;
        } else if (int(lyrics.entries.size()) < kWrdMostEntries) {
            lyrics.entries.push_back({position, wrd_fit_text(line.text)});
        }
    }
    return lyrics;
}

void wrd_write_tracks(FILE* out, const std::vector<TrackLyrics>& tracks) {
    // Every track but the last adds one entry for its end stamp with the blank text: tracks of 3
    // and 4 lines give 1 + 7 = 8.
    size_t count = tracks.empty() ? 0 : tracks.size() - 1;
    for (const TrackLyrics& lyrics : tracks) count += lyrics.entries.size();
    std::fprintf(out, "%d\n", int(count));
    for (size_t i = 0; i < tracks.size(); ++i) {
        wrd_put_track(out, tracks[i].track);
        for (const WrdStamp& entry : tracks[i].entries) {
            wrd_put_stamp(out, entry.position);
            std::fprintf(out, "%s\n", entry.text.c_str());
        }
        wrd_put_stamp(out, tracks[i].end);
        if (i + 1 < tracks.size()) std::fputs("\n", out);
    }
}

void lrc_report(const char* who, const std::string& name, const TrackLyrics& lyrics, int lacking) {
    if (lyrics.stamped == 0) std::fprintf(stderr, "%s: %s has no time-stamped lines\n", who, name.c_str());
    if (lyrics.late > 0) {
        std::fprintf(stderr, "%s: %d of the lines come after the end of track %d and are left out\n", who, lyrics.late,
                     lyrics.track);
    }
    // Late lines never reach the table, so only the remaining ones are held against its limit.
    if (lyrics.stamped - lyrics.late > kWrdMostEntries) {
        std::fprintf(stderr, "%s: the lyrics have more than %d lines; the first %d are used\n", who, kWrdMostEntries,
                     kWrdMostEntries);
    }
    if (lacking > 0) {
        std::fprintf(stderr, "%s: %s: %d character%s that Shift-JIS lacks show%s as \"?\"\n", who, name.c_str(),
                     lacking, lacking == 1 ? "" : "s", lacking == 1 ? "s" : "");
    }
}
