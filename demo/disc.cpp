// The album's disc images: each disc one BIN of its tracks back to back and
// a CUE sheet that starts every track at its first sector. All tracks are
// rendered side by side, one thread each, so generation stays quick.
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "album.h"
#include "demo_files.h"
#include "mixdown.h"

namespace {

std::string msf(int64_t sectors) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", int(sectors / 4500), int(sectors / 75 % 60), int(sectors % 75));
    return text;
}

std::string leaf_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The disc's BIN and CUE sheet from its tracks' audio.
bool write_disc(const std::string& folder, const AlbumDisc& disc, const std::vector<std::string>& audio) {
    std::string bin;
    std::string sheet = "FILE \"" + std::string(disc.image) + "\" BINARY\n";
    for (size_t t = 0; t < audio.size(); ++t) {
        char head[32];
        std::snprintf(head, sizeof head, "  TRACK %02d AUDIO\n", int(t + 1));
        sheet += head;
        sheet += "    INDEX 01 " + msf(int64_t(bin.size()) / kSectorBytes) + "\n";
        bin += audio[t];
    }
    const std::string sheet_path = disc.sheet;
    const std::string image_path = sheet_path.substr(0, sheet_path.size() - leaf_of(sheet_path).size()) + disc.image;
    return write_file(folder, image_path, bin) && write_file(folder, sheet_path, sheet);
}

}  // namespace

bool write_demo_discs(const std::string& folder) {
    const std::vector<AlbumDisc>& discs = album_discs();
    std::vector<std::vector<std::string>> audio(discs.size());
    std::vector<std::thread> workers;
    for (size_t d = 0; d < discs.size(); ++d) {
        audio[d].resize(discs[d].tracks.size());
        for (size_t t = 0; t < discs[d].tracks.size(); ++t) {
            workers.emplace_back([&, d, t] {
                const Composition piece = compose(discs[d].tracks[t].song);
                audio[d][t] = mix_to_cdda(piece, sectors_for(piece.seconds));
            });
        }
    }
    for (std::thread& worker : workers) worker.join();
    for (size_t d = 0; d < discs.size(); ++d) {
        if (!write_disc(folder, discs[d], audio[d])) return false;
    }
    return true;
}
