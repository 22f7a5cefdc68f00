/*
 * Runs a built program in a temporary folder and gathers what it prints and how it ends, and reads
 * the screenshots it leaves back as palette indices. A run writes its fixture files, builds the
 * environment and arguments, forks, then feeds and drains the pipes until the outputs close and
 * the process is reaped. One deadline covers both stages, and missing it kills the whole process
 * group. The PNG half stands apart: libpng reports errors by a long jump, so its reading function
 * is kept free of objects with destructors.
 */
#include "e2e/support_run.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

// mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds the
// real name. The program gets the "run" subfolder, leaving the root for the session script.
TestFolder::TestFolder() {
    fs::path pattern = fs::temp_directory_path() / "velcora-e2e-XXXXXX";
    std::string name = pattern.string();
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder like " + name);
    root_ = name;
    work_ = root_ / "run";
    fs::create_directory(work_);
}

// The overload taking an error code keeps a failed removal from throwing out of a destructor.
TestFolder::~TestFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void TestFolder::write(const std::string& relative, const std::string& bytes) const {
    fs::path file = work_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string TestFolder::read(const std::string& relative) const {
    std::ifstream in(work_ / relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TestFolder::exists(const std::string& relative) const { return fs::exists(work_ / relative); }

std::string RunResult::describe() const {
    // The timeout is tested first because a run killed at the deadline also carries a signal,
    // SIGKILL.
    std::string how = timed_out        ? "timed out"
                      : signal != 0    ? "signal " + std::to_string(signal)
                                       : "exit " + std::to_string(exit_status);
    return how + "; stderr:\n" + err;
}

namespace {

// The machine every test runs on unless the test says otherwise.
const std::map<std::string, std::string> kTestMachine = {
    {"VELCORA_DISPLAY", "headless"},
    {"VELCORA_CLOCK", "virtual"},
    {"VELCORA_AUDIO", "off"},
    {"VELCORA_CD", "none"},
};

// Both prefixes are eight characters long; the "=" in the second makes it match that one variable
// and not longer names.
bool is_platform_setting(const char* entry) {
    return std::strncmp(entry, "VELCORA_", 8) == 0 || std::strncmp(entry, "BLASTER=", 8) == 0;
}

// The test's own environment, less the platform settings and any variable
// the run sets itself (HOME, for one: getenv finds the first entry).
std::vector<std::string> child_environment(const std::map<std::string, std::string>& settings) {
    std::map<std::string, std::string> merged = kTestMachine;
    for (const auto& [name, value] : settings) merged[name] = value;
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string name(*entry, std::strcspn(*entry, "="));
        if (!is_platform_setting(*entry) && merged.count(name) == 0) env.emplace_back(*entry);
    }
    // A setting with an empty value is still passed, as "NAME=", so the program sees it set but
    // empty.
    for (const auto& [name, value] : merged) env.push_back(name + "=" + value);
    return env;
}

// The pointers lead into the strings themselves, so the vector must outlive them unchanged. execve
// needs the closing null.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Pipe {
    int read_end = -1;
    int write_end = -1;
    Pipe() {
        int fds[2];
        // Close-on-exec keeps the pipe's original descriptors out of the started program. If it
        // inherited the write end of its own input, it would never see end of file there.
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        read_end = fds[0];
        write_end = fds[1];
    }
};

void close_fd(int* fd) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
}

// Feeds the input and collects both outputs until the program closes them or
// the deadline passes. Returns false on the deadline.
// Each turn, the job's signals whose file has appeared are sent.
bool exchange(int in_fd, int out_fd, int err_fd, const std::string& input, RunResult* result,
              std::chrono::steady_clock::time_point deadline, const std::function<bool()>& send_due_signals) {
    size_t written = 0;
    // With nothing to send the input is closed at once; the descriptors are copies, so the
    // caller's numbers do not change.
    if (input.empty()) close_fd(&in_fd);
    bool signals_waiting = true;
    while (out_fd >= 0 || err_fd >= 0) {
        if (signals_waiting) signals_waiting = send_due_signals();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // While a signal is still due, poll sleeps at most 2 ms so that the awaited file is
        // noticed soon. With 500 ms left the wait is 2; with none left the minimum stays at or
        // below zero and the deadline still counts.
        if (signals_waiting) left = std::min(left, std::chrono::milliseconds(2));
        if (left.count() <= 0) {
            close_fd(&in_fd);
            close_fd(&out_fd);
            close_fd(&err_fd);
            return false;
        }
        // poll skips negative descriptors and reports no events for them, so a closed stream can
        // keep its slot.
        pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
        // An interrupted poll starts the turn again, which works out the remaining time anew.
        if (poll(fds, 3, int(left.count())) < 0) continue;
        std::string* sinks[2] = {&result->out, &result->err};
        int* sources[2] = {&out_fd, &err_fd};
        for (int i = 0; i < 2; ++i) {
            // A hang-up can arrive with data still in the pipe, so it leads to a read too; the
            // stream is closed only when read returns nothing more.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t got = ::read(*sources[i], buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, size_t(got));
            } else {
                close_fd(sources[i]);
            }
        }
        if (fds[2].revents & (POLLOUT | POLLHUP | POLLERR)) {
            ssize_t put = ::write(in_fd, input.data() + written, input.size() - written);
            if (put > 0) written += size_t(put);
            // Closing after the last byte gives the program its end of file. A failed write, as
            // when the program has closed its input, drops the rest.
            if (put <= 0 || written == input.size()) close_fd(&in_fd);
        }
    }
    close_fd(&in_fd);
    return true;
}

