#include "host/main_thread.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "host/host.h"

namespace {

std::mutex lock;
std::vector<std::function<void()>> queued;  // guarded by lock
// Set with every post: the pump, several times a pass, takes no lock while
// nothing was posted.
std::atomic<bool> posted{false};

}  // namespace

void main_thread_post(std::function<void()> call) {
    {
        std::lock_guard guard(lock);
        queued.push_back(std::move(call));
    }
    posted.store(true, std::memory_order_release);
    host_wake();
}

void main_thread_serve() {
    if (!posted.exchange(false, std::memory_order_acquire)) return;
    std::vector<std::function<void()>> due;
    {
        std::lock_guard guard(lock);
        if (queued.empty()) return;
        due.swap(queued);
    }
    for (const auto& call : due) call();
}
