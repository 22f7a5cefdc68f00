// The termination signals: served by the pump as a close request, and
// ending a program that is stuck where the pump never comes.
#include "host/exit_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A child that takes the signals, then waits in a read that never returns,
// as a stuck device read does: SIGTERM still ends it, by the signal, within
// its few seconds' grace.
TEST(ExitSignals, ASignalEndsAProgramStuckInARead) {
    int never[2];
    ASSERT_EQ(pipe(never), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        exit_signals_install();
        char byte;
        for (;;) {
            if (read(never[0], &byte, 1) >= 0) break;
        }
        _exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto sent = Clock::now();
    kill(child, SIGTERM);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && Clock::now() - sent < std::chrono::seconds(15)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the stuck child did not end";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(8));
    close(never[0]);
    close(never[1]);
}

}  // namespace
