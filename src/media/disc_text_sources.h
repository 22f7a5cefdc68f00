#pragma once
// A disc's texts from several sources at once, each text from the strongest
// source that has one (disc_source.h's TextSource): CD-Text and tags, then a
// look-up's answer, then names.
#include <string>

#include "media/disc_source.h"

// The source of track `track`'s title in `texts`.
TextSource track_title_source(const DiscTexts& texts, int track);

// Each text of `texts`, replaced by `other`'s where `other` has the text
// from a stronger source, or has one where `texts` has none.
DiscTexts with_stronger_texts(const DiscTexts& texts, const DiscTexts& other);

// A file's or a folder's name as a title: the leaf of `path`, without its
// extension (for a file) and without a leading track number and the
// separators after it ("03 - Intro.flac", "1-03. Intro.mp3" give "Intro");
// underscores stand for blanks in a name without any. Empty when nothing
// but the number is left.
std::string title_of_name(const std::string& path, bool is_file);
