// Writes the seed corpora, fuzz/corpus/NAME/, from the fixtures the tests
// use: the same configuration lines, pictures, records, lyrics, sheets and
// scripts, made by the tests' own helpers where they have one. Run as
//   build/fuzz/make_fuzz_corpus fuzz/corpus
// Findings kept as regression inputs live beside the seeds and are left
// alone by this program.
#include <FLAC/metadata.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "library/picture_files.h"
#include "lookup_answers.h"
#include "scratch_dir.h"
#include "sound_files.h"
#include "test_discs.h"

namespace {

using Seeds = std::map<std::string, std::string>;  // file name -> bytes

std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

Seeds tok_seeds() {
    return {{"shipped", "GUILOOP=1\r\nCDINFO=10\r\n"},
            {"frame", "MFRAME=YES\r\n"},
            {"forms", "sb=YES\r\n  SB  =   YES   \r\nSB=YES and more words\r\nREM SB=YES\r\nREM\r\nREMARK=1\r\n"
                      "\tSB=YES\r\nSB=YES\t\r\nCDINFO=\r\nCLPCI\r\n\r\n   \r\n\nPAL=YES\r\n"},
            {"long", "ABCDEFGHIJKLMNOPQRSTAIL=1\r\nSB_ADDRESS=0123456789ABCDEFGHIJ\r\n" + std::string(150, 'K') + "=1\n"},
            {"many", [] {
                 std::string lines;
                 // K1=1 to K21=21: one line more than the 20 entries fuzz_tok.cpp allows the
                 // table, so the reader meets a full table with input left.
                 for (int i = 1; i <= 21; ++i) lines += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
                 return lines;
             }()},
            {"kanji", "\x8a\xbf\x8e\x9a=\x82\xa0\r\nPAL=YES\r\n"}};
}

Seeds color_seeds() {
    // In out-of-range, 16 is one past the last of the 16 colours and -1 one before the first; 300
    // and -20 leave 0..255, and 99999999999 does not fit in 32 bits.
    return {{"table", "0,200,100,50\n9,255,255,255\n14,84,96,120\n"},
            {"two", "1,10,20,30\n12,255,176,64\n"},
            {"out-of-range", "16,1,2,3\n-1,4,5,6\n3,300,-20,99999999999\n4,a,b,c\n" + std::string(300, '7') + "\n"}};
}

// l.oj as the ornaments' test writes it: byte i holds (i * 37 + i / 100).
std::string logo_bytes(size_t length) {
    std::string bytes(length, '\0');
    // i * 37 alone would repeat every 256 bytes; the slow i / 100 breaks that. Byte 0 is 0, while
    // byte 256 is 9472 + 2, which the mask cuts to 2.
    for (size_t i = 0; i < length; ++i) bytes[i] = char((i * 37 + i / 100) & 0xFF);
    return bytes;
}

Seeds klogo_seeds() { return {{"whole", logo_bytes(5000)}, {"short", logo_bytes(300)}, {"long", logo_bytes(10050)}}; }

// Bands 16 pixels wide whose value goes up by one from band to band and every 30 rows: x 40, row
// 65 gives 2 + 2 = 4, and x 240, row 30 gives 15 + 1, masked to 0.
uint8_t stripes(int x, int row) { return uint8_t((x / 16 + row / 30) & 0x0F); }

Seeds wl_seeds() {
    return {{"whole", wallpaper_bytes(28800, stripes)}, {"short", wallpaper_bytes(1000, stripes)},
            {"long", wallpaper_bytes(29000, stripes)}};
}

Seeds bmp_seeds() {
    const auto pattern = [](int c, int r) { return uint8_t((c * 7 + r * 13) & 0xFF); };
    std::string header_only = bmp_bytes(4, 0, ramp_colors(), pattern);
    std::string top_down = bmp_bytes(8, 4, ramp_colors(), pattern);
    // Offset 22 of a BMP is the height, 8 bytes into the info header behind the 14-byte file
    // header. A negative one marks rows that run from the top down.
    put_u32(&top_down, 22, uint32_t(-4));
    // BMP rows are padded to a multiple of four bytes, so the 3 pixels of odd-width take 4 bytes a
    // row and a reader must skip one.
    return {{"small", bmp_bytes(16, 8, ramp_colors(), pattern)},
            {"odd-width", bmp_bytes(3, 5, ramp_colors(), pattern)},
            {"wider-than-square", bmp_bytes(250, 3, ramp_colors(), pattern)},
            {"header-only", header_only},
            {"top-down", top_down},
            {"cut", bmp_bytes(16, 8, ramp_colors(), pattern).substr(0, 1100)}};
}

// A record as the library writes it for the fuzzing disc (4'05, 3'00, 2'30).
std::string fill(std::string text, size_t width) {
    // resize cuts as well as pads, so a field is exactly width bytes whatever the text: "Track 1"
    // gains 35 blanks to make 42.
    text.resize(width, ' ');
    return text;
}
std::string record(const std::string& title, const std::vector<std::string>& lengths, const std::string& marker = "##") {
    // The count takes two columns: 3 tracks are written as a blank and 3, 10 tracks as 10.
    std::string out = marker + "\r\n" + fill(title, 42) + "\r\n" + fill("Artist", 42) + "\r\n" + fill("Label", 42) +
                      "\r\n" + fill("1999/01/02", 10) + "\r\n" + (lengths.size() < 10 ? " " : "") +
                      std::to_string(lengths.size()) + "\r\n" + fill("JACKET", 8) + "\r\n" + fill("SONG", 6) + "\r\n";
    for (size_t i = 0; i < lengths.size(); ++i) out += lengths[i] + "\r\n" + fill("Track " + std::to_string(i + 1), 42) + "\r\n";
    return out;
}

Seeds cdlfile_seeds() {
    // These must stay the lengths of fuzz_disc_tracks in fuzz_machine.h, where 4'05 is (4 * 60 +
    // 5) * 75 sectors; otherwise the records meant to match would describe a disc that is not in
    // the drive.
    const std::vector<std::string> disc = {"04'05", "03'00", "02'30"};
    const std::vector<std::string> other = {"01'00", "02'00"};
    const std::string matching = record("Our disc", disc);
    // cut-record stops inside the label: the marker line takes 4 bytes, title and artist 44 each
    // with their line ends, which makes 92, so 120 leaves 28 of the label's 42.
    return {{"empty", ""},
            {"match", matching},
            {"others-and-match", record("Other", other) + matching + record("Another", {"09'09"})},
            {"two-matches", record("First", disc) + record("Second", disc)},
            {"cut-record", matching + record("Cut", other).substr(0, 120)},
            {"lf-and-long-lines", record("Plain\nline ends", other) + repeat("x", 250) + "\n" + matching},
            {"big-count", "##\r\nT\r\nA\r\nL\r\nC\r\n60\r\nB\r\nW\r\n" + repeat("04'05\r\nt\r\n", 60) + matching},
            {"kanji", record("\x8a\xbf\x8e\x9a", disc)}};
}

// A lyrics file as the timing tool writes it: the count, the track line,
// stamp and text lines, the end stamp.
std::string stamp(int minutes, int seconds) {
    // Numbers are padded with blanks, not zeros: minute 0, second 5 gives " 0: 5:00= 1", 11
    // characters and a terminator in the 16-byte buffer.
    char text[16];
    std::snprintf(text, sizeof text, "%2d:%2d:00= 1", minutes, seconds);
    return text;
}

Seeds wrd_seeds() {
    // The count of 3 covers the stamped texts, of which the third is empty; the end stamp at 4:05,
    // where the disc's first track ends, has no text line.
    std::string tool = "3\r\n# 1#\r\n" + stamp(0, 5) + "\r\nfirst line\r\n" + stamp(1, 10) + "\r\n\x8a\xbf\x8e\x9a\r\n" +
                       stamp(3, 59) + "\r\n\r\n" + stamp(4, 5) + "\r\n";
    std::string many = "2\r\n";
    // An entry every ten seconds: i = 13 gives 13 / 6 = 2 minutes and 130 % 60 = 10 seconds. Forty
    // of them follow a count of 2, so the count cannot be relied on as the number of entries.
    for (int i = 0; i < 40; ++i) many += stamp(i / 6, i * 10 % 60) + "\r\nentry " + std::to_string(i) + "\r\n";
    return {{"tool", tool},
            {"more-than-count", many},
            {"odd", "x\r\n#\r\n99999:99999:00= 1\r\n" + repeat("long ", 40) + "\r\n" + stamp(2, 0) + "\n"},
            {"empty", ""}};
}

// A sheet and its files as the fuzzing harness takes them: the sheet, then
// "\n@@ NAME\n" and the bytes of each file.
std::string with_file(const std::string& name, const std::string& bytes) { return "\n@@ " + name + "\n" + bytes; }

std::string tone_bytes(int sectors) {
    std::string bytes(size_t(sectors) * 2352, '\0');
    // Neighbouring bytes differ by 7 modulo 256, so two equal ones never stand side by side and
    // the data cannot hold the file mark with its two @ signs, which would end the file early.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 & 0xFF);
    return bytes;
}

std::string counting_wav(int64_t frames) {
    ScratchDir scratch;
    write_counting_wav("tone.wav", frames, 2, 44100, 100);
    return read_host_file("tone.wav");
}

Seeds cue_seeds() {
    // Sheet times are minutes, seconds and frames, 75 frames to the second and one sector each: of
    // the five sectors in disc.bin, track 2 has its gap at sector 2 and starts at 3.
    const std::string two_tracks = "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                   "  TRACK 02 AUDIO\n    INDEX 00 00:00:02\n    INDEX 01 00:00:03\n";
    // motorola-and-wave names A.BIN but brings a.bin, so the names differ in case. backwards
    // starts track 2 at sector 1, before track 1 at 4, and malformed-lines has frame 75, one past
    // the last valid 74.
    return {{"binary", two_tracks + with_file("disc.bin", tone_bytes(5))},
            {"data-first", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                           "  TRACK 02 AUDIO\n    PREGAP 00:00:02\n    INDEX 01 00:00:02\n    POSTGAP 00:00:01\n" +
                               with_file("disc.bin", tone_bytes(4))},
            {"motorola-and-wave", "FILE \"A.BIN\" MOTOROLA\n  TRACK 01 AUDIO\n    FLAGS DCP PRE\n    INDEX 01 00:00:00\n"
                                  "FILE \"b.wav\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n" +
                                      with_file("a.bin", tone_bytes(2)) + with_file("b.wav", counting_wav(588 * 3))},
            {"missing-file", two_tracks},
            {"backwards", "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:04\n"
                          "  TRACK 02 AUDIO\n    INDEX 01 00:00:01\n" + with_file("disc.bin", tone_bytes(5))},
            {"mark-and-crlf", "\xEF\xBB\xBFREM GENRE x\r\nTITLE \"t\"\r\nFILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n"
                              "    INDEX 01 00:00:00\r\n" + with_file("disc.bin", tone_bytes(1))},
            // Lines out of their commands' forms, an unclosed FILE quote last.
            {"malformed-lines", "TITLE \"open\nREM DATE\nFILE disc.bin\n  TRACK 01 AUDIO\n    INDEX 01 00:00:75\n"
                                "    INDEX 01 00:00:00 x\n  TRACK 02 AUDIO\n    PERFORMER a b\n    INDEX 01 0:0:2\n"
                                "FILE \"b.wav\n" + with_file("disc.bin", tone_bytes(3))}};
}

// An album folder as its harness takes it: each file's name on a line, its
// bytes, and "\n@@ " before the next one.
std::string sound_bytes(const std::string& name, const SoundFileSpec& sound) {
    ScratchDir scratch;
    write_sound_file(name, sound);
    return read_host_file(name);
}

Seeds album_seeds() {
    const std::string wav = sound_bytes("a.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 588 * 3, 0, 0});
    // Unlike the CD's format in rate and channels, and no whole number of sectors: 900 frames at
    // 48 kHz last as long as about 827 at 44.1 kHz, between one sector of 588 and two.
    const std::string flac = sound_bytes("a.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 900, 0, 0});
    return {{"two-wavs", "01.wav\n" + wav + with_file("02.wav", wav)},
            {"wav-and-flac", "01.wav\n" + wav + with_file("02.flac", flac)},
            {"sound-and-junk", "01.flac\n" + flac + with_file("02.ogg", "OggS not really") + with_file("notes.txt", "x")},
            {"sheet-among-sounds", "01.wav\n" + wav + with_file("disc.cue", "FILE \"01.wav\" WAVE\n")}};
}

// Rips with what they carry inside: a FLAC's CUESHEET block, CUESHEET and
// LYRICS comments, an MP3's USLT and SYLT frames and a title that says
// Latin-1 of CP1251 bytes.
void set_properties(const std::string& path, const std::map<std::string, std::string>& values) {
    TagLib::FileRef file(path.c_str());
    // setProperties replaces the file's whole set, so the change starts from the set already there
    // and keeps the keys not named in values.
    TagLib::PropertyMap properties = file.file()->properties();
    for (const auto& [key, value] : values) {
        properties.replace(key, TagLib::StringList(TagLib::String(value, TagLib::String::UTF8)));
    }
    file.file()->setProperties(properties);
    file.save();
}

// Three tracks at sectors 0, 1 and 2, the second with pre-emphasis, and the
// lead-out at 3.
void add_cuesheet_block(const std::string& path) {
    FLAC__Metadata_Chain* chain = FLAC__metadata_chain_new();
    FLAC__metadata_chain_read(chain, path.c_str());
    FLAC__StreamMetadata* sheet = FLAC__metadata_object_new(FLAC__METADATA_TYPE_CUESHEET);
    sheet->data.cue_sheet.is_cd = true;
    // Four turns for three tracks: the last makes the lead-out, which a CUESHEET block needs as
    // its final track, numbered 170 on a CD and without index points.
    for (unsigned t = 0; t < 4; ++t) {
        FLAC__metadata_object_cuesheet_insert_blank_track(sheet, t);
        // Taken after the insertion and anew each turn, because inserting a track may move the
        // array and leave an older reference dangling.
        FLAC__StreamMetadata_CueSheet_Track& track = sheet->data.cue_sheet.tracks[t];
        track.offset = uint64_t(t) * 588;
        track.number = FLAC__byte(t < 3 ? t + 1 : 170);
        track.pre_emphasis = t == 1;
        if (t == 3) continue;
        FLAC__StreamMetadata_CueSheet_Index index{0, 1};
        FLAC__metadata_object_cuesheet_track_insert_index(sheet, t, sheet->data.cue_sheet.tracks[t].num_indices, index);
    }
    FLAC__Metadata_Iterator* at = FLAC__metadata_iterator_new();
    FLAC__metadata_iterator_init(at, chain);
    // The iterator starts at STREAMINFO, which must stay the first block, so the sheet goes in
    // behind it. Once inserted, the sheet belongs to the chain and is freed with it.
    FLAC__metadata_iterator_insert_block_after(at, sheet);
    FLAC__metadata_iterator_delete(at);
    FLAC__metadata_chain_write(chain, true, false);
    FLAC__metadata_chain_delete(chain);
}

Seeds rips_seeds() {
    ScratchDir scratch;
    const SoundFileSpec short_flac{SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 588 * 3, 0, 0};
    write_sound_file("block.flac", short_flac);
    add_cuesheet_block("block.flac");
    set_properties("block.flac", {{"ALBUM", "\xd0\x9a\xd0\xb8\xd0\xbd\xd0\xbe"}, {"ARTIST", "Band"}});  // Кино
    const std::string sheet = "TITLE \"Inside\"\nFILE \"gone.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"A\"\n"
                              "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    FLAGS PRE\n    INDEX 01 00:00:02\n";
    write_sound_file("tagged.ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 588 * 3, 440, 0});
    set_properties("tagged.ogg", {{"CUESHEET", sheet}, {"LYRICS", "[00:00.10]one\n[00:00.20]two\n"}});
    write_sound_file("lyrics.flac", short_flac);
    set_properties("lyrics.flac", {{"UNSYNCEDLYRICS", "[00:00.01]tagged\n"}, {"TITLE", "Caf\xc3\xa9"}});
    write_sound_file("uslt.mp3", {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 1152 * 3, 1000, 0});
    {
        TagLib::MPEG::File file("uslt.mp3");
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        tag->setTitle(TagLib::String("\xca\xe8\xed\xee", TagLib::String::Latin1));  // Кино in CP1251, said Latin-1
        auto* uslt = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        uslt->setText("[00:00.05]sung\n");
        // The tag owns the frame from here on, so there is no delete; the same holds for sylt.
        tag->addFrame(uslt);
        auto* sylt = new TagLib::ID3v2::SynchronizedLyricsFrame(TagLib::String::UTF8);
        sylt->setTimestampFormat(TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds);
        TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList lines;
        // 50 milliseconds, the same moment as the [00:00.05] of the USLT text, whose stamp counts
        // hundredths.
        lines.append({50, "timed"});
        sylt->setSynchedText(lines);
        tag->addFrame(sylt);
        file.save();
    }
    return {{"flac-block", "01.flac\n" + read_host_file("block.flac")},
            {"ogg-sheet-tag", "01.ogg\n" + read_host_file("tagged.ogg")},
            {"flac-lyrics-and-lrc", "01.flac\n" + read_host_file("lyrics.flac") + with_file("01.lrc", "[00:00.02]beside\n") +
                                        with_file("02.mp3", read_host_file("uslt.mp3"))}};
}

Seeds blaster_seeds() {
    // bad-fields breaks the ranges fuzz_blaster.cpp checks: G is no hex digit, 9 lies above
    // interrupt 7, -1 below DMA 0, and 215 is within the port range but no multiple of 0x10.
    return {{"default", "A220 I5 D1"},
            {"every-field", "A240 I7 D3 H5 M220 P330 T6"},
            {"bad-fields", "A2G0 I9 D-1 A215 X I D"},
            {"lower-case-and-tabs", "a280\ti3\td0"},
            {"long", std::string(200, 'A') + " I5"}};
}

Seeds script_seeds() {
    // good uses 511 as a key and 639 479 as a position; bad-key and bad-move ask for one more, 512
    // and 640.
    return {{"good", "# only a comment\n\n   \t\nwait 0\nwait 86400000\n  key 13 27 331 0 511   # Enter, Esc, left\n"
                     "type Velcora \xef\xbc\xa3\xef\xbc\xa4 \xe6\xbc\xa2\xe5\xad\x97 \xef\xbe\x83\xef\xbd\xbd\xef\xbe\x84\n"
                     "move 0 0\r\nmove 639 479\r\nclick 320 240\r\ndown\r\nup\r\n"
                     "shot out.png\nshot shots/Two Words.PNG\neject\nclose\ninsert discs/My Disc.cue\n"},
            {"mark", "\xEF\xBB\xBFwait 5\n"},
            {"bad-command", "wait 10\njump 3\n"},
            {"bad-wait", "wait 99999999999999999999999\n"},
            {"bad-key", "key 13 512\n"},
            {"bad-type", "type \xF0\x9F\x98\x80\n"},
            {"bad-move", "move 640 0\n"},
            {"bad-shot", "shot picture.bmp\n"},
            {"late-bad-line", "wait 10\n\n# comment\nkey 999  # too big\n"}};
}

Seeds lyrstamp_seeds() {
    // fuzz_lyrstamp.cpp allows 98 bytes before the line feed. Sixty two-byte pairs reach that
    // after 49 whole ones, but with an "a" in front byte 98 is the first half of a pair, so a
    // plain cut there would split it.
    return {{"lines", "first line\nsecond line\n\nlast line without an end"},
            {"crlf-and-kanji", "\x8a\xbf\x8e\x9a\r\n\x82\xa0\x82\xa2\r\n"},
            {"long-lines", repeat("a", 120) + "\n" + repeat("\x8a\xbf", 60) + "\n" + "a" + repeat("\x8a\xbf", 49) + "\n"},
            {"many-lines", repeat("line\n", 1005)}};
}

Seeds lrc_seeds() {
    // shared-stamps is written out of time order: chorus at 10 and 5 seconds, then verse at 7,
    // which sorts to chorus, verse, chorus.
    return {{"stamp-forms", "[01:02]a\n[01:02.5]b\n[01:02.34]c\n[01:02.345]d\n[1:02:34]e\n[100:00.00]f\n"},
            {"shared-stamps", "[00:10.00][00:05.00]chorus\r\n[00:07.00]  verse  \r\n"},
            {"tags", "[ar:Someone]\n[ti:Song]\n[offset:+500]\n[length: 03:20]\n[00:02.00]x\n[00:00.20]y\n"},
            {"negative-offset", "[00:02.00]x\n[Offset: -250]\n"},
            {"not-stamps", "plain words\n[Chorus]\n[00:60.00]bad seconds\n[00:01.]x\n[00:01.00"},
            {"utf8-mark", "\xEF\xBB\xBF[00:01.00]\xe6\xbc\xa2\xe5\xad\x97\n"},
            {"cp932", "[00:01.00]\x8a\xbf\x8e\x9a\n"}};
}

Seeds musicbrainz_seeds() {
    AnswerRelease release;
    // The same ID that fuzz_musicbrainz.cpp gives its disc; with a different one these releases
    // would not be answers for that disc.
    release.disc_id = "lwHl8fGzJyLXQR33ug60E8jhf4k-";
    release.tracks = {"One", "Two", "Three"};
    AnswerRelease japanese = release;
    japanese.country = "JP";
    japanese.title = "\xe6\xbc\xa2\xe5\xad\x97";
    japanese.credit = {{"A", " feat. "}, {"B", ""}};
    AnswerRelease other = release;
    other.disc_id = "someOtherDisc";
    // other, whose ID belongs to another disc, comes first, so taking the first release without
    // comparing IDs would pick the wrong one.
    const std::string good = musicbrainz_answer(release.disc_id, {other, release, japanese});
    return {{"releases", good},
            {"cut", good.substr(0, good.size() / 2)},
            {"not-found", "{\"error\":\"Not Found\",\"help\":\"For usage, please see: https://musicbrainz.org/development/mmd\"}"},
            {"wrong-types", "{\"releases\":[{\"title\":5,\"media\":[{\"discs\":[{\"id\":\"lwHl8fGzJyLXQR33ug60E8jhf4k-\"}],"
                            "\"tracks\":[{\"position\":99999999999},{\"position\":-3,\"title\":\"x\"},7]}]}]}"}};
}

Seeds cddb_seeds() {
    // CDDB counts titles from 0, so TTITLE98 is track 99, the last a CD can have, and TTITLE99
    // would be track 100.
    return {{"query-one", "200 rock 1a02a603 Mira Solen / Night Harbour\r\n"},
            {"query-list", "210 Found exact matches, list follows (until terminating `.')\r\nrock 1a02a603 A / B\r\nmisc 1a02a604 C\r\n.\r\n"},
            {"query-inexact", "211 Found inexact matches\r\nrock 1a02a603 A / B\r\n.\r\n"},
            {"entry", cddb_read_reply("rock", "1a02a603", "Mira Solen / Night Harbour", "2003", {"One", "Two", "Three"})},
            {"entry-latin1", cddb_read_reply("misc", "1", "Caf\xe9", "", {"x", "y"}) + "TTITLE98=last\r\nTTITLE99=beyond\r\n"},
            {"no-entry", "401 No such CD entry in database.\r\n"}};
}

Seeds lrclib_seeds() {
    return {{"synced", lrclib_answer("One", "A", "B", 200, "[00:01.00]la\n[00:02.00]lo")},
            {"instrumental", "{\"instrumental\":true,\"syncedLyrics\":null,\"plainLyrics\":null}"},
            {"not-found", "{\"code\":404,\"name\":\"TrackNotFound\",\"message\":\"Failed to find specified track\"}"}};
}

void write_seeds(const std::filesystem::path& corpus, const std::string& name, const Seeds& seeds) {
    const std::filesystem::path folder = corpus / name;
    std::filesystem::create_directories(folder);
    // The prefix keeps seeds apart from findings in the same folder. A second run overwrites seeds
    // of the same name, but one dropped from the tables above stays on the disk.
    for (const auto& [file, bytes] : seeds) write_host_file((folder / ("seed-" + file)).string(), bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 1;
    }
    // Made absolute before the seeds are built, so the target stays the same even if the current
    // folder changes on the way.
    const std::filesystem::path corpus = std::filesystem::absolute(argv[1]);
    // The seeds are all built here in memory, before write_seeds creates the first folder. The
    // names become the folders under corpus, so a new harness needs its own entry.
    const std::pair<const char*, Seeds> all[] = {
        {"tok", tok_seeds()},         {"color", color_seeds()},       {"klogo", klogo_seeds()},
        {"wl", wl_seeds()},           {"bmp", bmp_seeds()},           {"cdlfile", cdlfile_seeds()},
        {"wrd", wrd_seeds()},         {"cue", cue_seeds()},           {"script", script_seeds()},
        {"lyrstamp", lyrstamp_seeds()}, {"lrc", lrc_seeds()},       {"album", album_seeds()},
        {"blaster", blaster_seeds()}, {"rips", rips_seeds()},
        {"musicbrainz", musicbrainz_seeds()}, {"cddb", cddb_seeds()}, {"lrclib", lrclib_seeds()}};
    for (const auto& [name, seeds] : all) write_seeds(corpus, name, seeds);
    return 0;
}
