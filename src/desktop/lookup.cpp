/*
 * Runs the network look-up of one disc at a time on a worker thread and queues its answers for the
 * program's poll. The public functions check that look-ups are on, then hand over to a single
 * Service, whose mutex guards the waiting job, the ticket and the queue. The worker makes a Run of
 * each job, which finds the texts first and then the cover and lyrics that depend on them. An ask
 * or a cancel sets abandon_ and raises the ticket, so the old Run ends early and can queue nothing
 * more.
 */
#include "desktop/lookup.h"


#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "base/audio_sectors.h"
#include "desktop/disc_uri.h"
#include "desktop/lookup_http.h"
#include "desktop/lookup_memory.h"
#include "desktop/lookup_testing.h"
#include "host/host.h"

#ifndef VELCORA_VERSION
#define VELCORA_VERSION "0"
#endif
// Who to tell when the program misbehaves, as MusicBrainz asks of every
// client's User-Agent; a packager sets their own (CMake VELCORA_LOOKUP_CONTACT).
#ifndef VELCORA_LOOKUP_CONTACT
#define VELCORA_LOOKUP_CONTACT "developers@velcora.org"
#endif

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kUserAgent[] = "Velcora/" VELCORA_VERSION " ( " VELCORA_LOOKUP_CONTACT " )";

struct Services {
    std::string musicbrainz = "https://musicbrainz.org";
    std::string cover_art = "https://coverartarchive.org";
    std::string gnudb = "https://gnudb.gnudb.org";
    std::string lrclib = "https://lrclib.net";
};

// VELCORA_LOOKUP: none when off; read once.
const std::optional<Services>& services() {
    // An empty value counts as unset. The choice is made at the first call and kept, so a later
    // change of the environment has no effect.
    static const std::optional<Services> chosen = [] () -> std::optional<Services> {
        const char* value = std::getenv("VELCORA_LOOKUP");
        if (value == nullptr || *value == '\0') {
            if (host_headless()) return std::nullopt;
            return Services{};
        }
        if (std::strcmp(value, "off") == 0) return std::nullopt;
        std::string base = value;
        if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) {
            std::fprintf(stderr, "look-up: VELCORA_LOOKUP=\"%s\" is neither off nor an http(s) URL; no look-ups\n", value);
            return std::nullopt;
        }
        while (!base.empty() && base.back() == '/') base.pop_back();
        return Services{base, base, base, base};
    }();
    return chosen;
}

// The user's country for choosing among a disc's releases, from the
// locale's territory ("ja_JP.UTF-8" -> "JP").
std::string user_country() {
    // The first variable that is not empty decides, even when it names no territory: with LC_ALL=C
    // and LANG=ja_JP.UTF-8 the result is empty, and no release is then preferred by country.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        const char* underscore = std::strchr(value, '_');
        if (underscore == nullptr || std::strlen(underscore) < 3) return {};
        return std::string(underscore + 1, 2);
    }
    return {};
}

// In a query string a plus sign stands for a blank, so "a b c" becomes "a+b+c". Nothing else is
// encoded here.
std::string plus_joined(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c == ' ') c = '+';
    }
    return out;
}

// The worker reads these at each request without a lock, so they are to be set before a look-up
// runs.
LookupTimings timings;

struct Job {
    LookupRequest request;
    DiscIds ids;
};

class Service {
public:
    ~Service() { stop(); }

    // Replaces the look-up that is waiting or running. Ticket, queue and job change under one
    // lock, so the worker cannot pair the new job with the old ticket. abandon_ stays true until
    // the worker takes the new job, which it does only after the old Run has ended.
    void ask(Job job) {
        std::lock_guard lock(mutex_);
        start_worker();
        abandon_ = true;
        ++ticket_;
        ready_.clear();
        job_ = std::move(job);
        // Two wake-ups for two kinds of wait: the interrupt ends one inside a transfer, the
        // notification one in a pause between requests or for the next job.
        http_.interrupt();
        wake_.notify_all();
    }
    void cancel() {
        std::lock_guard lock(mutex_);
        abandon_ = true;
        ++ticket_;
        ready_.clear();
        job_.reset();
        http_.interrupt();
        wake_.notify_all();
    }
    bool take(LookupAnswer* answer) {
        std::lock_guard lock(mutex_);
        if (ready_.empty()) return false;
        *answer = std::move(ready_.front());
        ready_.pop_front();
        return true;
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
            abandon_ = true;
            http_.interrupt();
            wake_.notify_all();
        }
        // Joined outside the lock, because the worker needs the mutex to leave a pause, a delivery
        // or its wait for a job; with it held here the join would never end.
        if (worker_.joinable()) worker_.join();
    }

