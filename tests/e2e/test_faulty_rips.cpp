// The player on an album of faulty rips, as a user starts it: a corrupt
// Ogg file (its reader leaks inside libvorbis, which the leak-checked run
// of the tests must survive), an MP3 cut short whose Xing tag is far off,
// and a sound FLAC. Only our own lines reach stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/support_run.h"
#include "sound_files.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each byte of the second Ogg page (the comment and setup headers) flipped.
void corrupt_ogg_headers(const TestFolder& folder, const std::string& relative) {
    std::string bytes = folder.read(relative);
    const size_t second_page = bytes.find("OggS", 4);
    ASSERT_NE(second_page, std::string::npos);
    for (size_t i = second_page + 40; i < second_page + 104 && i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ 0x5A);
    folder.write(relative, bytes);
}

TEST(FaultyRips, ThePlayerSaysOneLineOfItsOwnForTheFileItLeavesOut) {
    TestFolder folder;
    const std::string album = (folder.path() / "album").string();
    std::filesystem::create_directory(album);
    ASSERT_TRUE(write_sound_file(album + "/01 broken.ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 44100, 440}));
    corrupt_ogg_headers(folder, "album/01 broken.ogg");
    ASSERT_TRUE(write_sound_file(album + "/tone.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4 * 44100, 1000}));
    const std::string encode = "lame --quiet --cbr -b 128 '" + album + "/tone.wav' '" + album + "/02 cut.mp3'";
    ASSERT_EQ(std::system(encode.c_str()), 0);
    std::filesystem::remove(album + "/tone.wav");
    std::filesystem::resize_file(album + "/02 cut.mp3", std::filesystem::file_size(album + "/02 cut.mp3") / 4);
    ASSERT_TRUE(write_sound_file(album + "/03 whole.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100, 2500}));

    const RunResult run = run_program(folder, {.program = "velcora",
                                               .env = {{"VELCORA_CD", album}, {"VELCORA_AUDIO", "wav:out.wav"}},
                                               .files = {{"Velcora.ini", "GUILOOP=1\r\nCDINFO=10\r\n"}},
                                               .script = "wait 2500\nkey 27\n"});
    EXPECT_EQ(run.exit_status, 0) << run.describe();
    const std::vector<std::string> said = lines_of(run.err);
    ASSERT_EQ(said.size(), 1u) << run.err;
    EXPECT_EQ(said[0].rfind("cdrom: " + album + "/01 broken.ogg: ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("; the track is left out"), std::string::npos) << said[0];
}

}  // namespace
