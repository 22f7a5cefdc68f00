/*
 * Makes a disc from a cue sheet, or from a sound file with a sheet inside, and reads its sectors
 * out of the files the sheet names. Both ways parse the sheet into a layout, pass on the problems
 * found, and give null when it has no tracks. ImageDisc opens the layout's files once and holds
 * them until it is destroyed. A read looks up the extents that overlap the wanted sectors and
 * fetches each piece, by pread from a raw file or through AudioFile from a decoded one.
 */
#include "media/disc_image.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/regular_file.h"
#include "media/audio_file.h"
#include "media/audio_tags.h"
#include "media/cue_texts.h"
#include "media/disc_text_sources.h"
#include "media/embedded_sheet.h"

namespace {

class ImageDisc final : public DiscSource {
public:
    ImageDisc(DiscLayout layout, DiscTexts texts) : layout_(std::move(layout)), texts_(std::move(texts)) {
        for (const DiscFile& file : layout_.files) {
            OpenFile open;
            // A FILE line that no track uses has no path and stays closed.
            if (file.kind == DiscFile::Kind::decoded && !file.path.empty()) {
                std::string ignored;  // the sheet's reader has reported it
                // A failed open leaves `sound` null and `fd` at -1, and read_extent then leaves
                // this file's sectors silent.
                open.sound = AudioFile::open(file.path, &ignored);
            } else if (!file.path.empty()) {
                bool not_regular = false;  // measured as a file; swapped for a FIFO since, it is not waited on
                open.fd = open_regular_file(file.path, &not_regular);
            }
            open.big_endian = file.kind == DiscFile::Kind::raw_big_endian;
            // Added even when nothing was opened: extents name their file by its index in
            // layout_.files, so files_ must keep the same positions.
            files_.push_back(std::move(open));
        }
    }
    ~ImageDisc() override {
        for (OpenFile& file : files_) {
            // Only raw descriptors need closing by hand; decoded files go with their unique_ptr.
            if (file.fd >= 0) ::close(file.fd);
        }
    }
    // A copy would hold the same descriptors and close them a second time.
    ImageDisc(const ImageDisc&) = delete;
    ImageDisc& operator=(const ImageDisc&) = delete;

    const DiscToc& toc() const override { return layout_.toc; }
    DiscTexts texts() const override { return texts_; }

    // The file that holds the sector where the track starts.
    std::map<int, std::string> track_files() const override {
        std::map<int, std::string> files;
        const DiscToc& toc = layout_.toc;
        for (size_t i = 0; i < toc.tracks.size(); ++i) {
            // Asks for one sector only: a track that starts at 1000 looks up 1000 to 1001. If no
            // extent covers that sector, the track gets no entry.
            for (const DiscExtent& extent : overlapping(toc.tracks[i].start, toc.tracks[i].start + 1)) {
                files[toc.first + int(i)] = layout_.files[size_t(extent.file)].path;
            }
        }
        return files;
    }

    void read_audio(int32_t first, int sectors, int16_t* stereo) override {
        // Zeros first, because sectors between extents, files that did not open and short reads
        // all leave their part of the buffer untouched.
        std::memset(stereo, 0, size_t(sectors) * kSectorBytes);
        std::lock_guard<std::mutex> hold(lock_);
        int32_t end = first + sectors;
        for (const DiscExtent& extent : overlapping(first, end)) {
            int32_t from = std::max(first, extent.start);
            int32_t to = std::min(end, extent.start + extent.sectors);
            int16_t* out = stereo + size_t(from - first) * kFramesPerSector * 2;
            read_extent(extent, from - extent.start, to - from, out);
        }
    }

private:
    struct OpenFile {
        int fd = -1;
        std::unique_ptr<AudioFile> sound;
        bool big_endian = false;
    };