// A program may close its outputs and go on running: it still gets no more
// than the deadline.
bool wait_for_exit(pid_t pid, std::chrono::steady_clock::time_point deadline, int* status) {
    for (;;) {
        pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid) return true;
        if (done < 0 && errno != EINTR) return true;
        // The clock is checked after waitpid, so a program that has already ended is reaped even
        // when the deadline has just passed.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(1000);
    }
}

}  // namespace

RunResult run_program(const TestFolder& folder, const RunSpec& job) {
    // A program that ends before reading its input must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    for (const auto& [relative, bytes] : job.files) folder.write(relative, bytes);
    std::map<std::string, std::string> settings = job.env;
    // The player keeps its library in the run folder unless the test says
    // otherwise (an empty VELCORA_HOME counts as unset).
    settings.try_emplace("VELCORA_HOME", folder.path().string());
    if (!job.script.empty()) {
        fs::path script = folder.root_ / "session.script";
        std::ofstream(script, std::ios::binary) << job.script;
        // A script given in the job replaces any VELCORA_SCRIPT in its environment; with an empty
        // script the test's own value stands.
        settings["VELCORA_SCRIPT"] = script.string();
    }
    // Strings and pointer arrays are all built before the fork, since allocating memory in the
    // child is not async-signal-safe.
    std::vector<std::string> env = child_environment(settings);
    // Joining paths drops the build folder when the program is an absolute path.
    std::vector<std::string> argv = {(fs::path(VELCORA_BUILD_DIR) / job.program).string()};
    argv.insert(argv.end(), job.args.begin(), job.args.end());
    std::vector<char*> envp = pointers_to(env);
    std::vector<char*> argvp = pointers_to(argv);
    std::string work = folder.path().string();

    Pipe in, out, err;
    int null_in = job.input.empty() ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        setpgid(0, 0);
        // The copies made by dup2 do not inherit close-on-exec, so descriptors 0 to 2 stay open in
        // the program.
        dup2(null_in >= 0 ? null_in : in.read_end, 0);
        dup2(out.write_end, 1);
        dup2(err.write_end, 2);
        if (chdir(work.c_str()) == 0) execve(argvp[0], argvp.data(), envp.data());
        const char message[] = "run_program: cannot start the program\n";
        ssize_t ignored = ::write(2, message, sizeof message - 1);
        (void)ignored;
        // _exit skips the exit handlers and stream buffers copied from the test process.
        _exit(127);
    }
    setpgid(pid, pid);  // either side may get there first
    close_fd(&null_in);
    close_fd(&in.read_end);
    // The parent must give up its own write ends, or reading the outputs would never reach end of
    // file.
    close_fd(&out.write_end);
    close_fd(&err.write_end);

    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(job.timeout_s);
    int status = 0;
    size_t sent = 0;
    auto send_due_signals = [&] {
        // Stops at the first signal whose file is absent, which keeps the order even if a later
        // file exists already.
        while (sent < job.signals.size() && fs::exists(folder.path() / job.signals[sent].when_exists)) {
            kill(pid, job.signals[sent++].signal);
        }
        return sent < job.signals.size();
    };
    if (!exchange(in.write_end, out.read_end, err.read_end, job.input, &result, deadline, send_due_signals) ||
        !wait_for_exit(pid, deadline, &status)) {
        result.timed_out = true;
        // The negative number addresses the process group, so children the program started in it
        // are killed as well.
        kill(-pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    struct rusage usage {};
    // Only children already waited for are counted, so this has to follow the reaping.
    if (getrusage(RUSAGE_CHILDREN, &usage) == 0) result.peak_rss_kb_of_children = usage.ru_maxrss;
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

namespace {

// The error pointer is the string given when the read structure was created. libpng requires that
// this handler not return, hence the jump back to setjmp.
void png_fail(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void png_ignore_warning(png_structp, png_const_charp) {}

// Only plain data lives in this frame across setjmp: libpng leaves by longjmp.
bool read_png(std::FILE* file, IndexedImage* image, std::string* error) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, png_fail, png_ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = "out of memory";
        return false;
    }
    // setjmp returns a second time, with a nonzero value, when png_fail jumps; the message is
    // already stored by then.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        png_error(png, "not an indexed image");
    }
    png_set_packing(png);  // depths below 8: one index a byte
    // An interlaced image takes seven passes and a plain one a single pass. Later passes fill in
    // the same rows, so the pixel buffer has to persist between them.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image->width = int(png_get_image_width(png, info));
    image->height = int(png_get_image_height(png, info));
    image->pixels.resize(size_t(image->width) * size_t(image->height));
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < image->height; ++y) {
            png_read_row(png, image->pixels.data() + size_t(y) * size_t(image->width), nullptr);
        }
    }
    png_colorp entries = nullptr;
    int count = 0;
    // The entries belong to libpng and are copied before the structures are destroyed. The count
    // is the file's own, so a palette of 16 gives 16 entries, not 256.
    png_get_PLTE(png, info, &entries, &count);
    image->palette.resize(size_t(count));
    for (int i = 0; i < count; ++i) image->palette[size_t(i)] = {entries[i].red, entries[i].green, entries[i].blue};
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool read_indexed_png(const fs::path& file, IndexedImage* image, std::string* error) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) {
        *error = "cannot open " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    *image = IndexedImage{};
    bool ok = read_png(in, image, error);
    std::fclose(in);
    if (!ok) *error = file.string() + ": " + *error;
    return ok;
}
