#pragma once
// The files the player needs to look right and to play something, made by
// our own code: the palette, the logo, the configuration, the two discs of
// the demo album, and disc 1's library record and lyrics (the pictures are
// in demo_pictures.h).
#include <string>

// Each writes its file(s) into `folder` (an absolute path that exists) and
// returns false, with a line on stderr, when a file cannot be written.
bool write_color_set(const std::string& folder);
bool write_logo(const std::string& folder);
bool write_config(const std::string& folder);
// disc/velcora-demo.cue and disc/velcora-demo2.cue over their BIN files.
bool write_demo_discs(const std::string& folder);
// tond.cdl holding disc 1's record, and its lyrics in wrd\. Reads disc 1
// through the machine's drive, so it needs the discs written; boots the
// machine and works from `folder` as its current directory.
bool write_demo_library(const std::string& folder);

// The sheet of disc 1 and the changer folder of both, inside the folder,
// for VELCORA_CD.
constexpr const char kDemoDiscSheet[] = "disc/velcora-demo.cue";
constexpr const char kDemoDiscFolder[] = "disc";

// Writes `bytes` to folder/name; false with a line on stderr on failure.
bool write_file(const std::string& folder, const std::string& name, const std::string& bytes);
