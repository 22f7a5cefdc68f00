// Names of discs as the desktop gives them, to what the drive takes.
#include <gtest/gtest.h>

#include <string>

#include "desktop/disc_uri.h"

namespace {

struct Case {
    const char* name;
    const char* disc;  // nullptr: refused
};

}  // namespace

// Relative names are joined to the start folder and ".." is resolved, so "../other/album.cue" from
// "/start" becomes "/other/album.cue". File URIs match their scheme in any case, accept an empty
// host or localhost, and are percent-decoded; a broken escape or an encoded NUL is refused.
TEST(DiscUri, NamesBecomeWhatTheDriveTakes) {
    const Case cases[] = {
        {"album.cue", "/start/album.cue"},
        {"../other/album.cue", "/other/album.cue"},
        {"/music/My Album", "/music/My Album"},
        {"-", "/start/-"},
        {"file:///music/My%20Album/a%2Bb.cue", "/music/My Album/a+b.cue"},
        {"FILE://localhost/music/x.flac", "/music/x.flac"},
        {"file:///music/%E3%82%A2.cue", "/music/\xE3\x82\xA2.cue"},
        {"cdda://sr0", "/dev/sr0"},
        {"cdda://sr0/", "/dev/sr0"},
        {"cdda:///dev/sr1", "/dev/sr1"},
        {"cdda://", "/dev/cdrom"},
        {"", nullptr},
        {"file://server/music/x.cue", nullptr},
        {"file:///music/%2", nullptr},
        {"file:///music/%zz.cue", nullptr},
        {"file:///music/a%00.cue", nullptr},
        {"cdda://../etc", nullptr},
        {"cdda://sr0/x", nullptr},
        {"http://example.org/a.cue", nullptr},
        {"smb://host/share/a.cue", nullptr},
    };
    for (const Case& c : cases) {
        std::string disc, problem;
        const bool named = disc_from_name(c.name, "/start", &disc, &problem);
        EXPECT_EQ(named, c.disc != nullptr) << c.name << ": " << problem;
        if (c.disc != nullptr) {
            EXPECT_EQ(disc, c.disc) << c.name;
        } else {
            // A refusal has to come with a message saying why.
            EXPECT_NE(problem, "") << c.name;
        }
    }
}

TEST(DiscUri, AFileUriOfAnyPathNamesThatPathAgain) {
    // These paths hold characters with a meaning in URIs, including a bare percent sign, which
    // must itself be escaped or decoding would misread it.
    for (const char* path : {"/music/My Album/a+b #1 100%.cue", "/music/\xE3\x82\xA2?.cue", "/dev/sr0"}) {
        const std::string uri = file_uri_of(path);
        EXPECT_EQ(uri.find_first_of(" #?"), std::string::npos) << uri << ": a URI carries no blank, fragment or query";
        std::string disc, problem;
        // The path is absolute, so the start folder must not show up in the result.
        ASSERT_TRUE(disc_from_name(uri, "/elsewhere", &disc, &problem)) << uri << ": " << problem;
        EXPECT_EQ(disc, path) << uri;
    }
}

TEST(DiscUri, AQueryValueKeepsOnlyTheUnreservedCharacters) {
    // Encoding works byte by byte, so one UTF-8 character of three bytes becomes three escapes.
    EXPECT_EQ(percent_encoded("Az09-._~ a/b&c=d+\xE3\x82\xA2"), "Az09-._~%20a%2Fb%26c%3Dd%2B%E3%82%A2");
    // The second argument names a character to leave as it is; without it the slash becomes %2F,
    // as above.
    EXPECT_EQ(percent_encoded("/a b", '/'), "/a%20b");
}
