// Rips as users keep them, faults and all. A track's length is what its
// file's decoder delivers, not what a header claims: MP3s with wrong,
// missing or misplaced tags, FLACs whose STREAMINFO says nothing or too
// much, WAVE chunks that lie. And the decoders' libraries say nothing on
// stderr about any of them.
#include <gtest/gtest.h>
#include <mpg123.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/audio_file.h"
#include "media/disc_folder.h"
#include "media/sound_decoder.h"
#include "pc/cdrom.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "scratch_dir.h"
#include "sheet_helpers.h"
#include "sound_files.h"

namespace {

constexpr int64_t kSecond = 44100;

void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// An MP3 as LAME makes one, from a 1 kHz tone of `frames` frames.
void write_mp3(const std::string& path, int64_t frames, const std::string& lame_options) {
    ASSERT_TRUE(write_sound_file("tone.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, frames, 1000, 0}));
    run("lame --quiet " + lame_options + " tone.wav '" + path + "'");
}

// What libmpg123 delivers when it decodes the whole file in order, without
// a scan (as a plain player does).
int64_t mp3_frames_decoded(const std::string& path) {
    mpg123_init();
    mpg123_handle* stream = mpg123_new(nullptr, nullptr);
    mpg123_param(stream, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    mpg123_param(stream, MPG123_RESYNC_LIMIT, -1, 0);
    int64_t samples = 0;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(stream, path.c_str()) == MPG123_OK && mpg123_getformat(stream, &rate, &channels, &encoding) == MPG123_OK) {
        std::vector<unsigned char> block(1 << 16);
        size_t done = 0;
        int result;
        while ((result = mpg123_read(stream, block.data(), block.size(), &done)) == MPG123_OK || result == MPG123_NEW_FORMAT) {
            samples += int64_t(done);
        }
        samples += int64_t(done);
        samples /= channels * mpg123_encsize(encoding);
    }
    mpg123_delete(stream);
    return samples;
}

void truncate_to(const std::string& path, double part) {
    std::filesystem::resize_file(path, uintmax_t(double(std::filesystem::file_size(path)) * part));
}

int64_t frames_of(const std::string& path) {
    std::string error;
    std::unique_ptr<AudioFile> file = AudioFile::open(path, &error);
    EXPECT_NE(file, nullptr) << path << ": " << error;
    return file ? file->frames() : -1;
}

// A LAME tag's delay and padding are cut, so a whole file is as long as its
// source; a file cut short, one without a Xing tag, one behind junk are as
// long as their decoded audio, whatever their first frame says.
TEST(TrueLengths, Mp3LengthsAreTheFramesDecoded) {
    ScratchDir dir;
    const int64_t source = 5 * kSecond + 123;
    write_mp3("whole.mp3", source, "--cbr -b 128");
    EXPECT_EQ(frames_of("whole.mp3"), source);

    write_mp3("cut.mp3", source, "--cbr -b 128");
    truncate_to("cut.mp3", 0.4);
    write_mp3("vbr-no-tag.mp3", source, "-V 6 -t");
    write_mp3("vbr-cut.mp3", source, "-V 2");
    truncate_to("vbr-cut.mp3", 0.3);
    write_mp3("junk.mp3", source, "--cbr -b 128");
    write_host_file("junk.mp3", std::string(5000, 'J') + read_host_file("junk.mp3"));
    for (const char* name : {"whole.mp3", "cut.mp3", "vbr-no-tag.mp3", "vbr-cut.mp3", "junk.mp3"}) {
        const int64_t decoded = mp3_frames_decoded(name);
        EXPECT_GT(decoded, 0) << name;
        EXPECT_EQ(frames_of(name), decoded) << name;
        // Our own decoder, read through, stops at the same frame.
        std::string error;
        std::unique_ptr<SoundDecoder> decoder = open_sound_decoder(name, &error);
        std::vector<float> all(size_t(decoded + kSecond) * 2);
        EXPECT_EQ(decoder->read(all.data(), decoded + kSecond), decoded) << name;
    }
    EXPECT_LT(frames_of("cut.mp3"), source / 2);
    EXPECT_LT(frames_of("vbr-cut.mp3"), source / 2);
    // Without the tag nothing says what to cut: the encoder's frames play whole.
    EXPECT_GE(frames_of("vbr-no-tag.mp3"), source);
    EXPECT_EQ(frames_of("junk.mp3"), source);

    // At 48 kHz (heard resampled) and in mono, exact all the same.
    write_mp3("48k.mp3", 5 * kSecond, "--cbr -b 128 --resample 48");
    write_mp3("mono.mp3", 5 * kSecond, "-m m --cbr -b 64");
    EXPECT_EQ(frames_of("48k.mp3"), 5 * kSecond);
    EXPECT_EQ(frames_of("mono.mp3"), 5 * kSecond);
}

// STREAMINFO's 36-bit total sample count, in bytes 21 to 25 of the file.
void patch_flac_total(const std::string& path, uint64_t total) {
    std::string bytes = read_host_file(path);
    ASSERT_EQ(bytes.substr(0, 4), "fLaC");
    bytes[21] = char((uint8_t(bytes[21]) & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) bytes[size_t(22 + i)] = char((total >> (24 - 8 * i)) & 0xFF);
    write_host_file(path, bytes);
}

// "Total samples 0" is the format's "unknown"; a count that claims more
// than the file holds is no length either.
TEST(TrueLengths, FlacLengthsComeFromTheFramesNotTheStreamInfo) {
    ScratchDir dir;
    const int64_t real = 3 * kSecond + 77;
    const struct {
        const char* name;
        uint64_t claimed;
        int rate;
    } cases[] = {{"unknown.flac", 0, 44100},          {"over.flac", uint64_t(real) * 60, 44100},
                 {"slightly-over.flac", real + 900, 44100}, {"unknown-48k.flac", 0, 48000},
                 {"over-48k.flac", 48000ull * 250, 48000}};
    for (const auto& c : cases) {
        const int64_t frames = c.rate == 44100 ? real : real * c.rate / 44100;
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_sound_file(c.name, {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, c.rate, 2, frames, 0, 0}));
        patch_flac_total(c.name, c.claimed);
        std::string error;
        std::unique_ptr<SoundDecoder> decoder = open_sound_decoder(c.name, &error);
        ASSERT_NE(decoder, nullptr) << c.name << ": " << error;
        EXPECT_EQ(decoder->frames(), frames) << c.name;
    }

    // Cut short with its count unknown: what libsndfile decodes of it.
    ASSERT_TRUE(write_sound_file("cut.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, real, 1000, 0}));
    patch_flac_total("cut.flac", 0);
    truncate_to("cut.flac", 0.6);
    SF_INFO info{};
    SNDFILE* whole = sf_open("cut.flac", SFM_READ, &info);
    ASSERT_NE(whole, nullptr);
    std::vector<float> all(size_t(real) * 2);
    const int64_t decoded = sf_readf_float(whole, all.data(), real);
    sf_close(whole);
    std::string error;
    EXPECT_EQ(open_sound_decoder("cut.flac", &error)->frames(), decoded);
    EXPECT_LT(decoded, real);
}

// A RIFF chunk of odd size is followed by its pad byte; a data chunk that
// claims more than the file holds ends where the file does; so does an
// AIFF's sound chunk.
TEST(TrueLengths, WaveAndAiffChunksThatLieDoNotMakeTheLength) {
    ScratchDir dir;
    const int64_t real = kSecond / 2 + 5;
    ASSERT_TRUE(write_sound_file("plain.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, real, 0, 0}));
    std::string bytes = read_host_file("plain.wav");
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    // An odd-sized chunk of our own, padded, before the data.
    std::string odd = std::string("junk") + std::string("\x03\x00\x00\x00", 4) + "abc" + '\0';
    std::string padded = bytes.substr(0, data) + odd + bytes.substr(data);
    write_host_file("odd.wav", padded);
    std::string lying = bytes;
    lying[data + 4] = lying[data + 5] = lying[data + 6] = '\x7F';
    write_host_file("lying.wav", lying);
    EXPECT_EQ(frames_of("odd.wav"), real);
    EXPECT_EQ(frames_of("lying.wav"), real);

    // An AIFF whose SSND chunk (big-endian size) claims far more.
    ASSERT_TRUE(write_sound_file("plain.aiff", {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, real, 0, 0}));
    std::string aiff = read_host_file("plain.aiff");
    const size_t sound = aiff.find("SSND");
    ASSERT_NE(sound, std::string::npos);
    aiff[sound + 4] = '\x10';
    write_host_file("lying.aiff", aiff);
    EXPECT_EQ(frames_of("lying.aiff"), real);
}

// Ogg streams, Opus with its pre-skip: the frames written; an Ogg cut short:
// what its decoder gives before the cut.
TEST(TrueLengths, OggAndOpusLengthsAreTheFramesWritten) {
    ScratchDir dir;
    ASSERT_TRUE(write_sound_file("v.ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, kSecond + 3, 1000, 0}));
    ASSERT_TRUE(write_sound_file("o.opus", {SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 48000 + 7, 1000, 0}));
    std::string error;
    EXPECT_EQ(open_sound_decoder("v.ogg", &error)->frames(), kSecond + 3);
    EXPECT_EQ(open_sound_decoder("o.opus", &error)->frames(), 48000 + 7);

    ASSERT_TRUE(write_sound_file("cut.ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 4 * kSecond, 1000, 0}));
    truncate_to("cut.ogg", 0.5);
    std::unique_ptr<SoundDecoder> cut = open_sound_decoder("cut.ogg", &error);
    ASSERT_NE(cut, nullptr) << error;
    std::vector<float> all(size_t(8 * kSecond) * 2);
    std::unique_ptr<SoundDecoder> again = open_sound_decoder("cut.ogg", &error);
    const int64_t decoded = again->read(all.data(), 8 * kSecond);
    EXPECT_EQ(cut->frames(), decoded);
    EXPECT_LT(decoded, 3 * kSecond);
}

// A file that delivers nothing is no track, with one line that names it.
TEST(TrueLengths, AFileWithoutAudioIsLeftOutWithOneLine) {
    ScratchDir dir;
    std::filesystem::create_directory("album");
    write_host_file("album/01 noise.mp3", std::string(20000, 'x'));
    write_mp3("album/02 empty.mp3", 0, "--cbr -b 128");
    // AAC's ADTS frame headers and nothing in them, named as an MP3.
    std::string adts;
    for (int i = 0; i < 2000; ++i) adts += std::string("\xFF\xF1\x50\x80\x00\xFF\xFC", 7);
    write_host_file("album/03 adts.mp3", adts);
    ASSERT_TRUE(write_sound_file("album/04 tone.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 588, 0, 0}));
    std::vector<std::string> problems;
    auto disc = open_disc_folder("album", &problems);
    ASSERT_NE(disc, nullptr) << join(problems);
    EXPECT_EQ(disc->toc().tracks.size(), 1u);
    ASSERT_EQ(problems.size(), 3u) << join(problems);
    EXPECT_EQ(problems[0].rfind("album/01 noise.mp3: ", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1].rfind("album/02 empty.mp3: ", 0), 0u) << problems[1];
    EXPECT_EQ(problems[2].rfind("album/03 adts.mp3: ", 0), 0u) << problems[2];
    for (const std::string& line : problems) EXPECT_NE(line.find("the track is left out"), std::string::npos) << line;
}

// The machine's output: track 2's first sample follows track 1's last at
// the next sector boundary, though track 1's STREAMINFO claims a minute.
TEST(TrueLengths, TheNextTrackBeginsWhereTheAudioEnds) {
    ScratchDir dir;
    std::filesystem::create_directory("album");
    const int64_t first = 2 * 588 + 100;
    ASSERT_TRUE(write_sound_file("album/1.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, first, 0, 1000}));
    patch_flac_total("album/1.flac", 60 * 44100);
    ASSERT_TRUE(write_sound_file("album/2.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 588, 0, 5000}));
    setenv("VELCORA_CD", "album", 1);
    setenv("VELCORA_AUDIO", "wav:out.wav", 1);
    machine_boot_for_tests();
    cdrom_boot();
    ASSERT_NE(cdrom_toc(), nullptr);
    EXPECT_EQ(starts_of(*cdrom_toc()), (std::vector<int32_t>{0, 3}));
    cdrom_play(0, 4);
    clock_sleep_us(200'000);
    cdrom_shutdown();
    const std::vector<int16_t> stereo = read_stereo_frames("out.wav");
    size_t start = 0;
    while (start < stereo.size() && stereo[start] != 1000) start += 2;
    ASSERT_LT(start, stereo.size());
    const size_t end_of_audio = start + size_t(first) * 2;
    EXPECT_EQ(stereo[end_of_audio - 2], 1000 + first - 1);
    for (size_t i = end_of_audio; i < start + 3 * 588 * 2; ++i) ASSERT_EQ(stereo[i], 0) << "sample " << i;
    EXPECT_EQ(stereo[start + 3 * 588 * 2], 5000);
    EXPECT_EQ(stereo[start + 3 * 588 * 2 + 1], 5001);
}

// Opening and playing faulty files leaves stderr to us. The cut MP3's
// Xing tag is off by far more than 1%: through libsndfile, libmpg123 warns
// that "fuzzy seeking may be even more fuzzy than by design".
TEST(QuietDecoders, FaultyFilesBringNoLibraryTextToStderr) {
    ScratchDir dir;
    write_mp3("cut.mp3", 3 * kSecond, "--cbr -b 128");
    truncate_to("cut.mp3", 0.3);
    write_mp3("junk.mp3", kSecond, "--cbr -b 128");
    write_host_file("junk.mp3", std::string(3000, '\xFF') + read_host_file("junk.mp3"));
    ASSERT_TRUE(write_sound_file("cut.ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 2 * kSecond, 1000, 0}));
    truncate_to("cut.ogg", 0.5);
    ASSERT_TRUE(write_sound_file("over.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, kSecond, 0, 0}));
    patch_flac_total("over.flac", 100 * kSecond);
    write_host_file("noise.mp3", std::string(9000, 'x'));

    testing::internal::CaptureStderr();
    SF_INFO info{};
    SNDFILE* through_libsndfile = sf_open("cut.mp3", SFM_READ, &info);
    sf_close(through_libsndfile);
    const std::string fixture_warns = testing::internal::GetCapturedStderr();
    EXPECT_NE(fixture_warns.find("fuzzy"), std::string::npos) << fixture_warns;

    testing::internal::CaptureStderr();
    for (const char* name : {"cut.mp3", "junk.mp3", "cut.ogg", "over.flac", "noise.mp3"}) {
        std::string error;
        std::unique_ptr<AudioFile> file = AudioFile::open(name, &error);
        if (file == nullptr) continue;
        std::vector<int16_t> stereo(588 * 2);
        for (int64_t at = 0; at < file->frames(); at += 588 * 20) file->read(at, 588, stereo.data());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
