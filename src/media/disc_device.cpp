/*
 * Reads discs through libcdio, from a drive or an image file, and works the drive's tray. Both
 * ways of opening a disc end in read_disc, which builds the table of contents and hands the
 * libcdio handle to a DeviceDisc; that object owns it from then on and reads audio through
 * paranoia. The tray and status functions go by device name and need no open disc. Each public
 * function installs the quiet log handler before its first libcdio call that could report.
 */
#include "media/disc_device.h"
#include "media/disc_device_testing.h"

#include <cdio/cdio.h>
#include <cdio/cdtext.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <cstring>
#include <mutex>

#include "media/text_detection.h"

namespace {

// libcdio reports each failed probe on stderr; ours is one line.
void quiet_log(cdio_log_level_t, const char*) {}

// The disc's CD-Text in its first language, as libcdio gives it: in UTF-8,
// converted from the character set the disc names.
DiscTexts cd_text_of(CdIo_t* cdio, const DiscToc& toc) {
    DiscTexts texts;
    cdtext_t* cdtext = cdio_get_cdtext(cdio);  // belongs to `cdio`
    if (cdtext == nullptr) return texts;
    auto field = [&](cdtext_field_t which, int track) {
        const char* text = cdtext_get_const(cdtext, which, track_t(track));
        return text != nullptr ? std::string(text) : std::string();
    };
    // CD-Text keeps the texts of the whole disc under track 0.
    texts.title = field(CDTEXT_FIELD_TITLE, 0);
    texts.performer = field(CDTEXT_FIELD_PERFORMER, 0);
    for (int track = toc.first; track <= toc.last(); ++track) {
        std::string title = field(CDTEXT_FIELD_TITLE, track);
        if (!title.empty()) texts.track_titles[track] = title;
    }
    retell_latin1_texts(&texts);  // a disc whose CD-Text says Latin-1 of another code page
    return texts;
}

class DeviceDisc final : public DiscSource {
public:
    // The texts are read with toc_, not toc, which has been moved from by then. This needs toc_
    // declared before texts_, as members are initialised in order of declaration.
    DeviceDisc(CdIo_t* cdio, DiscToc toc) : cdio_(cdio), toc_(std::move(toc)), texts_(cd_text_of(cdio, toc_)) {
        drive_ = cdio_cddap_identify_cdio(cdio_, CDDA_MESSAGE_FORGETIT, nullptr);
        // When either step fails, paranoia_ stays null: the disc still has its tracks and texts,
        // but read_audio gives silence.
        if (drive_ != nullptr && cdio_cddap_open(drive_) == 0) {
            paranoia_ = cdio_paranoia_init(drive_);
            // The full mode includes the never-skip bit, so the XOR clears it: every check stays
            // on, but paranoia may give up on a sector it cannot repair instead of retrying
            // without end.
            cdio_paranoia_modeset(paranoia_, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
        }
    }
    ~DeviceDisc() override {
        // Paranoia reads through drive_, and drive_ through cdio_, so they go in that order. The
        // closing call used here leaves cdio_ alone, which is then destroyed just once.
        if (paranoia_ != nullptr) cdio_paranoia_free(paranoia_);
        if (drive_ != nullptr) cdio_cddap_close_no_free_cdio(drive_);
        cdio_destroy(cdio_);
    }
    DeviceDisc(const DeviceDisc&) = delete;
    DeviceDisc& operator=(const DeviceDisc&) = delete;

    const DiscToc& toc() const override { return toc_; }
    DiscTexts texts() const override { return texts_; }

    // Paranoia reads in order; a jump elsewhere costs a seek.
    void read_audio(int32_t first, int sectors, int16_t* stereo) override {
        // Zeroed first, so that each sector passed over or failing below is silence.
        std::memset(stereo, 0, size_t(sectors) * kSectorBytes);
        // The read position and next_ must change together, so one read runs at a time.
        std::lock_guard<std::mutex> hold(lock_);
        if (paranoia_ == nullptr) return;
        for (int i = 0; i < sectors; ++i) {
            int32_t sector = first + i;
            if (!audio_sector(sector)) continue;
            // After sectors 100 to 102, next_ is 103 and a read from 103 goes on without a seek.
            // Its initial -1 matches no audio sector, so the first read seeks.
            if (sector != next_) cdio_paranoia_seek(paranoia_, sector, SEEK_SET);
            int16_t* data = cdio_paranoia_read(paranoia_, nullptr);
            next_ = sector + 1;
            // The data lies in paranoia's own buffer, which the next read may overwrite, hence the
            // copy.
            if (data != nullptr) std::memcpy(stereo + size_t(i) * kFramesPerSector * 2, data, kSectorBytes);
        }
    }

private:
    bool audio_sector(int32_t sector) const {
        if (sector < 0 || sector >= toc_.leadout) return false;
        // Searched from the back, the first track that starts at or before the sector is the one
        // holding it. With starts 0 and 15000, sector 14999 falls to the first track and 15000 to
        // the second.
        for (size_t t = toc_.tracks.size(); t-- > 0;) {
            if (toc_.tracks[t].start <= sector) return (toc_.tracks[t].control & kControlData) == 0;
        }
        return false;
    }

    CdIo_t* cdio_;
    DiscToc toc_;
    DiscTexts texts_;
    cdrom_drive_t* drive_ = nullptr;
    cdrom_paranoia_t* paranoia_ = nullptr;
    int32_t next_ = -1;
    std::mutex lock_;
};

uint8_t control_of(CdIo_t* cdio, track_t track) {
    uint8_t control = cdio_get_track_format(cdio, track) == TRACK_FORMAT_AUDIO ? 0 : kControlData;
    if (cdio_get_track_preemphasis(cdio, track) == CDIO_TRACK_FLAG_TRUE) control |= kControlPreEmphasis;
    if (cdio_get_track_copy_permit(cdio, track) == CDIO_TRACK_FLAG_TRUE) control |= kControlCopyPermitted;
    if (cdio_get_track_channels(cdio, track) == 4) control |= kControlFourChannel;
    return control;
}

// The disc that `cdio` reads; null with `problem` set when it holds none.
std::unique_ptr<DiscSource> read_disc(CdIo_t* cdio, const std::string& source, std::string* problem) {
    // Takes over `cdio` in either case: destroyed here when there is no disc, otherwise by the
    // DeviceDisc.
    track_t first = cdio_get_first_track_num(cdio);
    track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
        cdio_destroy(cdio);
        *problem = source + ": no readable disc in the drive; the drive stays empty";
        return nullptr;
    }
    DiscToc toc;
    toc.first = first;
    for (track_t t = first; t < first + count; ++t) {
        toc.tracks.push_back({int32_t(cdio_get_track_lsn(cdio, t)), control_of(cdio, t)});
    }
    // The lead-out starts right after the last track, so it is the bound audio_sector checks
    // against.
    toc.leadout = int32_t(cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK));
    return std::make_unique<DeviceDisc>(cdio, std::move(toc));
}

}  // namespace

