/*
 * Builds the texts and pictures that stand in for look-up services in tests, so that parsers can
 * be fed without a network. The JSON answers are joined from fixed text and the caller's values,
 * which pass through json_text so that quotes or line breaks in them cannot break the document.
 * The CDDB reply is plain lines and takes its values as they are. For covers, two_colour_rgb makes
 * the raw pixels, and jpeg_of or png_of encodes them with the same width and height.
 */
#pragma once
// Answers in the shape the look-up services send them, written for the
// tests: MusicBrainz's disc ID look-up (JSON, WS/2), gnudb's CDDB replies
// (protocol 6), LRCLIB's /api/get, and cover pictures (JPEG, PNG).
#include <png.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The defaults describe one plausible release, so a test sets only the fields it is about. disc_id
// and tracks start empty, which gives a medium with an empty disc ID and no tracks.
struct AnswerRelease {
    std::string id = "6f1d2a9c-2a6e-4d5b-9a77-0c9e1f0a1b2c";
    std::string title = "Night Harbour";
    std::string country = "XE";
    std::string date = "2003-10-27";
    std::string label = "Lantern Records";
    // Each credited artist and the phrase after it.
    std::vector<std::pair<std::string, std::string>> credit = {{"Mira Solen", ""}};
    std::string disc_id;  // the disc its medium lists
    std::vector<std::string> tracks;
};

inline std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            // Six characters and the closing zero fit, as the value is below 20h here.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            continue;
        }
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The answer to /ws/2/discid/ID?inc=recordings+artist-credits+labels&fmt=json.
inline std::string musicbrainz_answer(const std::string& disc_id, const std::vector<AnswerRelease>& releases) {
    // The sector count and the two offsets are fixed and do not follow the number of tracks given.
    // The ID here is the one asked for; each release lists its own disc_id in its medium, so the
    // two can differ.
    std::string out = "{\"offset-count\":2,\"sectors\":150000,\"id\":" + json_text(disc_id) +
                      ",\"offsets\":[150,75150],\"releases\":[";
    for (size_t r = 0; r < releases.size(); ++r) {
        const AnswerRelease& release = releases[r];
        if (r) out += ",";
        // Built once per release and used again for each of its tracks and recordings, so a
        // track's artist never differs from the release's.
        std::string credit = "[";
        for (size_t i = 0; i < release.credit.size(); ++i) {
            if (i) credit += ",";
            // The pair holds the name first and the join phrase second; the credited name also
            // serves as the artist's own name.
            credit += "{\"joinphrase\":" + json_text(release.credit[i].second) + ",\"name\":" +
                      json_text(release.credit[i].first) + ",\"artist\":{\"id\":\"a-" + std::to_string(i) +
                      "\",\"name\":" + json_text(release.credit[i].first) + ",\"sort-name\":\"x\",\"disambiguation\":\"\"}}";
        }
        credit += "]";
        out += "{\"id\":" + json_text(release.id) + ",\"title\":" + json_text(release.title) +
               ",\"status\":\"Official\",\"quality\":\"normal\",\"packaging\":null,\"barcode\":\"4988000000000\","
               "\"text-representation\":{\"language\":\"eng\",\"script\":\"Latn\"},\"country\":" +
               json_text(release.country) + ",\"date\":" + json_text(release.date) +
               ",\"release-events\":[{\"date\":" + json_text(release.date) + ",\"area\":null}],\"artist-credit\":" +
               credit + ",\"label-info\":[{\"catalog-number\":\"LR-001\",\"label\":{\"id\":\"l-1\",\"name\":" +
               json_text(release.label) + "}}],\"media\":[{\"position\":1,\"format\":\"CD\",\"title\":\"\","
               "\"track-count\":" + std::to_string(release.tracks.size()) + ",\"track-offset\":0,\"discs\":[{\"id\":" +
               json_text(release.disc_id) + ",\"sectors\":150000,\"offset-count\":2,\"offsets\":[150,75150]}],"
               "\"tracks\":[";
        for (size_t t = 0; t < release.tracks.size(); ++t) {
            if (t) out += ",";
            // IDs count from 0 but positions from 1: the first track is "t-0" at position 1.
            out += "{\"id\":\"t-" + std::to_string(t) + "\",\"position\":" + std::to_string(t + 1) + ",\"number\":\"" +
                   std::to_string(t + 1) + "\",\"title\":" + json_text(release.tracks[t]) +
                   ",\"length\":200000,\"artist-credit\":" + credit + ",\"recording\":{\"id\":\"r-" +
                   std::to_string(t) + "\",\"title\":" + json_text(release.tracks[t]) +
                   ",\"length\":200000,\"video\":false,\"disambiguation\":\"\",\"artist-credit\":" + credit + "}}";
        }
        out += "]}],\"cover-art-archive\":{\"artwork\":true,\"count\":1,\"front\":true,\"back\":false,\"darkened\":false}}";
    }
    return out + "]}";
}

