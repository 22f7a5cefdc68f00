// The album's pieces and texts. Each piece has its own key, tempo, form and
// instruments, so that the tracks sound apart and their lengths differ.
#include "album.h"

#include "demo_pictures.h"

namespace {

// Drum patterns, 16 steps a bar: 'x' strikes, 't' a tom.
constexpr const char* kFourOnFloor = "x...x...x...x...";
// Strikes fall on steps 4 and 12 counting from 0, which at four steps to a beat are beats two and
// four. Pieces on both discs share this constant, so a change here alters several tracks.
constexpr const char* kBackbeat = "....x.......x...";
// A strike on every even step, eight to the bar. Keep the string at 16 characters, one for each
// step.
constexpr const char* kEighthHats = "x.x.x.x.x.x.x.x.";

}  // namespace

// The table is built on the first call. Order matters: write_demo_library takes the front disc as
// disc 1, and a track's place gives its number in the CUE sheet, so index 0 becomes TRACK 01. A
// track with empty lyrics is skipped by write_lyrics, and lines beyond the piece's phrase count
// are dropped.
const std::vector<AlbumDisc>& album_discs() {
    static const std::vector<AlbumDisc> kDiscs = {
        {"disc/velcora-demo.cue",
         "velcora-demo.bin",
         {
             {{60, Mode::major, 112, {1, 5, 6, 4}, 2, 6, 1, Voice::fm_keys, Voice::pluck, true, Voice::bass,
               "x.......x.x.....", kBackbeat, kEighthHats, 7},
              "はじまりの歌 Opening Song",
              {"ようこそ、ベルコーラへ", "Welcome to the Velcora demo disc", "ひかりのディスクがまわる",
               "The disc of light goes round and round", "うたはことばとともに", "And every word arrives on time"}},
             {{57, Mode::minor, 92, {1, 6, 3, 7}, 2, 4, 2, Voice::flute, Voice::pad, false, Voice::bass,
               "x.....x...x.....", "....x.......x..x", "..x...x...x...x.", 21},
              "短調の階段 Minor Steps",
              {}},
             {{65, Mode::major, 84, {1, 4, 2, 5}, 1, 5, 1, Voice::pluck, Voice::pad, false, Voice::bass,
               "x.........x.....", "........x.......", "x...x...x...x...", 5},
              "夕暮れ Evening Walk",
              {"夕暮れの道をゆっくり歩く", "Walking slowly down the evening road", "窓の灯りがひとつずつ",
               "The windows light up one by one", "また明日 See you tomorrow"}},
             {{67, Mode::major, 140, {1, 4, 5, 1}, 2, 8, 2, Voice::brass, Voice::bell, true, Voice::bass,
               kFourOnFloor, kBackbeat, "xxxxxxxxxxxxxxxx", 13},
              "明るい朝 Bright Morning",
              {}},
             {{62, Mode::dorian, 104, {1, 4, 1, 7}, 2, 6, 1, Voice::square_lead, Voice::fm_keys, false, Voice::pluck,
               "x..x..x.x..x....", "....x..t....x.tt", "x.xxx.xxx.xxx.xx", 3},
              "夜汽車 Night Train",
              {}},
         }},
        {"disc/velcora-demo2.cue",
         "velcora-demo2.bin",
         {
             {{63, Mode::major, 100, {1, 6, 2, 5}, 1, 4, 1, Voice::bell, Voice::pluck, true, Voice::bass,
               "x.......x.......", kBackbeat, kEighthHats, 11},
              "",
              {}},
             {{64, Mode::minor, 126, {1, 7, 6, 7}, 2, 6, 2, Voice::flute, Voice::fm_keys, true, Voice::bass,
               kFourOnFloor, "....x.......x...", "..x...x...x...x.", 17},
              "",
              {}},
             {{58, Mode::major, 76, {1, 4, 1, 5}, 1, 3, 1, Voice::brass, Voice::pad, false, Voice::bass,
               "x.........x.....", "............x...", "x.......x.......", 29},
              "",
              {}},
             {{60, Mode::dorian, 132, {1, 2, 1, 7}, 2, 4, 1, Voice::pluck, Voice::bell, false, Voice::pluck,
               "x..x..x...x..x..", "....x..t....x..t", kEighthHats, 31},
              "",
              {}},
         }},
    };
    // The static lives until the program exits, so the rendering threads in write_demo_discs can
    // all read the songs through this one reference without copying them.
    return kDiscs;
}

// fill_model puts these texts into the disc model, while write_lyrics uses the last one for its
// file name: "DEMO" gives wrd\DEMO.wrd.
const RecordTexts& first_disc_texts() {
    // The values are matched to RecordTexts by position, and all six are plain strings, so two
    // swapped entries would still compile.
    static const RecordTexts kTexts{
        "ベルコーラ・デモ Velcora Demo", "見本楽団 The Sample Band", "ベルコーラ音盤", "1996/05/14", kDemoJacketName, "DEMO",
    };
    return kTexts;
}
