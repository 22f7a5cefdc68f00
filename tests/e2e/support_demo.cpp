/*
 * Fills a folder with the demo files and reads back what they hold: track positions from a CUE
 * sheet and the size of its BIN, and stamped lines from a lyrics file. Both kinds of position come
 * out in frames, 75 to the second, so that they can be compared directly.
 */
#include "e2e/support_demo.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

int stamp_frames(const std::string& line) {
    int minutes = 0, seconds = 0;
    std::sscanf(line.c_str(), "%d:%d", &minutes, &seconds);
    return minutes * 4500 + seconds * 75;
}

}  // namespace

bool make_demo_folder(const TestFolder& folder, std::string* problem) {
    const RunResult made = run_program(folder, {.program = "make_demo_files", .args = {folder.path().string()}});
    *problem = made.describe();
    return made.exit_status == 0;
}

bool fill_demo_folder(const TestFolder& folder, std::string* problem) {
    const std::filesystem::path fixture = VELCORA_DEMO_FIXTURE;
    if (!std::filesystem::is_directory(fixture)) return make_demo_folder(folder, problem);
    std::error_code error;
    // With this option alone, a file that is already there counts as an error, so the folder must
    // not hold the demo files yet.
    std::filesystem::copy(fixture, folder.path(), std::filesystem::copy_options::recursive, error);
    *problem = "copying " + fixture.string() + ": " + error.message();
    return !error;
}

SheetDisc read_sheet(const std::filesystem::path& sheet) {
    SheetDisc disc;
    std::ifstream in(sheet);
    std::string line, image;
    while (std::getline(in, line)) {
        int m = 0, s = 0, f = 0;
        const size_t quote = line.find('"');
        if (line.find("FILE") != std::string::npos && quote != std::string::npos) {
            image = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
        } else if (std::sscanf(line.c_str(), " INDEX 01 %d:%d:%d", &m, &s, &f) == 3) {
            // 02:10:05 becomes (2 * 60 + 10) * 75 + 5 = 9755.
            disc.starts.push_back((m * 60 + s) * 75 + f);
        }
    }
    std::error_code error;
    const auto bytes = std::filesystem::file_size(sheet.parent_path() / image, error);
    // Without the BIN the lead-out stays 0 and whole_sectors false, but the starts found so far
    // are returned.
    if (error) return disc;
    disc.leadout = int(bytes / 2352);
    disc.whole_sectors = bytes % 2352 == 0;
    return disc;
}

std::vector<StampedLine> read_stamped_lines(const std::string& wrd_bytes) {
    const std::vector<std::string> lines = lines_of(wrd_bytes);
    std::vector<StampedLine> entries;
    int track = 0;
    // The first line is skipped. A stamp needs a line after it, so a stamp on the last line gives
    // no entry.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!lines[i].empty() && lines[i][0] == '#') {
            track = std::atoi(lines[i].c_str() + 1);
        } else if (i + 1 < lines.size()) {
            entries.push_back({track, stamp_frames(lines[i]), lines[i + 1]});
            // Steps over the text, so one that begins with # is not taken for a track line.
            ++i;
        }
    }
    return entries;
}

bool has_double_byte(const std::string& text) {
    for (unsigned char c : text) {
        // These are the lead byte ranges; the single-byte katakana between them, A1h to DFh, do
        // not count.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) return true;
    }
    return false;
}
