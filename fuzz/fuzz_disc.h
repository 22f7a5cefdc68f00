#pragma once
// What the disc harnesses (sheets, album folders) check of a disc source:
// a disc that opened has a track and a lead-out on the disc, and sectors
// read at the start of every track and around the lead-out; one that did
// not open says why.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "media/disc_source.h"

inline void read_around(DiscSource& disc, int32_t at) {
    std::vector<int16_t> samples(size_t(2) * kFramesPerSector * 2);
    disc.read_audio(std::max(at - 1, 0), 2, samples.data());
}

inline void check_disc(DiscSource* disc, const std::vector<std::string>& problems) {
    constexpr int kMaxLeadout = 99 * 4500 + 59 * 75 + 74 - 150;
    if (disc == nullptr) {
        fuzz_check(!problems.empty(), "a folder or sheet without a disc says why");
        return;
    }
    const DiscToc& toc = disc->toc();
    fuzz_check(!toc.tracks.empty(), "a disc has a track");
    fuzz_check(toc.leadout >= 0 && toc.leadout <= kMaxLeadout, "the lead-out lies on the disc");
    for (const DiscTrack& track : toc.tracks) read_around(*disc, track.start);
    read_around(*disc, toc.leadout);
}
