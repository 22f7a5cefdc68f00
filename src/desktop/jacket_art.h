#pragma once
// The jacket picture for the desktop's media controls: the disc's 8-bit BMP
// made a PNG in the user's cache folder ($XDG_CACHE_HOME/velcora, an
// absolute XDG_CACHE_HOME only, else ~/.cache/velcora), which a media widget
// can show.
#include <string>

// The file:// URI of the PNG of the BMP at `path`, written when needed. The name follows the picture's
// bytes, so a new picture has a new URI; the PNG of the picture before is
// removed. "" when the file is missing, is no uncompressed 8-bit BMP, or
// the cache folder cannot be written (said on stderr once a picture).
std::string jacket_art_url(const std::string& path);
