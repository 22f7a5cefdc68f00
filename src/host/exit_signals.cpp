#include "host/exit_signals.h"

#include <unistd.h>

#include <csignal>
#include <iterator>

#include "host/host.h"
#include "host/wake.h"

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A request the pump has not served in this time finds the program stuck
// (a device read that never returns, say): it ends then as by a second
// signal.
constexpr unsigned kStuckSeconds = 5;

volatile sig_atomic_t seen = 0;       // a signal came: the next one ends at once
volatile sig_atomic_t requested = 0;  // it waits to be served
volatile sig_atomic_t first = 0;      // the signal that came first
struct sigaction before[std::size(kSignals)];
void (*program_close)() = host_close;

void end_by(int signal);

// Only async-signal-safe work here: flags and alarm(), or the old handler
// and a raise.
void on_signal(int signal) {
    if (seen == 0) {
        seen = 1;
        requested = 1;
        first = signal;
        alarm(kStuckSeconds);
        wake_post();  // a wait of the host ends, so the request is served at once
        return;
    }
    end_by(signal);
}

void on_stuck(int) {
    if (requested != 0) end_by(first);
}

void end_by(int signal) {
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (kSignals[i] != signal) continue;
        if (before[i].sa_handler != SIG_DFL && before[i].sa_handler != SIG_IGN && !(before[i].sa_flags & SA_SIGINFO)) {
            before[i].sa_handler(signal);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void exit_signals_install(void (*close)()) {
    program_close = close != nullptr ? close : host_close;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &before[i]);
    action.sa_handler = on_stuck;
    sigaction(SIGALRM, &action, nullptr);
}

void exit_signals_serve() {
    if (requested == 0) return;
    alarm(0);
    requested = 0;
    program_close();
    wake_end_next_wait();
}