// A "cddb read" reply, protocol 6 (UTF-8): DTITLE, DYEAR, TTITLEn.
inline std::string cddb_read_reply(const std::string& category, const std::string& disc_id, const std::string& dtitle,
                                   const std::string& year, const std::vector<std::string>& tracks) {
    // Values go in without escaping, so a line break inside a title would start a new line of the
    // reply.
    std::string out = "210 " + category + " " + disc_id + " CD database entry follows (until terminating `.')\r\n";
    out += "# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\r\n# Disc length: 2000 seconds\r\n#\r\n";
    out += "DISCID=" + disc_id + "\r\nDTITLE=" + dtitle + "\r\nDYEAR=" + year + "\r\nDGENRE=Rock\r\n";
    // Track numbers start at 0 here, unlike the positions in the MusicBrainz answer: the first
    // title is TTITLE0.
    for (size_t t = 0; t < tracks.size(); ++t) out += "TTITLE" + std::to_string(t) + "=" + tracks[t] + "\r\n";
    out += "EXTD=\r\n";
    for (size_t t = 0; t < tracks.size(); ++t) out += "EXTT" + std::to_string(t) + "=\r\n";
    // A line holding only a dot ends a CDDB reply.
    return out + "PLAYORDER=\r\n.\r\n";
}

// LRCLIB's /api/get answer for one track.
inline std::string lrclib_answer(const std::string& track, const std::string& artist, const std::string& album,
                                 int duration, const std::string& synced) {
    return "{\"id\":3396226,\"trackName\":" + json_text(track) + ",\"artistName\":" + json_text(artist) +
           ",\"albumName\":" + json_text(album) + ",\"duration\":" + std::to_string(duration) +
           ",\"instrumental\":false,\"plainLyrics\":\"plain\",\"syncedLyrics\":" + json_text(synced) + "}";
}

// A cover: the left half red, the right half blue, `width` x `height`.
inline std::vector<uint8_t> two_colour_rgb(int width, int height) {
    // Rows follow each other without padding, which both encoders below rely on. With an odd width
    // the middle column is blue: width 5 has 2 red and 3 blue columns.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            p[0] = x < width / 2 ? 220 : 20;
            p[1] = 30;
            p[2] = x < width / 2 ? 20 : 220;
        }
    }
    return rgb;
}

inline std::string jpeg_of(const std::vector<uint8_t>& rgb, int width, int height) {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 TurboJPEG allocates the output itself. The pitch of 0 stands
    // for tightly packed rows, and 4:4:4 keeps the colour at full resolution, so the edge between
    // red and blue is not smeared by subsampling.
    tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_444, 95, 0);
    // Copied with its length, since JPEG data contains zero bytes, and before tjFree releases the
    // buffer.
    std::string bytes(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

inline std::string png_of(const std::vector<uint8_t>& rgb, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // The first call has no memory to write to and only reports the size needed; the second one
    // encodes into a string of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr);
    // The second call sets size to the bytes really written, so the string is trimmed to that.
    bytes.resize(size);
    return bytes;
}
