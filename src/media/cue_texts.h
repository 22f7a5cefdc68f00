#pragma once
// The CD-Text of a cue sheet: TITLE and PERFORMER of the disc, TITLE of
// each track, as rippers write them, in UTF-8, Shift-JIS, Latin-1 or any
// legacy code page. The encoding is not written down, so it is told from
// all of the sheet's texts together (text_detection.h).
#include <string>

#include "media/disc_source.h"

// The sheet's texts in UTF-8; none when the sheet cannot be read.
DiscTexts read_cue_texts(const std::string& sheet);
// The same of a sheet's text.
DiscTexts cue_texts_of(const std::string& raw);
