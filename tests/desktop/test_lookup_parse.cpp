// The readers of the look-up services' answers and the disc IDs: what each
// takes from a well-formed answer, and that a broken one gives nothing.
#include <discid/discid.h>
#include <gtest/gtest.h>

#include "desktop/disc_id.h"
#include "desktop/lookup_parse.h"
#include "lookup_answers.h"

namespace {

const std::string kDiscId = "lwHl8fGzJyLXQR33ug60E8jhf4k-";

DiscFacts facts(int tracks = 2, const std::string& country = "") { return {kDiscId, 1, tracks, country}; }

AnswerRelease release(const std::string& id, const std::string& country, std::vector<std::string> tracks,
                      const std::string& disc = kDiscId) {
    AnswerRelease r;
    r.id = id;
    r.country = country;
    r.tracks = std::move(tracks);
    r.disc_id = disc;
    return r;
}

// The CDDB ID as the CDDB protocol defines it, written out here apart from
// the code: the digit sums of the tracks' start seconds (lead-in counted),
// the disc's seconds, the track count.
std::string cddb_id_by_hand(const std::vector<int>& offsets_with_leadin, int leadout_with_leadin) {
    auto digit_sum = [](int n) {
        int sum = 0;
        for (; n > 0; n /= 10) sum += n % 10;
        return sum;
    };
    int n = 0;
    for (int offset : offsets_with_leadin) n += digit_sum(offset / 75);
    const int seconds = leadout_with_leadin / 75 - offsets_with_leadin[0] / 75;
    char id[9];
    std::snprintf(id, sizeof id, "%08x", unsigned((n % 0xFF) << 24 | seconds << 8 | int(offsets_with_leadin.size())));
    return id;
}

std::string musicbrainz_id_of(int first, int last, std::vector<int> offsets) {
    DiscId* disc = discid_new();
    discid_put(disc, first, last, offsets.data());
    std::string id = discid_get_id(disc);
    discid_free(disc);
    return id;
}

}  // namespace

// The release chosen: one whose medium lists the disc; the user's country
// with the disc's track count before the first; its texts as the disc's.
TEST(LookupParse, MusicBrainzChoosesTheReleaseOfThisDisc) {
    AnswerRelease other_disc = release("other", "JP", {"x", "y"}, "someOtherDiscId0000000000000-");
    AnswerRelease first = release("first", "US", {"One", "Two"});
    AnswerRelease japanese = release("japan", "JP", {"Ichi", "Ni"});
    AnswerRelease japanese_bonus = release("bonus", "JP", {"Ichi", "Ni", "Bonus"});
    japanese.credit = {{"Mira Solen", " feat. "}, {"Ode", " & "}, {"Kai", ""}};
    const std::string answer = musicbrainz_answer(kDiscId, {other_disc, first, japanese_bonus, japanese});
    const struct {
        std::string country;
        std::string chosen;
    } cases[] = {{"JP", "japan"}, {"US", "first"}, {"", "first"}, {"DE", "first"}};
    for (const auto& c : cases) {
        FoundDisc found;
        ASSERT_EQ(musicbrainz_release(answer, facts(2, c.country), &found), ReleaseFound::found) << c.country;
        EXPECT_EQ(found.release_id, c.chosen) << c.country;
    }
    FoundDisc found;
    ASSERT_EQ(musicbrainz_release(answer, facts(2, "JP"), &found), ReleaseFound::found);
    EXPECT_EQ(found.title, "Night Harbour");
    EXPECT_EQ(found.artist, "Mira Solen feat. Ode & Kai");
    EXPECT_EQ(found.label, "Lantern Records");
    EXPECT_EQ(found.date, "2003-10-27");
    EXPECT_EQ(found.track_titles, (std::map<int, std::string>{{1, "Ichi"}, {2, "Ni"}}));
    // A disc whose first track is 3 numbers the titles from it.
    DiscFacts later = facts();
    later.first_track = 3;
    ASSERT_EQ(musicbrainz_release(answer, later, &found), ReleaseFound::found);
    EXPECT_EQ(found.track_titles.begin()->first, 3);
}

// Nothing for this disc, or nothing readable: nothing found, no throw.
TEST(LookupParse, MusicBrainzBrokenAnswersFindNothing) {
    const std::string good = musicbrainz_answer(kDiscId, {release("r", "US", {"One", "Two"})});
    const struct {
        std::string answer;
        ReleaseFound result;
    } cases[] = {
        {"", ReleaseFound::unreadable},
        {"not json", ReleaseFound::unreadable},
        {good.substr(0, good.size() / 2), ReleaseFound::unreadable},
        {"{\"releases\":7}", ReleaseFound::unreadable},
        {"[1,2,3]", ReleaseFound::unreadable},
        {"{\"error\":\"Not Found\",\"help\":\"For usage, please see the service's documentation\"}",
         ReleaseFound::unreadable},
        {musicbrainz_answer(kDiscId, {release("r", "US", {"One"}, "anotherDisc")}), ReleaseFound::none},
        {"{\"releases\":[{\"media\":[{\"discs\":[{\"id\":5}]}]}]}", ReleaseFound::none},
    };
    for (const auto& c : cases) {
        FoundDisc found;
        EXPECT_EQ(musicbrainz_release(c.answer, facts(), &found), c.result) << c.answer.substr(0, 60);
    }
    // Members of the wrong type are left out, the rest is read.
    FoundDisc found;
    ASSERT_EQ(musicbrainz_release(
        "{\"releases\":[{\"title\":5,\"artist-credit\":\"x\",\"media\":[{\"discs\":[{\"id\":\"" + kDiscId +
            "\"}],\"tracks\":[{\"position\":1,\"title\":null,\"recording\":{\"title\":\"From recording\"}},7]}]}]}",
        facts(), &found), ReleaseFound::found);
    EXPECT_EQ(found.title, "");
    EXPECT_EQ(found.track_titles, (std::map<int, std::string>{{1, "From recording"}}));
}

