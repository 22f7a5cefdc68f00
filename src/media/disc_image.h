#pragma once
// A disc image: the sectors of a CUE sheet's layout, read from its files
// (raw CDDA through the file descriptor, WAVE, FLAC and the like through
// libsndfile).
#include <memory>
#include <string>
#include <vector>

#include "media/cue_sheet.h"
#include "media/disc_source.h"

// Reads the sheet and opens its files. `sheet` may also be a sound file
// with its sheet inside (embedded_sheet.h): the disc of its tracks. Returns
// null when the sheet gives no usable disc; every fault found goes into
// `problems`.
std::unique_ptr<DiscSource> open_disc_image(const std::string& sheet, std::vector<std::string>* problems);
