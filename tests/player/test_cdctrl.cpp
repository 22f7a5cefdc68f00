#include "player/cdctrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/tok.h"
#include "cd/cdplay.h"
#include "gui/gui.h"
#include "gui/icons.h"
#include "pc/calendar.h"
#include "pc/cdrom.h"
#include "pc/clock.h"
#include "pc/grx.h"
#include "desktop/media_remote.h"
#include "pc/sb16.h"
#include "player/cdlist.h"
#include "sound/sbw.h"
#include "player_window.h"
#include "scratch_dir.h"
#include "segment_reader.h"
#include "test_discs.h"

namespace {

constexpr int kTrackSectors = 4500;  // one minute
constexpr int kTracks = 6;
constexpr int kFrameUs = 13'334;

int screen_pixel(int x, int y) { return grx_framebuffer()[y * 640 + x]; }

// The virtual clock's calendar turns its second at each whole second.
uint64_t calendar_next_second_us_at(uint64_t us) { return (us / 1'000'000 + 1) * 1'000'000; }

class ControlPanel : public testing::Test {
protected:
    // The machine with a disc of six one-minute tracks (or `sheet`), the
    // window's root, its lyrics line and the panels the poll drives.
    void start(const std::string& sheet = "") {
        const std::string cd = sheet.empty() ? make_silent_disc(".", "disc", kTracks, kTrackSectors) : sheet;
        boot_player_window(cd.c_str());
    }
    void TearDown() override { cdrom_shutdown(); }

