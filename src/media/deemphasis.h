#pragma once
// The de-emphasis a CD player's output stage gives a track mastered with
// pre-emphasis (the track's control bit kControlPreEmphasis, from a sheet's
// FLAGS PRE, a drive's subchannel, a TOC image): the CD standard's 50/15 us
// shelving curve, both channels. Tracks without the flag stay bit-exact.
#include <atomic>
#include <memory>

#include "media/disc_source.h"

// `disc` with the filter on its flagged tracks while `*enabled` holds (read
// at every read of audio; it may change from another thread). A disc without
// flagged tracks comes back as it is.
std::unique_ptr<DiscSource> with_deemphasis(std::unique_ptr<DiscSource> disc, const std::atomic<bool>* enabled);
