#include "pc/cdrom.h"
#include "pc/cdrom_testing.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/bios.h"
#include "pc/cd_audio.h"
#include "pc/clock.h"
#include "pc/drive_disc_info.h"
#include "media/disc_device.h"
#include "media/disc_folder.h"
#include "media/deemphasis.h"
#include "media/disc_image.h"
#include "media/disc_text_sources.h"
#include "media/embedded_sheet.h"
#include "media/disc_texts.h"
#include "media/lyrics_in_tags.h"

namespace {

// What the drive loads at each closing of its tray.
struct Contents {
    std::vector<std::string> discs;  // sheets and album folders; a changer cycles through them
    size_t next = 0;
    std::string device;
    std::string source;  // the sheet or folder named, to be remembered once it gives a disc
};

struct Play {
    bool running = false;
    int32_t start = 0;
    int32_t sectors = 0;
    uint64_t began_us = 0;
};

// A disc inserted in place of another waits at the open tray until a
// disc-information request has found the drive empty, so the system sees the
// old disc go before the new one comes; if none asks in time the tray closes
// anyway, as a drive's tray closes by itself.
constexpr uint64_t kInsertWaitUs = 2'000'000;
// A real drive's disc can change without the program: by the drive's own
// eject button, a tray pushed in, a slot-loading drive. The drive is looked
// at once a second of the machine's clock.
constexpr uint64_t kDriveLookUs = 1'000'000;

Contents contents;
DiscLoadedListener disc_loaded = nullptr;
bool tray_open = false;
bool closing_by_itself = false;
uint64_t close_by_us = 0;
// A disc left the drive and no disc-information request has found it empty since.
bool gone_unseen = false;
std::shared_ptr<DiscSource> disc;
std::string disc_path;  // the sheet or album folder it came from
Play play;
int32_t head = 0;
// The drive's output stage de-emphasises flagged tracks (cdrom_set_deemphasis).
std::atomic<bool> deemphasis{true};
DriveMechanics mechanics{open_disc_device, disc_device_look, disc_device_open_tray, disc_device_close_tray};
uint64_t drive_looked_us = 0;

void report(const std::string& problem) { std::fprintf(stderr, "cdrom: %s\n", problem.c_str()); }

bool is_folder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Contents contents_of(const std::string& setting) {
    Contents found;
    if (setting.empty() || setting == "none") return found;
    struct stat info;
    if (is_folder(setting)) {
        std::vector<std::string> problems;
        found.discs = discs_in_folder(setting, &problems);
        for (const std::string& problem : problems) report(problem);
    } else if (stat(setting.c_str(), &info) == 0 && (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode))) {
        found.device = setting;
    } else {
        found.discs.push_back(setting);
    }
    if (found.device.empty()) found.source = setting;
    return found;
}

// A single sound file is a disc of one track, unless it carries its sheet
// inside, which gives the disc of its tracks.
std::unique_ptr<DiscSource> open_named_disc(const std::string& path, std::vector<std::string>* problems) {
    if (is_folder(path)) return open_disc_folder(path, problems);
    std::string inside;
    if (is_sound_file(path) && !(may_carry_sheet(path) && embedded_sheet_of(path, &inside))) {
        return open_disc_files(path, {path}, problems);
    }
    return open_disc_image(path, problems);
}

void load_next() {
    disc.reset();
    disc_path.clear();
    head = 0;
    play = {};
    if (!contents.discs.empty()) {
        const std::string& path = contents.discs[contents.next];
        disc_path = path;
        contents.next = (contents.next + 1) % contents.discs.size();
        std::vector<std::string> problems;
        disc = with_deemphasis(open_named_disc(path, &problems), &deemphasis);
        for (const std::string& problem : problems) report(problem);
        if (disc != nullptr && disc_loaded != nullptr) disc_loaded(contents.source.c_str());
    } else if (!contents.device.empty()) {
        std::string problem;
        disc = with_deemphasis(mechanics.read(contents.device, &problem), &deemphasis);
        if (!problem.empty()) report(problem);
    }
}

// The head moves with the clock; a play past its last sector has ended.
uint64_t catch_up_play() {
    uint64_t now = clock_now_us();
    cd_audio_advance(now);
    if (play.running) {
        uint64_t moved = (now - play.began_us) * kSectorsPerSecond / 1000000;
        if (moved >= uint64_t(play.sectors)) {
            play.running = false;
            head = play.start + play.sectors;
        } else {
            head = play.start + int32_t(moved);
        }
    }
    return now;
}

void halt(uint64_t now) {
    if (!play.running) return;
    play.running = false;
    cd_audio_stop(now);
}

// The tray as the system sees it opens: a play stops and the disc is gone.
void open_tray() {
    halt(catch_up_play());
    if (!tray_open && disc != nullptr) gone_unseen = true;
    tray_open = true;
    closing_by_itself = false;
    disc.reset();
}

void close_tray() {
    closing_by_itself = false;
    if (!tray_open) return;
    tray_open = false;
    load_next();
}

// A disc changed by hand in a real drive: a tray that stands open is open,
// one pushed in is closed, and a disc swapped under a closed tray passes
// through the empty drive as an inserted disc does.
void look_at_the_drive(uint64_t now) {
    if (contents.device.empty() || now - drive_looked_us < kDriveLookUs) return;
    drive_looked_us = now;
    DriveLook look;
    if (!mechanics.look(contents.device, &look)) return;
    if (look.tray_open) {
        if (!tray_open) open_tray();
    } else if (tray_open && !closing_by_itself) {
        close_tray();
    } else if (look.disc_changed && !tray_open) {
        open_tray();
        closing_by_itself = true;
        close_by_us = now + kInsertWaitUs;
    }
}

