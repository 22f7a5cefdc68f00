// The player's window on a native Wayland compositor: weston on its X11
// backend over a private Xvfb (weston's headless backend offers no seat, and
// SDL's Wayland driver does not start without one), the player told to use
// SDL's Wayland driver and given no X display of its own. The client side
// of the protocol (WAYLAND_DEBUG) shows the window made and its picture
// handed over. Skipped, saying why, where no compositor can start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "e2e/support_run.h"
#include "private_x_server.h"
#include "scratch_dir.h"
#include "test_discs.h"

namespace fs = std::filesystem;

namespace {

// A child process started with `argv`, its output into `log`, ended (TERM)
// when this object goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const fs::path& log, const std::map<std::string, std::string>& env) {
        pid_ = fork();
        if (pid_ != 0) return;
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        FILE* out = std::fopen(log.c_str(), "w");
        if (out) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        for (int fd = 3; fd < 256; ++fd) close(fd);
        execvp(args[0], args.data());
        _exit(127);
    }
    ~Child() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

private:
    pid_t pid_ = -1;
};

// An X server of its own, and weston on it, serving `socket` in
// `runtime`. ready() is false (with why()) when either did not come up.
class WaylandDesktop {
public:
    WaylandDesktop(const fs::path& folder) : runtime_(folder / "runtime") {
        fs::create_directories(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
        if (!xvfb_.ready()) {
            why_ = "Xvfb did not start";
            return;
        }
        const std::string& display = xvfb_.display();
        weston_.emplace(std::vector<std::string>{"weston", "--backend=x11-backend.so", "--socket=" + kSocket,
                                                 "--width=1280", "--height=1024", "--no-config"},
                        folder / "weston.log",
                        std::map<std::string, std::string>{{"DISPLAY", display},
                                                           {"XDG_RUNTIME_DIR", runtime_.string()}});
        for (int i = 0; i < 600 && !fs::exists(runtime_ / kSocket); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!fs::exists(runtime_ / kSocket)) why_ = "weston did not start: " + read_host_file((folder / "weston.log").string());
    }
    bool ready() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    const fs::path& runtime() const { return runtime_; }
    inline static const std::string kSocket = "velcora-test-0";

private:
    fs::path runtime_;
    std::string why_;
    PrivateXServer xvfb_{"1600x1200x24"};
    std::optional<Child> weston_;
};

}  // namespace

TEST(Wayland, TheWindowOpensOnANativeCompositorAndShowsThePicture) {
    if (!program_on_path("Xvfb") || !program_on_path("weston")) GTEST_SKIP() << "needs Xvfb and weston to start a compositor";
    TestFolder folder;
    WaylandDesktop desktop(folder.path().parent_path());
    if (!desktop.ready()) GTEST_SKIP() << desktop.why();
    const std::string sheet = make_test_disc(folder.path().string(), "album", {{.sectors = 750}});

    const RunSpec job{.program = "velcora",
                      .env = {{"VELCORA_DISPLAY", "window"},
                              {"VELCORA_CD", sheet},
                              {"SDL_VIDEODRIVER", "wayland"},
                              {"DISPLAY", ""},
                              {"WAYLAND_DISPLAY", WaylandDesktop::kSocket},
                              {"XDG_RUNTIME_DIR", desktop.runtime().string()},
                              {"WAYLAND_DEBUG", "client"},
                              // SDL's Wayland driver and libdecor's plugin leave
                              // allocations behind in libraries SDL unloads at
                              // exit, so LeakSanitizer can name no module to
                              // suppress; the headless runs check our leaks.
                              {"ASAN_OPTIONS", "detect_leaks=0"}},
                      .script = "wait 2000\nkey 27\n"};
    const RunResult run = run_program(folder, job);
    ASSERT_EQ(run.exit_status, 0) << run.describe().substr(0, 2000);
    EXPECT_EQ(run.err.find("cannot open a window"), std::string::npos);
    EXPECT_NE(run.err.find("xdg_toplevel"), std::string::npos) << "no window was made";
    EXPECT_NE(run.err.find("set_title(\"Velcora"), std::string::npos);
    EXPECT_NE(run.err.find("wl_surface@"), std::string::npos);
    EXPECT_NE(run.err.find(".attach("), std::string::npos) << "no picture was handed to the compositor";
}