// Texts as the library can hold them: the blanks around them go; one with
// a line break or another control character (which would break the
// library's lines) is left out, as the disc's own texts are.
TEST(LookupParse, TextsWithControlCharactersAreLeftOut) {
    AnswerRelease r = release("r", "US", {"  Padded  ", "Two\r\n##", "Three\x01", "\xc2\x85Next line"});
    r.title = "Title\nInjected";
    r.label = " Label ";
    FoundDisc found;
    ASSERT_EQ(musicbrainz_release(musicbrainz_answer(kDiscId, {r}), facts(4), &found), ReleaseFound::found);
    EXPECT_EQ(found.title, "");
    EXPECT_EQ(found.label, "Label");
    EXPECT_EQ(found.track_titles, (std::map<int, std::string>{{1, "Padded"}}));
    ASSERT_TRUE(cddb_entry(cddb_read_reply("rock", "1", " A / B\x01", "", {"x\x7f", " y "}), 1, &found));
    EXPECT_EQ(found.title, "");
    EXPECT_EQ(found.artist, "A");
    EXPECT_EQ(found.track_titles, (std::map<int, std::string>{{2, "y"}}));
}

TEST(LookupParse, CddbQueryRepliesAndEntries) {
    const struct {
        std::string reply;
        std::vector<std::string> ids;
    } queries[] = {
        {"200 rock 1a02a603 Mira Solen / Night Harbour\r\n", {"rock/1a02a603"}},
        {"210 Found exact matches, list follows (until terminating `.')\r\nrock 1a02a603 A / B\r\n"
         "misc 1a02a604 C / D\r\n.\r\n",
         {"rock/1a02a603", "misc/1a02a604"}},
        {"211 Found inexact matches, list follows (until terminating `.')\r\nrock 1a02a603 A / B\r\n.\r\n", {}},
        {"202 No match for disc ID 1a02a603.\r\n", {}},
        {"500 Command syntax error\r\n", {}},
        {"", {}},
    };
    for (const auto& q : queries) {
        std::vector<std::string> ids;
        for (const CddbMatch& m : cddb_query_matches(q.reply)) ids.push_back(m.category + "/" + m.disc_id);
        EXPECT_EQ(ids, q.ids) << q.reply;
    }
    FoundDisc found;
    std::string entry = cddb_read_reply("rock", "1a02a603", "Mira Solen / Night Harbour", "2003", {"One", "Tw"});
    entry.insert(entry.find("EXTD"), "TTITLE1=o\r\n");  // a title over two lines
    ASSERT_TRUE(cddb_entry(entry, 1, &found));
    EXPECT_EQ(found.artist, "Mira Solen");
    EXPECT_EQ(found.title, "Night Harbour");
    EXPECT_EQ(found.date, "2003");
    EXPECT_EQ(found.track_titles, (std::map<int, std::string>{{1, "One"}, {2, "Two"}}));
    // No " / ": the text is both; Latin-1 bytes are read as such.
    ASSERT_TRUE(cddb_entry(cddb_read_reply("misc", "1", "Caf\xe9", "", {"x"}), 1, &found));
    EXPECT_EQ(found.artist, "Caf\xc3\xa9");
    EXPECT_EQ(found.title, "Caf\xc3\xa9");
    for (const std::string& bad : {std::string("401 No such CD entry in database.\r\n"), std::string("210 x y\r\n.\r\n"),
                                  std::string()}) {
        EXPECT_FALSE(cddb_entry(bad, 1, &found)) << bad;
    }
}

TEST(LookupParse, LrclibSyncedLyrics) {
    EXPECT_EQ(lrclib_synced_lyrics(lrclib_answer("One", "A", "B", 200, "[00:01.00]la\n[00:02.00]lo")),
              "[00:01.00]la\n[00:02.00]lo");
    for (const std::string& none : {std::string("{\"instrumental\":true,\"syncedLyrics\":\"[00:01.00]x\"}"),
                                   std::string("{\"plainLyrics\":\"only plain\",\"syncedLyrics\":null}"),
                                   std::string("{\"syncedLyrics\":"), std::string("null"), std::string()}) {
        EXPECT_EQ(lrclib_synced_lyrics(none), "") << none;
    }
}

// The IDs of a table of contents in HSG addresses: libdiscid's of the Red
// Book offsets (2 s of lead-in added); an enhanced CD's data track left out
// of the MusicBrainz ID with its session gap, counted in the CDDB ID.
TEST(LookupParse, DiscIdsFromTheDrivesTable) {
    LookupToc audio{1, {0, 15000, 30012}, {}, 45077};
    DiscIds ids = disc_ids(audio);
    EXPECT_EQ(ids.musicbrainz, musicbrainz_id_of(1, 3, {45227, 150, 15150, 30162}));
    EXPECT_EQ(ids.cddb, cddb_id_by_hand({150, 15150, 30162}, 45227));
    EXPECT_EQ(ids.cddb_toc, "3 150 15150 30162 603");

    LookupToc enhanced{1, {0, 15000, 40000}, {false, false, true}, 60000};
    ids = disc_ids(enhanced);
    EXPECT_EQ(ids.musicbrainz, musicbrainz_id_of(1, 2, {40000 - 11400 + 150, 150, 15150}));
    EXPECT_EQ(ids.cddb, cddb_id_by_hand({150, 15150, 40150}, 60150));

    EXPECT_EQ(disc_ids(LookupToc{}).musicbrainz, "");
}
