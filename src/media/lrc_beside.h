#pragma once
// LRC lyrics that users keep beside their rips. A track that is a file of
// its own has "<file's base name>.lrc"; a track in a file of several tracks
// (a single-file image) has "<base name> NN.lrc" or "<base name>-NN.lrc",
// NN its two-digit track number, the base name that of the sound file or
// of the cue sheet. Names are matched without regard to case.
#include <map>
#include <string>
#include <vector>

struct LrcFile {
    std::string path;
    // As the file holds them, or in UTF-8 when they are in a code page
    // other than Shift-JIS (text_detection.h).
    std::string bytes;
};

// The LRC file found for each track of `track_files` (the file each track
// begins in, as DiscSource::track_files gives them); `sheet` is the cue
// sheet, or empty. A candidate that cannot be read is passed over with a
// line in `problems`.
std::map<int, LrcFile> lrc_files_beside(const std::map<int, std::string>& track_files, const std::string& sheet,
                                        std::vector<std::string>* problems);
