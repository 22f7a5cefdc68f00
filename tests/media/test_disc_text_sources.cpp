// Texts from several sources: the strongest source's text wins, text by
// text; names as titles.
#include "media/disc_text_sources.h"

#include <gtest/gtest.h>

namespace {

// The number goes only where the cases treat it as a track number: "04.flac" leaves an empty
// title, while "1979.mp3" and "2Pac Tribute.flac" keep their digits. Underscores turn into blanks
// in "07_night_train", but stay in "07 night_train", which has a real blank.
TEST(TitleOfName, NumbersSeparatorsAndExtensionsGo) {
    const struct {
        const char* path;
        // False for a folder's name: "1999 - Live" then keeps its leading number, which a file's
        // "03 - Intro" loses.
        bool file;
        const char* title;
    } cases[] = {
        {"music/03 - Intro.flac", true, "Intro"},
        {"music/1-03. Intro.mp3", true, "Intro"},
        {"03.Intro.ogg", true, "Intro"},
        {"07_night_train.wav", true, "night train"},
        {"07 night_train.wav", true, "night_train"},
        {"01) Opening.flac", true, "Opening"},
        {"2Pac Tribute.flac", true, "2Pac Tribute"},
        {"1979.mp3", true, "1979"},
        {"04.flac", true, ""},
        {"04 - .flac", true, ""},
        {"No Number.opus", true, "No Number"},
        {"Album.Title.Has.Dots.flac", true, "Album.Title.Has.Dots"},
        {"/music/Night Drive/", false, "Night Drive"},
        {"1999 - Live", false, "1999 - Live"},
        {"caf\xe9.flac", true, "caf\xc3\xa9"},  // a Latin-1 name
    };
    for (const auto& c : cases) EXPECT_EQ(title_of_name(c.path, c.file), c.title) << c.path;
}

// A look-up's answer replaces names but not tags; a name fills only what
// nobody else says.
TEST(StrongerTexts, EachTextFromItsStrongestSource) {
    DiscTexts disc;
    disc.title = "Folder Name";
    disc.title_source = TextSource::name;
    disc.track_titles = {{1, "Tagged"}, {2, "file name"}};
    // Track 1 has no entry here on purpose: a title without one counts as the disc's own, the
    // strongest source in this test.
    disc.track_title_sources = {{2, TextSource::name}};
    DiscTexts answer;
    answer.title = "Real Title";
    answer.performer = "Real Band";
    answer.track_titles = {{1, "Looked Up 1"}, {2, "Looked Up 2"}, {3, "Looked Up 3"}};
    answer.title_source = answer.performer_source = TextSource::lookup;
    // Without these entries the answer's titles would pass for the disc's own texts.
    for (int t : {1, 2, 3}) answer.track_title_sources[t] = TextSource::lookup;

    DiscTexts joined = with_stronger_texts(disc, answer);
    EXPECT_EQ(joined.title, "Real Title");
    EXPECT_EQ(joined.title_source, TextSource::lookup);
    EXPECT_EQ(joined.performer, "Real Band");
    // Track 1's tag holds against the look-up, track 2's file name gives way, and track 3, which
    // the disc lacked, is added.
    EXPECT_EQ(joined.track_titles, (std::map<int, std::string>{{1, "Tagged"}, {2, "Looked Up 2"}, {3, "Looked Up 3"}}));
    EXPECT_EQ(track_title_source(joined, 1), TextSource::disc);
    EXPECT_EQ(track_title_source(joined, 2), TextSource::lookup);

    // Names after the answer change nothing it gave.
    DiscTexts names;
    names.title = "Folder Name";
    names.title_source = TextSource::name;
    names.track_titles = {{4, "only a name"}};
    names.track_title_sources = {{4, TextSource::name}};
    // The earlier result goes in as the first argument, so its recorded sources must still rank
    // its texts: the looked-up title beats the folder's name.
    DiscTexts again = with_stronger_texts(joined, names);
    EXPECT_EQ(again.title, "Real Title");
    EXPECT_EQ(again.track_titles.at(4), "only a name");
    // The source travels with the text, so a later look-up could still replace this title.
    EXPECT_EQ(track_title_source(again, 4), TextSource::name);
}

}  // namespace
