#pragma once
// Runs a built program the way a user would: in a folder of its own, with
// fixture files, a platform environment and a session script, and gives back
// what it printed, its exit status and the files it left. Screenshots are
// read back as palette indices and the palette.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct RunSpec;
struct RunResult;

// A fresh temporary folder, removed with everything in it when destroyed.
// The program runs in path(); the session script is kept beside it, so the
// folder holds only what the test put there and what the program wrote.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return work_; }
    // Writes a file (folders created as needed), `relative` to path().
    void write(const std::string& relative, const std::string& bytes) const;
    // The file's bytes; empty when it cannot be read.
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;

private:
    friend RunResult run_program(const TestFolder& folder, const RunSpec& job);
    std::filesystem::path root_;
    std::filesystem::path work_;
};

struct RunSpec {
    std::string program{};  // a program of the build folder: "velcora", "lyrstamp", ...; or an absolute path
    std::vector<std::string> args{};
    // On top of the test machine (headless, virtual clock, audio off, empty
    // CD tray, the run folder as VELCORA_HOME); every other VELCORA_*
    // variable and BLASTER of the test's own environment is removed, so runs
    // do not depend on who starts them.
    std::map<std::string, std::string> env{};
    std::map<std::string, std::string> files{};  // relative path -> bytes, written before the run
    std::string script{};  // session script text; none when empty
    std::string input{};   // standard input; /dev/null when empty
    int timeout_s = 60;  // a last resort: the run is killed and marked timed out
    // Signals sent to the program, in order, each once the file (relative to
    // path()) exists: a script's `shot` marks the moment.
    struct Signal {
        std::string when_exists;
        int signal;
    };
    std::vector<Signal> signals{};
};

struct RunResult {
    int exit_status = -1;  // -1 when the program did not exit by itself
    int signal = 0;        // the signal that ended it, if one did
    bool timed_out = false;
    std::string out;
    std::string err;
    // The largest resident set of any child this test process has waited
    // for so far (getrusage RUSAGE_CHILDREN), this run's included: run the
    // program first in a test that measures it.
    long peak_rss_kb_of_children = 0;
    // "exit 2", "signal 11" or "timed out", then the standard error: for
    // failure messages.
    std::string describe() const;
};

// Runs the program in `folder` and waits for it to end.
RunResult run_program(const TestFolder& folder, const RunSpec& job);

// An 8-bit indexed image: pixel = palette index.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;                   // row by row
    std::vector<std::array<uint8_t, 3>> palette;  // the PLTE entries, red, green, blue
    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Reads an indexed PNG (bit depth 1 to 8). Returns false with `error` set
// when the file is missing or is not an indexed PNG.
bool read_indexed_png(const std::filesystem::path& file, IndexedImage* image, std::string* error);
