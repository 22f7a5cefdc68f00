// The termination signals: served by the pump as a close request, and
// ending a program that is stuck where the pump never comes.
#include "host/exit_signals.h"

#include "host/host.h"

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

// The pump serves a request in the middle of a pass, and the program acts on
// it at the next pass: the next wait of the host ends at once, though pumps
// came between, and only that wait.
TEST(ExitSignals, AServedRequestEndsTheNextWaitAtOnce) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static bool closed = false;
        exit_signals_install([] { closed = true; });
        std::raise(SIGTERM);
        if (!host_pump() || !closed) _exit(1);  // the wake is input; the request served
        if (host_pump()) _exit(2);
        const auto waited = Clock::now();
        host_wait_for_event(10'000'000);
        if (Clock::now() - waited > std::chrono::seconds(5)) _exit(3);
        if (!host_pump()) _exit(4);  // the wait's end is input to the pass
        const auto again = Clock::now();
        host_wait_for_event(50'000);
        if (Clock::now() - again < std::chrono::milliseconds(40)) _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not served, 2: taken twice, 3: waited, 4: no input, 5: a later wait ended too";
}

}  // namespace
