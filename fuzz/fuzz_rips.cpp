// What rips carry inside them: tags in every encoding, sheets (FLAC's
// CUESHEET block, CUESHEET tags) and lyrics (USLT, SYLT, LYRICS). The input
// is a folder of files as fuzz_album takes it:
//   01.flac\n<bytes>\n@@ 02.mp3\n<bytes>
// Each file that may hold a sheet is opened as a disc of its own, then the
// folder is; of every disc the texts are made fit for the system and the
// lyrics inside its files are read.
#include <filesystem>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "fuzz_disc.h"
#include "media/disc_folder.h"
#include "media/disc_image.h"
#include "media/disc_texts.h"
#include "media/embedded_sheet.h"
#include "media/lyrics_in_tags.h"
#include "pc/bios.h"

namespace {

void check_texts_and_lyrics(const DiscSource& disc) {
    std::vector<std::string> problems;
    const DiscTexts sjis = disc_texts_in_sjis(disc.texts(), "disc", utf8_to_sjis, &problems);
    for (const auto& [track, title] : sjis.track_titles) fuzz_check(!title.empty(), "a track title kept is no empty text");
    for (const auto& [track, lyrics] : lrc_in_tags(disc.track_files())) {
        fuzz_check(disc.track_files().contains(track), "lyrics belong to a track of the disc");
        fuzz_check(valid_utf8(lyrics.bytes), "lyrics from tags are UTF-8");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    write_input_folder("rips", data, size);

    for (const auto& entry : std::filesystem::directory_iterator("rips")) {
        const std::string path = entry.path().string();
        if (!may_carry_sheet(path)) continue;
        std::vector<std::string> problems;
        const std::unique_ptr<DiscSource> disc = open_disc_image(path, &problems);
        check_disc(disc.get(), problems);
        if (disc != nullptr) check_texts_and_lyrics(*disc);
    }
    std::vector<std::string> problems;
    const std::unique_ptr<DiscSource> disc = open_disc_folder("rips", &problems);
    if (disc != nullptr) {
        check_disc(disc.get(), problems);
        check_texts_and_lyrics(*disc);
    }
    return 0;
}
