#pragma once
// A private PulseAudio server with a null sink, for the tests that hear what
// the program plays: started in a folder of the test's own (its runtime
// folder and home, set in the test's environment, so pactl, parecord and a
// program started from the test find it), listened to on the sink's monitor.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class PrivateServer {
public:
    explicit PrivateServer(const std::string& folder) {
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", (folder + "/pulse").c_str(), 1);
        setenv("HOME", folder.c_str(), 1);
        unsetenv("PULSE_SERVER");
        const char* argv[] = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                              "-L", "module-null-sink sink_name=test_null", "-L", "module-native-protocol-unix",
                              "--log-target=file:/dev/null", nullptr};
        if (posix_spawnp(&server_, "pulseaudio", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            server_ = 0;
            return;
        }
        for (int i = 0; i < 100 && !ready_; ++i) {
            ready_ = std::system("pactl info >/dev/null 2>&1") == 0;
            if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~PrivateServer() {
        if (server_ == 0) return;
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    bool ready() const { return ready_; }

    // What the sink plays for `how_long` from now, left and right, from its
    // monitor. Closing the pipe ends parecord at its next write.
    std::vector<int16_t> listen(std::chrono::milliseconds how_long) const {
        FILE* pipe = popen("exec parecord --raw --format=s16le --rate=44100 --channels=2 --latency-msec=10 "
                           "-d test_null.monitor", "r");
        if (pipe == nullptr) return {};
        std::vector<int16_t> samples(size_t(how_long.count()) * 441 / 10 * 2);
        samples.resize(std::fread(samples.data(), sizeof(int16_t), samples.size(), pipe));
        pclose(pipe);
        return samples;
    }

private:
    pid_t server_ = 0;
    bool ready_ = false;
};

// The loudest sample of one channel.
inline int peak(const std::vector<int16_t>& stereo, int channel) {
    int loudest = 0;
    for (size_t i = size_t(channel); i < stereo.size(); i += 2) loudest = std::max(loudest, std::abs(int(stereo[i])));
    return loudest;
}