// The tray of an inserted disc closes by itself once its time has come.
void settle_tray() {
    const uint64_t now = clock_now_us();
    if (closing_by_itself && now >= close_by_us) close_tray();
    look_at_the_drive(now);
}

uint64_t catch_up() {
    settle_tray();
    return catch_up_play();
}

}  // namespace

void cdrom_set_disc_listener(DiscLoadedListener listener) { disc_loaded = listener; }

void cdrom_set_drive_mechanics(const DriveMechanics& replacement) { mechanics = replacement; }

void cdrom_set_deemphasis(bool on) { deemphasis = on; }

void cdrom_load(const char* setting) {
    halt(catch_up());
    contents = contents_of(setting != nullptr ? setting : "");
    tray_open = false;
    closing_by_itself = false;
    gone_unseen = false;  // the drive starts afresh
    load_next();
}

// A real drive's tray moves with the program's; a drive that refuses says
// so, and the system's drive opens or closes all the same.
void cdrom_eject() {
    catch_up();
    std::string problem;
    if (!tray_open && !contents.device.empty() && !mechanics.open_tray(contents.device, &problem)) report(problem);
    open_tray();
}

void cdrom_close_tray() {
    std::string problem;
    if (tray_open && !contents.device.empty() && !mechanics.close_tray(contents.device, &problem)) report(problem);
    close_tray();
}

void cdrom_insert(const char* path) {
    catch_up();
    open_tray();
    contents = contents_of(path != nullptr ? path : "");
    if (!gone_unseen) {
        cdrom_close_tray();
        return;
    }
    closing_by_itself = true;
    close_by_us = clock_now_us() + kInsertWaitUs;
}

bool cdrom_tray_open() {
    settle_tray();
    return tray_open;
}

const DiscToc* cdrom_toc() {
    settle_tray();
    return tray_open || disc == nullptr ? nullptr : &disc->toc();
}

const DiscToc* cdrom_disc_info() {
    if (closing_by_itself && !gone_unseen) close_tray();
    const DiscToc* toc = cdrom_toc();
    if (toc == nullptr) gone_unseen = false;
    return toc;
}

DiscTexts drive_disc_texts() {
    if (cdrom_toc() == nullptr) return {};
    std::vector<std::string> problems;
    std::string name = disc_path.empty() ? contents.device : disc_path;
    DiscTexts texts = disc_texts_in_sjis(disc->texts(), name, utf8_to_sjis, &problems);
    for (const std::string& problem : problems) report(problem);
    return texts;
}

DiscTexts drive_disc_texts_looked_up(const DiscTexts& utf8, const std::string& source) {
    DiscTexts offered = utf8;
    offered.title_source = offered.performer_source = TextSource::lookup;
    for (const auto& [t, title] : offered.track_titles) offered.track_title_sources[t] = TextSource::lookup;
    const DiscTexts joined = with_stronger_texts(cdrom_toc() != nullptr ? disc->texts() : DiscTexts{}, offered);
    DiscTexts taken;
    if (joined.title_source == TextSource::lookup) taken.title = joined.title;
    if (joined.performer_source == TextSource::lookup) taken.performer = joined.performer;
    for (const auto& [t, title] : joined.track_titles) {
        if (track_title_source(joined, t) == TextSource::lookup) taken.track_titles[t] = title;
    }
    std::vector<std::string> problems;
    DiscTexts sjis = disc_texts_in_sjis(taken, source, utf8_to_sjis, &problems);
    for (const std::string& problem : problems) std::fprintf(stderr, "look-up: %s\n", problem.c_str());
    return sjis;
}

std::map<int, LrcFile> drive_disc_lyrics() {
    if (cdrom_toc() == nullptr) return {};
    std::vector<std::string> problems;
    std::string sheet = is_folder(disc_path) ? std::string() : disc_path;
    std::map<int, LrcFile> found = lrc_files_beside(disc->track_files(), sheet, &problems);
    for (const std::string& problem : problems) report(problem);
    found.merge(lrc_in_tags(disc->track_files()));  // a file beside the track wins
    return found;
}

std::string drive_disc_name() {
    if (cdrom_toc() == nullptr || disc_path.empty()) return {};
    std::string path = disc_path;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string leaf = path.substr(path.find_last_of('/') + 1);
    size_t dot = leaf.find_last_of('.');
    return is_folder(disc_path) || dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot);
}

DriveAnswer cdrom_play(int32_t start, int32_t sectors) {
    uint64_t now = catch_up();
    if (cdrom_toc() == nullptr) return DriveAnswer::not_ready;
    int32_t leadout = disc->toc().leadout;
    if (start < 0 || start >= leadout) return DriveAnswer::general_failure;
    halt(now);
    head = start;
    sectors = std::min(sectors, leadout - start);
    if (sectors <= 0) return DriveAnswer::done;
    play = {true, start, sectors, now};
    cd_audio_play(disc, start, sectors, now);
    return DriveAnswer::done;
}

DriveAnswer cdrom_stop() {
    uint64_t now = catch_up();
    if (cdrom_toc() == nullptr) return DriveAnswer::not_ready;
    halt(now);
    return DriveAnswer::done;
}

bool cdrom_playing() {
    catch_up();
    return play.running;
}

int32_t cdrom_head() {
    catch_up();
    return head;
}

bool cdrom_answers_hold() {
    catch_up();
    return contents.device.empty() && !play.running && !closing_by_itself && !gone_unseen;
}