std::unique_ptr<DiscSource> open_disc_device(const std::string& device, std::string* problem) {
    cdio_log_set_handler(quiet_log);
    CdIo_t* cdio = cdio_open(device.c_str(), DRIVER_DEVICE);
    if (cdio == nullptr) {
        *problem = device + ": cannot open the drive; the drive stays empty";
        return nullptr;
    }
    return read_disc(cdio, device, problem);
}

bool disc_device_look(const std::string& device, DriveLook* look) {
    cdio_log_set_handler(quiet_log);
    CdIo_t* cdio = cdio_open(device.c_str(), DRIVER_DEVICE);
    if (cdio == nullptr) return false;
    // A negative answer means the drive could not tell; comparing with 1 counts that as not open,
    // and below as not changed.
    look->tray_open = mmc_get_tray_status(cdio) == 1;
    look->disc_changed = cdio_get_media_changed(cdio) == 1;
    cdio_destroy(cdio);
    return true;
}

namespace {

bool drive_did(driver_return_code_t result, const std::string& device, const char* what, std::string* problem) {
    if (result == DRIVER_OP_SUCCESS) return true;
    *problem = device + ": cannot " + what + " the tray (" + cdio_driver_errmsg(result) + ")";
    return false;
}

}  // namespace

bool disc_device_open_tray(const std::string& device, std::string* problem) {
    cdio_log_set_handler(quiet_log);
    return drive_did(cdio_eject_media_drive(device.c_str()), device, "open", problem);
}

bool disc_device_close_tray(const std::string& device, std::string* problem) {
    cdio_log_set_handler(quiet_log);
    // libcdio takes the driver by pointer and may write the one it picked, so it needs a variable.
    driver_id_t driver = DRIVER_DEVICE;
    return drive_did(cdio_close_tray(device.c_str(), &driver), device, "close", problem);
}

std::unique_ptr<DiscSource> open_disc_device_image(const std::string& image, std::string* problem) {
    cdio_log_set_handler(quiet_log);
    CdIo_t* cdio = nullptr;
    // The first driver that accepts the image wins; the rest are passed over.
    for (driver_id_t driver : {DRIVER_BINCUE, DRIVER_CDRDAO, DRIVER_NRG}) {
        if (cdio == nullptr) cdio = cdio_open(image.c_str(), driver);
    }
    if (cdio == nullptr) {
        *problem = image + ": not a disc image; the drive stays empty";
        return nullptr;
    }
    return read_disc(cdio, image, problem);
}
