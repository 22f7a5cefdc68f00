#pragma once
// A fresh temporary directory as the current directory for the life of a
// test or benchmark, removed afterwards; and raw file access that bypasses
// dosfs, so a test sees the bytes on disk as they are. A temporary directory
// that cannot be made or written ends the run: nothing after it would mean
// anything.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline void scratch_fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "scratch directory: cannot %s %s\n", what, path.c_str());
    std::abort();
}

class ScratchDir {
public:
    ScratchDir() {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "velcora-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) scratch_fail("create", pattern);
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

inline void write_host_file(const std::string& host_path, const std::string& bytes) {
    FILE* file = std::fopen(host_path.c_str(), "wb");
    if (file == nullptr) scratch_fail("write", host_path);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

inline std::string read_stream(FILE* file) {
    std::string bytes;
    char chunk[1024];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    return bytes;
}

inline std::string read_host_file(const std::string& host_path) {
    FILE* file = std::fopen(host_path.c_str(), "rb");
    if (file == nullptr) return "(missing)";
    std::string bytes = read_stream(file);
    std::fclose(file);
    return bytes;
}