private:
    void start_worker() {
        // Once stop has joined the thread it is no longer joinable, so only quit_ keeps a late ask
        // from starting another.
        if (!worker_.joinable() && !quit_) worker_ = std::thread([this] { work(); });
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
            if (quit_) return;
            // Taking the job, clearing abandon_ and reading the ticket are one locked step. An ask
            // or cancel that comes after it sets the flag again and raises the ticket, so neither
            // is lost.
            Job job = std::move(*job_);
            job_.reset();
            abandon_ = false;
            const uint64_t ticket = ticket_;
            // The mutex is free for the whole Run, so ask, cancel and take do not wait for the
            // network.
            lock.unlock();
            Run run(*this, job, ticket);
            run.all();
            lock.lock();
        }
    }

    // One disc's look-up, on the worker.
    class Run {
    public:
        Run(Service& service, const Job& job, uint64_t ticket) : s_(service), job_(job), ticket_(ticket) {}

        void all() {
            FoundDisc found;
            bool musicbrainz_sure = false, gnudb_sure = false;
            bool from_musicbrainz = musicbrainz(&found, &musicbrainz_sure);
            bool found_any = from_musicbrainz || (!abandoned() && gnudb(&found, &gnudb_sure));
            if (abandoned()) return;
            if (!found_any) {
                // This answer makes lookup_take remember the disc as unknown, so it needs a
                // definite no from both services. If MusicBrainz times out and gnudb has no match,
                // nothing is delivered and the disc can be asked for again.
                if (musicbrainz_sure && gnudb_sure) deliver(LookupStage::nothing, {});
                return;
            }
            LookupAnswer texts;
            texts.source = from_musicbrainz ? "MusicBrainz" : "gnudb";
            texts.found = found;
            deliver(LookupStage::texts, std::move(texts));
            // Texts from gnudb carry no release ID, so no cover is asked for with them.
            if (job_.request.want_cover && !found.release_id.empty()) cover(found.release_id);
            if (job_.request.want_lyrics) lyrics(found);
        }

    private:
        bool abandoned() const { return s_.abandon_.load(); }

        void deliver(LookupStage stage, LookupAnswer answer) {
            answer.stage = stage;
            answer.disc_id = job_.ids.musicbrainz;
            {
                std::lock_guard lock(s_.mutex_);
                // Checked under the lock that ask and cancel hold while they raise the ticket. If
                // a cancel comes just before, the tickets differ and the answer is dropped; if it
                // comes just after, it clears the queue with the answer in it.
                if (s_.ticket_ != ticket_) return;
                s_.ready_.push_back(std::move(answer));
            }
            host_wake();
        }

        // One line on stderr for a look-up, at the first failure.
        void tell(const std::string& what, const HttpAnswer& answer) {
            if (told_ || answer.failure == "cancelled") return;
            told_ = true;
            const std::string why = !answer.failure.empty() ? answer.failure : "HTTP " + std::to_string(answer.status);
            std::fprintf(stderr, "look-up: %s: %s; the disc keeps its texts\n", what.c_str(), why.c_str());
        }

        // Waits `ms` unless the look-up is abandoned first; false then.
        bool pause(int ms) {
            std::unique_lock lock(s_.mutex_);
            // wait_for gives the predicate's value, true when abandoned, hence the negation. The
            // pause shares wake_ with the idle worker, so ask, cancel and stop all end it early.
            return !s_.wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return s_.abandon_.load(); });
        }

        // A GET; a 503 (the service is busy) is asked once more after a
        // back-off.
        HttpAnswer get(const std::string& url, bool musicbrainz = false) {
            // Runs at most twice, and a second 503 is returned as it is. The retry passes the
            // MusicBrainz spacing again, so a short back-off cannot undercut it.
            for (int attempt = 0;; ++attempt) {
                if (musicbrainz) {
                    // At most one request a second to MusicBrainz, across discs.
                    const auto due = s_.last_musicbrainz_ + std::chrono::milliseconds(timings.musicbrainz_spacing_ms);
                    const auto now = Clock::now();
                    // asked_musicbrainz_ tells a real time from the initial one. The cast drops
                    // fractions, so 250.7 ms left gives 250, and the added 1 makes the wait 251
                    // instead of too short.
                    if (s_.asked_musicbrainz_ && due > now &&
                        !pause(int(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1)) {
                        return {0, {}, "cancelled"};
                    }
                    s_.last_musicbrainz_ = Clock::now();
                    s_.asked_musicbrainz_ = true;
                }
                s_.http_.connect_seconds = timings.connect_seconds;
                s_.http_.total_seconds = timings.total_seconds;
                HttpAnswer answer = s_.http_.get(url, kUserAgent, s_.abandon_);
                if (answer.status != 503 || attempt == 1) return answer;
                if (!pause(timings.backoff_ms)) return {0, {}, "cancelled"};
            }
        }

        // *sure becomes true only on a definite no: a 404, or a readable release list in which no
        // medium carries the disc ID. Other failures leave it false.
        bool musicbrainz(FoundDisc* found, bool* sure) {
            const std::string& id = job_.ids.musicbrainz;
            const std::string url =
                services()->musicbrainz + "/ws/2/discid/" + id + "?inc=recordings+artist-credits+labels&fmt=json";
            HttpAnswer answer = get(url, true);
            if (answer.status == 404) {
                *sure = true;
                return false;
            }
            if (answer.status != 200) {
                tell("MusicBrainz", answer);
                return false;
            }
            DiscFacts facts{id, job_.request.toc.first, audio_tracks(), user_country()};
            switch (musicbrainz_release(answer.body, facts, found)) {
                case ReleaseFound::found: return true;
                case ReleaseFound::none: *sure = true; return false;
                case ReleaseFound::unreadable: break;
            }
            tell("MusicBrainz", {200, {}, "the answer is not the JSON of a disc"});
            return false;
        }

        // Works in two steps: the query turns the CDDB ID and table of contents into a category
        // and disc ID, and the read fetches the entry of the first match.
        bool gnudb(FoundDisc* found, bool* sure) {
            const std::string& contact = VELCORA_LOOKUP_CONTACT;
            const size_t at = contact.find('@');
            const std::string hello = percent_encoded(contact.substr(0, at)) + "+" +
                                      percent_encoded(at == std::string::npos ? "localhost" : contact.substr(at + 1)) +
                                      "+Velcora+" VELCORA_VERSION;
            const std::string base = services()->gnudb + "/~cddb/cddb.cgi?cmd=";
            const std::string tail = "&hello=" + hello + "&proto=6";
            HttpAnswer query =
                get(base + "cddb+query+" + job_.ids.cddb + "+" + plus_joined(job_.ids.cddb_toc) + tail);
            // This is the HTTP status; the CDDB code stands at the start of the body.
            if (query.status != 200) {
                tell("gnudb", query);
                return false;
            }
            std::vector<CddbMatch> matches = cddb_query_matches(query.body);
            // Code 202 means no match and 211 a list of inexact ones, which are not used, so both
            // count as a definite no. Any other reply without a match leaves *sure false.
            if (matches.empty()) {
                *sure = query.body.rfind("202", 0) == 0 || query.body.rfind("211", 0) == 0;
                if (!*sure) tell("gnudb", {200, {}, "the answer is no CDDB query reply"});
                return false;
            }
            HttpAnswer read = get(base + "cddb+read+" + percent_encoded(matches[0].category) + "+" +
                                  percent_encoded(matches[0].disc_id) + tail);
            if (read.status != 200) {
                tell("gnudb", read);
                return false;
            }
            if (cddb_entry(read.body, job_.request.toc.first, found)) return true;
            tell("gnudb", {200, {}, "the answer is no CDDB entry"});
            return false;
        }

        void cover(const std::string& release) {
            HttpAnswer answer = get(services()->cover_art + "/release/" + percent_encoded(release) + "/front-500");
            if (answer.status == 404 || abandoned()) return;  // no cover: nothing to say
            if (answer.status != 200) {
                tell("the Cover Art Archive", answer);
                return;
            }
            LookupAnswer picture;
            std::string problem;
            if (!jacket_from_cover(answer.body, &picture.jacket, &problem)) {
                tell("the Cover Art Archive", {200, {}, problem});
                return;
            }
            deliver(LookupStage::cover, std::move(picture));
        }

        void lyrics(const FoundDisc& found) {
            LookupAnswer answer;
            const LookupToc& toc = job_.request.toc;
            for (const auto& [track, title] : found.track_titles) {
                // With first track 1, track 3 gives index 2. A track below the first gives a
                // negative number that becomes a huge size_t, so the range check drops it too.
                const size_t i = size_t(track - toc.first);
                if (abandoned()) return;
                if (i >= toc.starts.size() || (i < toc.data.size() && toc.data[i])) continue;
                // A track is taken to run to the start of the next one, the last to the lead-out.
                // The length is rounded to the nearest second for the query.
                const int32_t end = i + 1 < toc.starts.size() ? toc.starts[i + 1] : toc.leadout;
                const long seconds = std::lround(double(end - toc.starts[i]) / kSectorsPerSecond);
                HttpAnswer got = get(services()->lrclib + "/api/get?artist_name=" + percent_encoded(found.artist) +
                                     "&track_name=" + percent_encoded(title) + "&album_name=" + percent_encoded(found.title) +
                                     "&duration=" + std::to_string(seconds));
                if (got.status == 404) continue;
                if (got.status != 200) {
                    tell("LRCLIB", got);
                    if (got.status == 0) return;  // the service cannot be reached: no use asking on
                    continue;
                }
                std::string synced = lrclib_synced_lyrics(got.body);
                if (!synced.empty()) answer.lyrics[track] = std::move(synced);
            }
            if (!answer.lyrics.empty() && !abandoned()) deliver(LookupStage::lyrics, std::move(answer));
        }

        int audio_tracks() const {
            const LookupToc& toc = job_.request.toc;
            int count = 0;
            // A track beyond the end of toc.data counts as audio, as it does in lyrics. Three
            // starts with only the third marked as data give 2, which musicbrainz_release compares
            // with a medium's track count.
            for (size_t i = 0; i < toc.starts.size(); ++i) count += i < toc.data.size() && toc.data[i] ? 0 : 1;
            return count;
        }

        Service& s_;
        const Job& job_;
        const uint64_t ticket_;
        bool told_ = false;
    };

    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread worker_;
    HttpClient http_;
    std::atomic<bool> abandon_{false};
    bool quit_ = false;
    uint64_t ticket_ = 0;
    std::optional<Job> job_;
    std::deque<LookupAnswer> ready_;
    // Worker only.
    Clock::time_point last_musicbrainz_{};
    bool asked_musicbrainz_ = false;
};

Service& service() {
    static Service instance;
    return instance;
}

}  // namespace

bool lookup_enabled() { return services().has_value(); }

bool lookup_ask(const LookupRequest& request) {
    if (!lookup_enabled()) return false;
    Job job{request, disc_ids(request.toc)};
    if (job.ids.musicbrainz.empty() || lookup_memory_recent(job.ids.musicbrainz)) return false;
    service().ask(std::move(job));
    return true;
}

void lookup_cancel() {
    if (lookup_enabled()) service().cancel();
}

bool lookup_take(LookupAnswer* answer) {
    if (!lookup_enabled() || !service().take(answer)) return false;
    // Written on the caller's thread and only when the answer is taken, so a look-up cancelled
    // before that leaves nothing in the memory.
    if (answer->stage == LookupStage::nothing) lookup_memory_remember(answer->disc_id);
    return true;
}

void lookup_stop() {
    if (lookup_enabled()) service().stop();
}

void lookup_set_timings(const LookupTimings& t) { timings = t; }