    // The extents that share a sector with `first` up to but not including `end`. The binary
    // search needs them sorted by start and free of overlaps.
    std::vector<DiscExtent> overlapping(int32_t first, int32_t end) const {
        const auto& extents = layout_.extents;
        auto it = std::upper_bound(extents.begin(), extents.end(), first,
                                   [](int32_t sector, const DiscExtent& e) { return sector < e.start; });
        // The search stops at the first extent that starts after `first`, so the one before it may
        // still contain `first`. With starts 0, 500 and 900 and `first` at 600 it stops at 900 and
        // steps back to 500; if that extent ended at 550, the test in the loop drops it.
        if (it != extents.begin()) --it;
        std::vector<DiscExtent> found;
        for (; it != extents.end() && it->start < end; ++it) {
            if (it->start + it->sectors > first) found.push_back(*it);
        }
        return found;
    }

    // Short reads leave the rest silent: a file shorter than its sheet, or
    // one that went away under a running play.
    void read_extent(const DiscExtent& extent, int32_t skip, int32_t count, int16_t* out) {
        OpenFile& file = files_[size_t(extent.file)];
        if (file.sound != nullptr) {
            // `offset` counts frames in a decoded file but bytes in a raw one, hence the different
            // factors here and in the pread below.
            file.sound->read(extent.offset + int64_t(skip) * kFramesPerSector, count * kFramesPerSector, out);
            return;
        }
        if (file.fd < 0) return;
        size_t bytes = size_t(count) * kSectorBytes;
        off_t at = off_t(extent.offset + int64_t(skip) * kSectorBytes);
        ssize_t got = pread(file.fd, out, bytes, at);
        // Swaps only the bytes that arrived, two for each sample: 12 34 becomes 34 12. pread gives
        // -1 on an error and 0 at the end of the file, and then nothing is touched.
        if (got > 0 && file.big_endian) {
            auto* raw = reinterpret_cast<uint8_t*>(out);
            for (ssize_t i = 0; i + 1 < got; i += 2) std::swap(raw[i], raw[i + 1]);
        }
    }

    DiscLayout layout_;
    DiscTexts texts_;
    std::vector<OpenFile> files_;
    std::mutex lock_;
};

// A sheet inside a sound file: its CD-Text, then the file's tags as an
// album's (ALBUM, ALBUMARTIST or ARTIST), then the file's name as the title.
DiscTexts texts_of_sheet_inside(const std::string& path, const std::string& sheet) {
    DiscTexts texts = cue_texts_of(sheet);
    const AudioTags tags = read_audio_tags(path);
    DiscTexts tagged;
    tagged.title = tags.album;
    // There is only one file, so its ARTIST can stand for the whole disc without the comparison an
    // album folder needs.
    tagged.performer = tags.album_artist.empty() ? tags.artist : tags.album_artist;
    DiscTexts named;
    named.title = title_of_name(path, true);
    named.title_source = TextSource::name;
    // Between equal sources the first argument's text stays, so the order of the arguments puts
    // the sheet's CD-Text before the tags. The file's name fills only what both leave empty.
    return with_stronger_texts(with_stronger_texts(texts, tagged), named);
}

std::unique_ptr<DiscSource> open_sheet_inside(const std::string& path, std::vector<std::string>* problems) {
    std::string sheet;
    if (!embedded_sheet_of(path, &sheet)) {
        problems->push_back(path + ": a sound file without a cue sheet inside; the drive stays empty");
        return nullptr;
    }
    CueReadResult read = read_cue_sheet_text(path, sheet);
    // Passed on before the check for tracks, so the caller learns the reason even when the result
    // is null.
    problems->insert(problems->end(), read.problems.begin(), read.problems.end());
    if (read.layout.toc.tracks.empty()) return nullptr;
    return std::make_unique<ImageDisc>(std::move(read.layout), texts_of_sheet_inside(path, sheet));
}

}  // namespace

std::unique_ptr<DiscSource> open_disc_image(const std::string& sheet, std::vector<std::string>* problems) {
    // A path that may_carry_sheet accepts is tried only as a sound file; without a sheet inside it
    // the result is null, with no second try as a plain sheet.
    if (may_carry_sheet(sheet)) return open_sheet_inside(sheet, problems);
    CueReadResult read = read_cue_sheet(sheet);
    problems->insert(problems->end(), read.problems.begin(), read.problems.end());
    if (read.layout.toc.tracks.empty()) return nullptr;
    return std::make_unique<ImageDisc>(std::move(read.layout), read_cue_texts(sheet));
}
