#include "desktop/disc_id.h"

#include <discid/discid.h>

namespace {

constexpr int32_t kLeadIn = 150;
// The gap between the audio session and the data session of an enhanced
// CD: its lead-out, lead-in and pre-gap.
constexpr int32_t kSessionGap = 11400;

// The ID libdiscid makes of tracks first..last ending at `leadout` (HSG).
// `freedb`: the CDDB ID, else the MusicBrainz one.
std::string id_of(const LookupToc& toc, int last, int32_t leadout, bool freedb) {
    const int count = last - toc.first + 1;
    if (count < 1 || toc.first < 1 || last > 99) return {};
    int offsets[100] = {};
    offsets[0] = leadout + kLeadIn;
    for (int i = 0; i < count; ++i) offsets[toc.first + i] = toc.starts[size_t(i)] + kLeadIn;
    DiscId* disc = discid_new();
    if (disc == nullptr) return {};
    std::string id;
    if (discid_put(disc, toc.first, last, offsets)) id = freedb ? discid_get_freedb_id(disc) : discid_get_id(disc);
    discid_free(disc);
    return id;
}

bool is_data(const LookupToc& toc, size_t i) { return i < toc.data.size() && toc.data[i]; }

}  // namespace

DiscIds disc_ids(const LookupToc& toc) {
    DiscIds ids;
    if (toc.starts.empty()) return ids;
    ids.cddb = id_of(toc, toc.last(), toc.leadout, true);
    size_t audio = toc.starts.size();
    while (audio > 1 && is_data(toc, audio - 1)) --audio;
    const int32_t end = audio == toc.starts.size() ? toc.leadout : toc.starts[audio] - kSessionGap;
    ids.musicbrainz = id_of(toc, toc.first + int(audio) - 1, end, false);
    if (!ids.cddb.empty()) {
        ids.cddb_toc = std::to_string(toc.starts.size());
        for (int32_t start : toc.starts) ids.cddb_toc.append(" ").append(std::to_string(start + kLeadIn));
        ids.cddb_toc.append(" ").append(std::to_string((toc.leadout + kLeadIn) / 75));
    }
    return ids;
}
