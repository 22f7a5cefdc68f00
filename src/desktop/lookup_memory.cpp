#include "desktop/lookup_memory.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>

#include "base/regular_file.h"
#include "desktop/file_commit.h"

namespace {

constexpr char kFile[] = "lookup.day";
constexpr std::time_t kDay = 24 * 60 * 60;
constexpr size_t kMostBytes = 64 * 1024;

// The entries not older than a day, by disc ID. Only a regular file is
// read (a FIFO in its place would hold the program up); one larger than
// 64 KiB is no memory of ours, read as none and written anew.
std::map<std::string, std::time_t> recent_entries(std::time_t now) {
    std::map<std::string, std::time_t> entries;
    std::string text, problem;
    if (!read_regular_file(kFile, kMostBytes, &text, &problem)) return entries;
    std::istringstream lines(text);
    std::string id;
    long long when = 0;
    while (lines >> id >> when) {
        if (when <= now && now - when < kDay) entries[id] = std::time_t(when);
    }
    return entries;
}

}  // namespace

bool lookup_memory_recent(const std::string& disc_id) {
    return recent_entries(std::time(nullptr)).count(disc_id) != 0;
}

void lookup_memory_remember(const std::string& disc_id) {
    const std::time_t now = std::time(nullptr);
    std::map<std::string, std::time_t> entries = recent_entries(now);
    entries[disc_id] = now;
    replace_file(kFile, nullptr, [&entries](FILE* file) {
        for (const auto& [id, when] : entries) std::fprintf(file, "%s %lld\r\n", id.c_str(), (long long)when);
        return std::ferror(file) == 0;
    });
}