    // One call of the interval function after `us` of play; CDINFO is unset,
    // so every call polls.
    static void poll_after(uint64_t us) {
        clock_sleep_us(us);
        IntCD();
    }
    // Plays from `hsg` and polls `seconds` later, as if the user had been listening.
    static void listen_from(int hsg, int seconds) {
        CD_Play(hsg, CDL_GetEndPoint());
        poll_after(uint64_t(seconds) * 1'000'000);
    }
    // The disc plays from the first poll on; from then on a poll comes at
    // every tenth call, as with the shipped Velcora.ini.
    void play_and_poll_every_tenth_call() {
        start();
        poll_after(100'000);
        ASSERT_TRUE(cdrom_playing());
        maxtokpal = 0;
        std::string cdinfo = "CDINFO=10";
        TokSetup(cdinfo.data());
        Cdshowloop();
    }
    static void stop_and_poll() {
        CD_Stop();
        poll_after(100'000);
    }

    ScratchDir dir_;
};

// Where the drive plays right after a press: -1 when it does not play.
int playing_at() { return cdrom_playing() ? cdrom_head() : -1; }

TEST_F(ControlPanel, DiscPresentAtStartArrivesAtTheFirstPollAndPlaysTrackOne) {
    start(make_test_disc(".", "mixed", {{3000, true}, {4500}, {4500}}));
    EXPECT_FALSE(cdrom_playing());
    poll_after(100'000);
    EXPECT_EQ(TrackSelect, 1);
    EXPECT_EQ(playing_at(), CDL_GetStartPoint(2)) << "the first audio track, after the data track";
    poll_after(1'000'000);
    EXPECT_EQ(TrackSelect, 2) << "the time display follows the playing track";
}

TEST_F(ControlPanel, SkipButtonsMoveBetweenTracks) {
    const struct {
        const char* what;
        GuiFunc press;
        int playing_track;  // 0: stopped with TrackSelect at `track`
        int track;
        int seconds_in;
        int want_select;
        int want_play_track;  // 0: not playing; -1: plays on where it was
    } cases[] = {
        {"back, 1 s into track 4", Pushbs, 4, 4, 1, 3, 3},
        {"back, 30 s into track 4", Pushbs, 4, 4, 30, 4, 4},
        {"back, on the first track", Pushbs, 1, 1, 1, 1, 1},
        {"back while stopped", Pushbs, 0, 4, 0, 3, 0},
        {"back while stopped on the first track", Pushbs, 0, 1, 0, 1, 0},
        {"forward, in track 2", Pushfs, 2, 2, 5, 3, 3},
        {"forward, on the last track", Pushfs, 6, 6, 5, 6, -1},
        {"forward while stopped", Pushfs, 0, 2, 0, 3, 0},
        {"forward while stopped on the last track", Pushfs, 0, 6, 0, 6, 0},
    };
    start();
    poll_after(100'000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.playing_track != 0) {
            listen_from(CDL_GetStartPoint(c.playing_track), c.seconds_in);
            ASSERT_EQ(TrackSelect, c.playing_track);
        } else {
            stop_and_poll();
            TrackSelect = c.track;
        }
        const int before = playing_at();
        c.press(0, 2);
        EXPECT_EQ(TrackSelect, c.want_select);
        if (c.want_play_track == 0) EXPECT_EQ(playing_at(), -1);
        else if (c.want_play_track == -1) EXPECT_EQ(playing_at(), before);
        else EXPECT_EQ(playing_at(), CDL_GetStartPoint(c.want_play_track));
    }
}

TEST_F(ControlPanel, SearchButtonsJumpTenSecondsFromThePolledPosition) {
    start();
    poll_after(100'000);
    const int end = CDL_GetEndPoint();
    const struct {
        const char* what;
        GuiFunc press;
        int from;
        int want;  // -1: plays on where it was
    } cases[] = {
        {"forward in the middle", Pushfsea, 9000, 9000 + 75 + 750},
        {"forward in the last 10 s", Pushfsea, end - 300, -1},
        {"backward in the middle", Pushbsea, 9000, 9000 + 75 - 750},
        {"backward in the first 10 s", Pushbsea, 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        listen_from(c.from, 1);
        ASSERT_EQ(CD_Locate(), c.from + 75) << "the poll saw the head one second on";
        const int before = playing_at();
        c.press(0, 2);
        EXPECT_EQ(playing_at(), c.want == -1 ? before : c.want);
    }
}

TEST_F(ControlPanel, PauseTwiceResumesWhereThePauseWasMade) {
    start();
    poll_after(100'000);
    stop_and_poll();
    Pushpluse(0, 2);
    EXPECT_EQ(playing_at(), 0) << "no pause since start-up: from the start of the disc";

    listen_from(7000, 3);
    const int paused_at = CD_Locate();
    Pushpluse(0, 2);
    EXPECT_EQ(playing_at(), -1);
    poll_after(2'000'000);
    Pushpluse(0, 2);
    EXPECT_EQ(playing_at(), paused_at);
}

TEST_F(ControlPanel, EjectOpensAPlayingDrivesTrayAndClosesAnOpenOne) {
    start();
    poll_after(100'000);
    ASSERT_TRUE(cdrom_playing());
    PushEject(0, 2);
    EXPECT_TRUE(cdrom_tray_open());
    EXPECT_FALSE(cdrom_playing());
    poll_after(100'000);
    PushEject(0, 2);
    EXPECT_FALSE(cdrom_tray_open());
}

TEST_F(ControlPanel, LoopButtonCyclesTheModesAndTheirIcons) {
    start();
    const void* want_icons[] = {loop_icon1.data(), loop_icon2.data(), loop_icon0.data()};
    for (int press = 0; press < 3; ++press) {
        PushLoopFunc(0, 2);
        EXPECT_EQ(CDL_GetLoopMode(), (press + 1) % 3);
        EXPECT_EQ(obj[ID_ctrl_loop_icon].uni, want_icons[press]) << "press " << press + 1;
    }
    CDL_SetLoopMode(7);
    PushLoopFunc(0, 2);
    EXPECT_EQ(CDL_GetLoopMode(), 7) << "a mode outside the cycle stays";
    EXPECT_EQ(obj[ID_ctrl_loop_icon].uni, loop_icon0.data());
}

TEST_F(ControlPanel, PollDividerComesFromCdinfo) {
    const struct {
        const char* line;  // of Velcora.ini; empty: no CDINFO key
        int calls_per_poll;
    } cases[] = {{"", 1}, {"CDINFO=0", 1}, {"CDINFO=1", 1}, {"CDINFO=abc", 1}, {"CDINFO=10", 10}, {"CDINFO=3", 3}};
    start();
    poll_after(100'000);
    ASSERT_TRUE(cdrom_playing());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        maxtokpal = 0;
        std::string line = c.line;
        if (!line.empty()) TokSetup(line.data());
        Cdshowloop();
        // The head moves while the disc plays: a poll shows as a new cached position.
        int calls = 0;
        for (const int seen = CD_Locate(); CD_Locate() == seen && calls < 20; ++calls) poll_after(100'000);
        EXPECT_EQ(calls, c.calls_per_poll);
    }
}

// The outlook the event loop paces its passes by: while a disc plays every
// poll draws, the calls between polls draw nothing, and the outlook says how
// many of those come next. With the level meter every call measures and draws.
TEST_F(ControlPanel, TheOutlookCountsTheCallsUntilThePollAndTheyDrawNothing) {
    ASSERT_NO_FATAL_FAILURE(play_and_poll_every_tenth_call());
    std::vector<int32_t> quiet;
    for (int call = 0; call < 25; ++call) {
        const IntervalOutlook next = IntCDOutlook();
        EXPECT_FALSE(next.frame_paced);
        const uint64_t drawn = grx_change_count();
        poll_after(10'000);
        EXPECT_EQ(grx_change_count() != drawn, next.quiet_calls == 0) << "call " << call;
        quiet.push_back(next.quiet_calls);
    }
    for (size_t i = 1; i < quiet.size(); ++i) EXPECT_EQ(quiet[i], quiet[i - 1] == 0 ? 9 : quiet[i - 1] - 1) << i;
    std::string sb = "SB=YES";
    TokSetup(sb.data());
    const IntervalOutlook metered = IntCDOutlook();
    EXPECT_EQ(metered.quiet_calls, 0);
    EXPECT_TRUE(metered.frame_paced);
}

// With the meter on and at rest (nothing heard, nothing to fall) its calls
// draw nothing new, and the outlook counts the calls to the poll again; a
// play puts the meter back to drawing at every call.
TEST_F(ControlPanel, TheMeterAtRestLeavesTheCallsToThePollQuiet) {
    setenv("BLASTER", "A220 I5 D1", 1);
    unsetenv("VELCORA_SB");
    start();
    sound_machine_boot();
    for (std::string line : {"SB=YES", "SB_IRQ=5", "SB_DMA=1", "CDINFO=10"}) TokSetup(line.data());
    Cdshowloop();
    in_sb();
    for (int call = 0; call < 10; ++call) poll_after(10'000);  // the first poll: the disc arrives and plays
    ASSERT_TRUE(cdrom_playing());
    EXPECT_TRUE(IntCDOutlook().frame_paced);
    CD_Stop();
    for (int call = 0; call < 140; ++call) poll_after(10'000);  // the bar falls
    std::vector<int32_t> quiet;
    for (int call = 0; call < 20; ++call) {
        const IntervalOutlook next = IntCDOutlook();
        EXPECT_FALSE(next.frame_paced) << "call " << call;
        const std::vector<uint8_t> before(grx_framebuffer(), grx_framebuffer() + 640 * 480);
        poll_after(10'000);
        const bool drew = std::vector<uint8_t>(grx_framebuffer(), grx_framebuffer() + 640 * 480) != before;
        if (next.quiet_calls > 0) {
            EXPECT_FALSE(drew) << "call " << call;
        }
        quiet.push_back(next.quiet_calls);
    }
    EXPECT_EQ(*std::max_element(quiet.begin(), quiet.end()), 9);
    CD_Play(0, CDL_GetEndPoint());
    EXPECT_TRUE(IntCDOutlook().frame_paced);
    ksb_end();
}

// With the drive at rest a poll finds what the one before found: the outlook
// reaches through such polls to the one that draws (the insert message's
// blink; with a disc at rest none), and says when the clock's second turns.
// No call it counts as quiet draws anything before that moment.
TEST_F(ControlPanel, AtRestTheOutlookReachesThroughThePollsThatFindNothingNew) {
    ASSERT_NO_FATAL_FAILURE(play_and_poll_every_tenth_call());
    const auto check = [](const char* what, bool blinks) {
        SCOPED_TRACE(what);
        for (int call = 0; call < 40; ++call) poll_after(10'000);  // the first polls of the state draw it
        std::vector<IntervalOutlook> outlooks;
        std::vector<uint64_t> times;
        std::vector<bool> drew;
        for (int call = 0; call < 300; ++call) {
            outlooks.push_back(IntCDOutlook());
            const std::vector<uint8_t> before(grx_framebuffer(), grx_framebuffer() + 640 * 480);
            poll_after(10'000);
            times.push_back(clock_now_us());
            drew.push_back(std::vector<uint8_t>(grx_framebuffer(), grx_framebuffer() + 640 * 480) != before);
        }
        int reached = 0;
        int blinks_reached = 0;
        for (size_t i = 0; i + 110 < outlooks.size(); ++i) {
            const IntervalOutlook& next = outlooks[i];
            EXPECT_EQ(next.calls_per_poll, 10);
            if (outlooks[i].quiet_calls == 9 && i > 0) {
                // The call before was a poll: the clock shows its second, and the next turns later.
                EXPECT_EQ(next.settled_change_us, calendar_next_second_us_at(times[i - 1])) << "call " << i;
            }
            const int32_t settled = std::max(next.settled_quiet_calls, next.quiet_calls);  // 0: no more than those
            reached = std::max(reached, settled);
            const size_t end = std::min(i + size_t(settled), drew.size() - 1);
            for (size_t j = i; j < end; ++j) {
                if (times[j] < next.settled_change_us) {
                    EXPECT_FALSE(drew[j]) << "call " << j << " of call " << i << "'s outlook";
                }
            }
            if (blinks && times[end] < next.settled_change_us && drew[end]) ++blinks_reached;
        }
        EXPECT_GE(reached, blinks ? 90 : 900) << "polls are reached through";
        if (blinks) {
            EXPECT_GE(blinks_reached, 1) << "the blink is the poll reached";
        }
    };
    CD_Stop();
    check("a disc at rest", false);
    cdrom_load("none");
    check("no disc", true);
}

// Paints over the upper row, so a test sees which cells the next poll draws.
void cover_upper_row() { GrFilledBox(252 + 5, 19, 252 + 220, 19 + 24, 7); }

TEST_F(ControlPanel, PlayingRedrawsOnlyTheFieldsThatChanged) {
    start();
    poll_after(100'000);
    poll_after(100'000);
    int track, minutes, seconds, frames;
    ASSERT_EQ(CDL_LocateHead(&track, &minutes, &seconds, &frames), 0);
    if (frames > 70) poll_after(6 * kFrameUs);  // keep the next frame inside this second
    ASSERT_EQ(CDL_LocateHead(&track, &minutes, &seconds, &frames), 0);
    char want[16];
    std::snprintf(want, sizeof want, "%02d %02d:%02d:%02d", track, minutes, seconds, frames);
    EXPECT_EQ(read_upper_row(screen_pixel), want);

    cover_upper_row();
    poll_after(kFrameUs);
    ASSERT_EQ(CDL_LocateHead(&track, &minutes, &seconds, &frames), 0);
    std::snprintf(want, sizeof want, ".. .. .. %02d", frames);
    EXPECT_EQ(read_upper_row(screen_pixel), want) << "only the frames are drawn again";

    cover_upper_row();
    poll_after(uint64_t(76 - frames) * kFrameUs);  // into the next second
    ASSERT_EQ(CDL_LocateHead(&track, &minutes, &seconds, &frames), 0);
    std::snprintf(want, sizeof want, ".. .. %02d:%02d", seconds, frames);
    EXPECT_EQ(read_upper_row(screen_pixel), want) << "the seconds with their colon, and the frames";
}

}  // namespace

// --- the remote control: media keys and the desktop's media controls ---------

// A command as a media key or the bus gives it, taken by the next call of
// the interval function.
void remote(MediaCommand command, int32_t frames = 0, int track = 0, int value = 0) {
    media_remote_push({.command = command, .frames = frames, .track = track, .value = value});
    IntCD();
}

TEST_F(ControlPanel, RemoteCommandsActAsTheirButtons) {
    enum class Before { playing, paused, stopped };
    const struct {
        const char* what;
        Before before;
        MediaCommand command;
        int32_t frames;
        int want_at;  // where the drive plays after the command: -1 stopped, -2 plays on where it was
    } cases[] = {
        {"play/pause while playing pauses", Before::playing, MediaCommand::play_pause, 0, -1},
        {"play/pause while paused resumes", Before::paused, MediaCommand::play_pause, 0, 3 * kTrackSectors + 75},
        {"play/pause while stopped plays the selected track", Before::stopped, MediaCommand::play_pause, 0,
         3 * kTrackSectors},
        {"play while playing plays on", Before::playing, MediaCommand::play, 0, -2},
        {"play while paused resumes", Before::paused, MediaCommand::play, 0, 3 * kTrackSectors + 75},
        {"pause while stopped stays stopped", Before::stopped, MediaCommand::pause, 0, -1},
        {"stop", Before::playing, MediaCommand::stop, 0, -1},
        {"next", Before::playing, MediaCommand::next, 0, 4 * kTrackSectors},
        {"previous, 1 s in", Before::playing, MediaCommand::previous, 0, 2 * kTrackSectors},
    };
    start();
    poll_after(100'000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Track 4, one second in; a stop away from the last pause's place.
        listen_from(3 * kTrackSectors, c.before == Before::stopped ? 3 : 1);
        if (c.before == Before::paused) Pushpluse(0, 2);
        if (c.before == Before::stopped) Pushstop(0, 2);
        poll_after(100'000);
        const int before = playing_at();
        remote(c.command, c.frames);
        EXPECT_EQ(playing_at(), c.want_at == -2 ? before : c.want_at);
    }
}

// Seeks act from the head the poll has just read, never from one seen
// earlier; a paused play stays paused at the new place; a place outside
// the track shown is no place.
TEST_F(ControlPanel, RemoteSeeksActFromTheHeadJustPolled) {
    enum class Before { playing, paused, stopped };
    constexpr int kTrack4 = 3 * kTrackSectors;
    constexpr int kPlaysOn = -2;
    const struct {
        const char* what;
        Before before;
        MediaCommand command;
        int32_t frames;
        int track;
        int want_head;  // where the head is after the command (kPlaysOn: where the play took it)
        bool want_playing;
    } cases[] = {
        {"10 s on", Before::playing, MediaCommand::seek_by, 750, 0, kTrack4 + 75 + 8 + 750, true},
        {"10 s back, 1 s in: the track's start", Before::playing, MediaCommand::seek_by, -750, 0, kTrack4, true},
        {"past the track's end: the next track", Before::playing, MediaCommand::seek_by, kTrackSectors, 0,
         kTrack4 + kTrackSectors, true},
        {"10 s on while paused stays paused", Before::paused, MediaCommand::seek_by, 750, 0, kTrack4 + 75 + 750,
         false},
        {"10 s on while stopped plays from the track's start", Before::stopped, MediaCommand::seek_by, 750, 0,
         kTrack4 + 750, true},
        {"20 s into the track", Before::playing, MediaCommand::set_position, 1500, 4, kTrack4 + 1500, true},
        {"20 s into it while paused stays paused", Before::paused, MediaCommand::set_position, 1500, 4,
         kTrack4 + 1500, false},
        {"a place in another track", Before::playing, MediaCommand::set_position, 1500, 3, kPlaysOn, true},
        {"a place past the track's end", Before::playing, MediaCommand::set_position, kTrackSectors + 1, 4, kPlaysOn,
         true},
    };
    start();
    poll_after(100'000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Track 4, one second in, and a poll 0.1 s later.
        listen_from(kTrack4, 1);
        if (c.before == Before::paused) Pushpluse(0, 2);
        if (c.before == Before::stopped) Pushstop(0, 2);
        poll_after(100'000);
        const int before = cdrom_head();
        remote(c.command, c.frames, c.track);
        EXPECT_EQ(cdrom_playing(), c.want_playing);
        EXPECT_NEAR(cdrom_head(), c.want_head == kPlaysOn ? before : c.want_head, 1);
        if (c.before != Before::paused) continue;
        Pushpluse(0, 2);
        EXPECT_EQ(playing_at(), c.want_head) << "the pause button resumes from the new place";
    }
}

// The repeat mode set from the remote is the loop button pressed until it
// shows the mode, its icon with it.
TEST_F(ControlPanel, RemoteRepeatModePressesTheLoopButtonToIt) {
    start();
    poll_after(100'000);
    const struct {
        int mode;
        const IconTable* icon;
    } steps[] = {{kLoopDisc, &loop_icon2}, {kLoopTrack, &loop_icon1}, {kLoopTrack, &loop_icon1},
                 {kLoopNone, &loop_icon0}, {7, &loop_icon0}};
    for (const auto& step : steps) {
        remote(MediaCommand::loop, 0, 0, step.mode);
        EXPECT_EQ(CDL_GetLoopMode(), step.mode == 7 ? kLoopNone : step.mode) << step.mode;
        EXPECT_EQ(obj[ID_ctrl_loop_icon].uni, step.icon->data()) << step.mode;
    }
}

// The button shows held down, as under the pointer, for a poll period or
// two, so at least one presented frame shows the press.
TEST_F(ControlPanel, ARemotePressShowsItsButtonHeldDown) {
    start();
    poll_after(100'000);
    poll_after(100'000);  // the poll sees the play the disc's arrival started
    const GuiObject& stop = obj[ID_ctrl_stop_button];
    const int y = (stop.y1 + stop.y2) / 2;
    auto rings = [&] { return std::vector<int>{screen_pixel(stop.x1 + 1, y), screen_pixel(stop.x1 + 2, y)}; };
    const std::vector<int> raised = rings();
    ASSERT_EQ(raised, (std::vector<int>{15, 15}));
    remote(MediaCommand::stop);
    EXPECT_FALSE(cdrom_playing());
    EXPECT_EQ(rings(), (std::vector<int>{stop.c1, stop.c1}));
    IntCD();
    EXPECT_EQ(rings(), raised) << "released at the next poll (CDINFO unset: every call polls)";
}

// Commands wait only briefly: one sent while the panel could not take it (a
// modal dialog was open) is dropped, as a click outside the dialog is.
TEST_F(ControlPanel, ARemoteCommandNotTakenInHalfASecondIsDropped) {
    start();
    poll_after(100'000);
    poll_after(100'000);
    ASSERT_TRUE(cdrom_playing());
    media_remote_push({.command = MediaCommand::stop});
    poll_after(600'000);
    EXPECT_TRUE(cdrom_playing());
    media_remote_push({.command = MediaCommand::stop});
    poll_after(400'000);
    EXPECT_FALSE(cdrom_playing());
}
