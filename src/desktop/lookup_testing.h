#pragma once
// Test seams of the look-up service.

// Shorter limits than the program's: the time-outs of a transfer, the
// spacing of MusicBrainz requests and the back-off after a 503.
struct LookupTimings {
    long connect_seconds = 10;
    long total_seconds = 30;
    int musicbrainz_spacing_ms = 1000;
    int backoff_ms = 2000;
};
void lookup_set_timings(const LookupTimings& timings);
