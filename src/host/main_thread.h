#pragma once
// Work that another thread (the desktop's bus) hands to the program's own
// thread: the program is single-threaded, so a request to quit, to raise
// the window or to take a disc runs where a window event would, at the host
// pump's next turn, also while a modal dialog runs its own loop.
#include <functional>

// Queues `call` and wakes the host's wait. Any thread.
void main_thread_post(std::function<void()> call);

// Runs the calls queued so far, in order. Called by the host pump.
void main_thread_serve();
