#include "media/sound_decoder.h"

#include <strings.h>

#include <cstring>

namespace {

bool named_mp3(const std::string& path) {
    for (const char* suffix : {".mp3", ".mp2", ".mpga"}) {
        const size_t length = std::strlen(suffix);
        if (path.size() > length && strcasecmp(path.c_str() + path.size() - length, suffix) == 0) return true;
    }
    return false;
}

}  // namespace

// MP3 goes to libmpg123 by its name: through libsndfile the same library
// would write its warnings on stderr and trust the Xing tag's length.
std::unique_ptr<SoundDecoder> open_sound_decoder(const std::string& path, std::string* error) {
    return named_mp3(path) ? open_mp3_decoder(path, error) : open_sndfile_decoder(path, error);
}
