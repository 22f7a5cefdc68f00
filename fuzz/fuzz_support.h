#pragma once
// What the harnesses share: a private folder that is the current folder for
// the whole run (the readers open their files by name there), files written
// into it from the input, the machine the readers run on, and a check that
// ends the run loudly when a reader breaks a promise of its header.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The harness's entry point, called by libFuzzer or by the replay driver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

inline std::string_view input_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Ends the run with a message: the fuzzer keeps the input as a finding.
inline void fuzz_check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Made once, on tmpfs where there is one: the library's save commits its
// files to the disk, and a fuzzer saves thousands of times a second.
inline void enter_private_folder() {
    static bool entered = false;
    if (entered) return;
    entered = true;
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    std::string pattern = (base / "velcora-fuzz-XXXXXX").string();
    fuzz_check(mkdtemp(pattern.data()) != nullptr, "a private folder can be made");
    static const std::filesystem::path folder = pattern;
    std::filesystem::current_path(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}

inline void write_input_file(const std::string& path, std::string_view bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    fuzz_check(file != nullptr, "an input file can be written");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// Files written from the input into `folder`: the input is a file's name on
// its first line and its bytes up to the next "\n@@ NAME\n", and so on:
//   a.bin\n<bytes>\n@@ b.wav\n<bytes>
// A name the harness may create is letters, digits, dots, dashes and
// underscores (not only dots); other files are left out.
constexpr std::string_view kFileMark = "\n@@ ";

inline bool usable_name(std::string_view name) {
    if (name.empty() || name.size() > 40 || name.find_first_not_of('.') == std::string_view::npos) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

inline void write_named_files(const std::string& folder, std::string_view rest) {
    while (!rest.empty()) {
        const size_t name_end = rest.find('\n');
        const std::string_view name = rest.substr(0, name_end);
        rest.remove_prefix(name_end == std::string_view::npos ? rest.size() : name_end + 1);
        const size_t next = rest.find(kFileMark);
        const std::string_view bytes = rest.substr(0, next);
        rest.remove_prefix(next == std::string_view::npos ? rest.size() : next + kFileMark.size());
        if (usable_name(name)) write_input_file(folder + "/" + std::string(name), bytes);
    }
}

// `folder` in the private folder, emptied and filled with the input's
// files (write_named_files).
inline void write_input_folder(const std::string& folder, const uint8_t* data, size_t size) {
    enter_private_folder();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directory(folder);
    write_named_files(folder, input_text(data, size));
}

inline std::string read_output_file(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

// The settings of the test machine: headless, virtual clock, no sound out.
inline void set_quiet_machine_environment() {
    setenv("VELCORA_DISPLAY", "headless", 1);
    setenv("VELCORA_CLOCK", "virtual", 1);
    setenv("VELCORA_AUDIO", "off", 1);
}
