#include "desktop/lookup_memory.h"

#include <cstdio>
#include <ctime>
#include <map>

#include "desktop/file_commit.h"

namespace {

constexpr char kFile[] = "lookup.day";
constexpr std::time_t kDay = 24 * 60 * 60;

// The entries not older than a day, by disc ID.
std::map<std::string, std::time_t> recent_entries(std::time_t now) {
    std::map<std::string, std::time_t> entries;
    FILE* file = std::fopen(kFile, "r");
    if (file == nullptr) return entries;
    char id[64];
    long long when = 0;
    while (std::fscanf(file, "%63s %lld", id, &when) == 2) {
        if (when <= now && now - when < kDay) entries[id] = std::time_t(when);
    }
    std::fclose(file);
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
