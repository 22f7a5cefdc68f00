#pragma once
// What the tests of disc sources share: a sheet written as its lines, and a
// table of contents read back as its tracks' starts.
#include <cstdint>
#include <string>
#include <vector>

#include "media/disc_source.h"

// The lines, each ended by a line feed.
inline std::string join(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// Every track's start, HSG, in track order.
inline std::vector<int32_t> starts_of(const DiscToc& toc) {
    std::vector<int32_t> starts;
    for (const DiscTrack& track : toc.tracks) starts.push_back(track.start);
    return starts;
}
