// The host's wake: what ends a wait from another thread or a signal handler.
#include "host/wake.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace {

// Gives wake_post the signature sa_handler needs.
void post_from_handler(int) { wake_post(); }

}  // namespace

TEST(Wake, APostEndsTheWaitAndIsTakenOnce) {
    // Takes any post left by an earlier test, which would end the first wait below.
    while (wake_take()) {
    }
    EXPECT_FALSE(wake_wait_us(1000)) << "nothing posted";
    wake_post();
    wake_post();
    // The minute is only an upper bound: a wait that sees the post returns long before it.
    EXPECT_TRUE(wake_wait_us(60'000'000)) << "posted before the wait";
    EXPECT_FALSE(wake_take()) << "two posts make one wake";
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        wake_post();
    });
    EXPECT_TRUE(wake_wait_us(60'000'000)) << "posted by another thread";
    poster.join();
}

TEST(Wake, ASignalHandlerMayPost) {
    while (wake_take()) {
    }
    struct sigaction action {};
    action.sa_handler = post_from_handler;
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
    // raise returns after the handler has run in this thread, so the post is already there when
    // the wait starts.
    std::raise(SIGUSR1);
    EXPECT_TRUE(wake_wait_us(60'000'000));
    sigaction(SIGUSR1, &before, nullptr);
}
