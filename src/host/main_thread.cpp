#include "host/main_thread.h"

#include <mutex>
#include <utility>
#include <vector>

#include "host/host.h"

namespace {

std::mutex lock;
std::vector<std::function<void()>> queued;  // guarded by lock

}  // namespace

void main_thread_post(std::function<void()> call) {
    {
        std::lock_guard guard(lock);
        queued.push_back(std::move(call));
    }
    host_wake();
}

void main_thread_serve() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard guard(lock);
        if (queued.empty()) return;
        due.swap(queued);
    }
    for (const auto& call : due) call();
}
