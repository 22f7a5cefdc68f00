#pragma once
// The demo folder as someone outside the generator reads it: the discs'
// track positions from their CUE sheets and BIN sizes, and the entries of a
// lyrics file.
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/support_run.h"

// The demo files made by the generator in `folder`; false with the run's
// description in `problem` when it failed.
bool make_demo_folder(const TestFolder& folder, std::string* problem);
// The demo files in `folder`: a copy of the test run's demo folder (made once
// per run, before the tests that play it), or made by the generator when the
// program runs outside such a run.
bool fill_demo_folder(const TestFolder& folder, std::string* problem);

// A disc of one BINARY file: each track's first sector, and the sector past
// the last (the BIN's size over 2352).
struct SheetDisc {
    std::vector<int> starts;
    int leadout = 0;
    bool whole_sectors = false;  // the BIN holds no partial sector
    int sectors_of(size_t track) const {
        return (track + 1 < starts.size() ? starts[track + 1] : leadout) - starts[track];
    }
};
SheetDisc read_sheet(const std::filesystem::path& sheet);

// One stamped line of a lyrics file: the track named by the "#" line before
// it, the stamp as a disc position in frames and the text (Shift-JIS).
struct StampedLine {
    int track = 0;
    int stamp = 0;
    std::string text;
};
// The stamp and text pairs in file order; the end stamp is not one of them.
std::vector<StampedLine> read_stamped_lines(const std::string& wrd_bytes);

// True when the text holds a Shift-JIS double-byte character.
bool has_double_byte(const std::string& text);
