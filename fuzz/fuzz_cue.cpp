// CUE sheets with the files they name. The input is the sheet, then each
// file as a line "@@ NAME" followed by its bytes, up to the next such line:
//   FILE "a.bin" BINARY ... \n@@ a.bin\n<bytes>\n@@ b.wav\n<bytes>
// The sheet is opened as the drive opens it, and sectors are read at the
// start and end of every track and around the lead-out.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/disc_image.h"

namespace {

constexpr std::string_view kFileMark = "\n@@ ";
constexpr int kMaxLeadout = 99 * 4500 + 59 * 75 + 74 - 150;

// A name the harness may create in the sheet's folder: letters, digits,
// dots, dashes and underscores, not only dots.
bool usable_name(std::string_view name) {
    if (name.empty() || name.size() > 40 || name.find_first_not_of('.') == std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

void write_named_files(std::string_view rest) {
    while (!rest.empty()) {
        const size_t name_end = rest.find('\n');
        const std::string_view name = rest.substr(0, name_end);
        rest.remove_prefix(name_end == std::string_view::npos ? rest.size() : name_end + 1);
        const size_t next = rest.find(kFileMark);
        const std::string_view bytes = rest.substr(0, next);
        rest.remove_prefix(next == std::string_view::npos ? rest.size() : next + kFileMark.size());
        if (usable_name(name)) write_input_file("sheet/" + std::string(name), bytes);
    }
}

void read_around(DiscSource& disc, int32_t at) {
    std::vector<int16_t> samples(size_t(2) * kFramesPerSector * 2);
    disc.read_audio(std::max(at - 1, 0), 2, samples.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_private_folder();
    std::error_code ignored;
    std::filesystem::remove_all("sheet", ignored);
    std::filesystem::create_directory("sheet");
    const std::string_view input = input_text(data, size);
    const size_t mark = input.find(kFileMark);
    write_input_file("sheet/disc.cue", input.substr(0, mark));
    if (mark != std::string_view::npos) write_named_files(input.substr(mark + kFileMark.size()));

    std::vector<std::string> problems;
    const std::unique_ptr<DiscSource> disc = open_disc_image("sheet/disc.cue", &problems);
    if (disc == nullptr) {
        fuzz_check(!problems.empty(), "a sheet without a disc says why");
        return 0;
    }
    const DiscToc& toc = disc->toc();
    fuzz_check(!toc.tracks.empty(), "a disc has a track");
    fuzz_check(toc.leadout >= 0 && toc.leadout <= kMaxLeadout, "the lead-out lies on the disc");
    for (const DiscTrack& track : toc.tracks) read_around(*disc, track.start);
    read_around(*disc, toc.leadout);
    return 0;
}
