#pragma once
// LRC lyrics kept inside sound files, as taggers and lyrics fetchers write
// them: an ID3v2 USLT frame or a LYRICS / UNSYNCEDLYRICS comment whose text
// is LRC, or an ID3v2 SYLT frame. They become a
// disc's lyrics as an LRC file beside the track does (lrc_beside.h), where
// there is no such file.
#include <map>
#include <string>

#include "media/lrc_beside.h"

// The LRC lyrics in the tags of each track's file (`track_files` as
// DiscSource::track_files gives them), in UTF-8, for each track that is its
// file's only one: the tags of a file of several tracks have no place for
// each track's lyrics. Lyrics without a time stamp are no LRC and are passed
// over. `path` names the file and the tag ("song.mp3 (USLT)").
std::map<int, LrcFile> lrc_in_tags(const std::map<int, std::string>& track_files);
