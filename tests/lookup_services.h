#pragma once
// The four look-up services as the tests' stand-in on 127.0.0.1 plays
// them: MusicBrainz's disc ID look-up (the release lists whatever disc ID
// was asked for, unless a test gives its own answer), the Cover Art
// Archive's 307 to the picture on another host name, gnudb's CDDB replies and LRCLIB's
// /api/get. Each test changes the replies it is about.
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "lookup_answers.h"
#include "stand_in_server.h"

struct LookupServices {
    AnswerRelease release = [] {
        AnswerRelease r;
        r.id = "0a1b2c3d-0000-4000-8000-00000000feed";
        r.tracks = {"Tide", "Lamps", "Fog"};
        return r;
    }();
    // MusicBrainz's reply; its body empty: the answer of `release` for the
    // disc ID asked for.
    StandInReply musicbrainz{200, ""};
    std::vector<StandInReply> musicbrainz_first;  // replies before `musicbrainz`, in turn
    StandInReply cover{200, jpeg_of(two_colour_rgb(300, 300), 300, 300)};
    StandInReply gnudb_query{200, "202 No match for disc ID.\r\n"};
    StandInReply gnudb_read{200, "401 No such CD entry in database.\r\n"};
    // LRCLIB: a line naming the track, at 1 s.
    std::function<StandInReply(const StandInRequest&)> lrclib = [](const StandInRequest& r) {
        return StandInReply{200, lrclib_answer(r.query("track_name"), r.query("artist_name"), r.query("album_name"),
                                               std::atoi(r.query("duration").c_str()),
                                               "[00:01.00]" + r.query("track_name") + " line")};
    };
    std::atomic<int> musicbrainz_asked{0};

    StandInReply operator()(const StandInRequest& r) {
        const std::string path = r.path();
        if (path.rfind("/ws/2/discid/", 0) == 0) {
            const size_t n = size_t(musicbrainz_asked++);
            StandInReply reply = n < musicbrainz_first.size() ? musicbrainz_first[n] : musicbrainz;
            if (reply.body.empty() && reply.status == 200) {
                AnswerRelease asked_for = release;
                asked_for.disc_id = path.substr(std::string("/ws/2/discid/").size());
                reply.body = musicbrainz_answer(asked_for.disc_id, {asked_for});
            }
            return reply;
        }
        if (path.rfind("/release/", 0) == 0) {
            // The picture comes from another host, as the archive's do:
            // "localhost" on the same port.
            const std::string host = r.headers.count("host") ? r.headers.at("host") : "";
            const std::string port = host.substr(host.find(':') + 1);
            return {307, "", {{"Location", "http://localhost:" + port + "/images/front.jpg"}}};
        }
        if (path == "/images/front.jpg") return cover;
        if (path == "/~cddb/cddb.cgi") return r.query("cmd").rfind("cddb query", 0) == 0 ? gnudb_query : gnudb_read;
        if (path == "/api/get") return lrclib(r);
        return {404, "not here"};
    }
};
