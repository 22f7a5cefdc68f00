/*
 * Searches the names on the session bus for a running player and makes one method call to it. A
 * name counts only when the process behind it has the library as its working directory, so players
 * on other libraries are passed over. The search repeats until it finds one or the deadline
 * passes, and the call then uses the same connection.
 */
#include "desktop/player_handover.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

#include "desktop/disc_uri.h"
#include "desktop/mpris.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kRetry = std::chrono::milliseconds(50);

// A player's library is the folder it works in.
bool works_in(pid_t pid, const std::string& library) {
    std::error_code error;
    const fs::path cwd = fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error);
    // Compares the folders themselves, not their spelling, so a library reached through a symlink
    // still matches.
    return !error && fs::equivalent(cwd, library, error) && !error;
}

// The bus name of the player on `library`, or "".
std::string player_on(sd_bus* bus, const std::string& library) {
    char** names = nullptr;
    if (sd_bus_list_names(bus, &names, nullptr) < 0 || names == nullptr) return {};
    std::string found;
    const std::string_view ours = kMprisBusName;
    for (char** name = names; *name != nullptr; ++name) {
        const std::string_view candidate = *name;
        // The dot lets "velcora.instance123" through but not "velcorax"; the index is in range
        // because a longer name is all that reaches it.
        const bool player = candidate == ours || (candidate.starts_with(ours) && candidate[ours.size()] == '.');
        sd_bus_creds* creds = nullptr;
        pid_t pid = 0;
        // After a match the loop runs on without further queries, since each name must still be
        // freed.
        if (found.empty() && player && sd_bus_get_name_creds(bus, *name, SD_BUS_CREDS_PID, &creds) >= 0 &&
            sd_bus_creds_get_pid(creds, &pid) >= 0 && works_in(pid, library)) {
            found = *name;
        }
        sd_bus_creds_unref(creds);
        free(*name);
    }
    free(names);
    return found;
}

bool call(sd_bus* bus, const std::string& player, const std::string& disc, std::string* problem) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const int r = disc.empty() ? sd_bus_call_method(bus, player.c_str(), kMprisPath, kMprisRootInterface, "Raise",
                                                    &error, &reply, "")
                               : sd_bus_call_method(bus, player.c_str(), kMprisPath, kMprisPlayerInterface,
                                                    "OpenUri", &error, &reply, "s", file_uri_of(disc).c_str());
    // The message belongs to `error`, so it is copied before the free below; without one, r is a
    // negative errno.
    if (r < 0) *problem = error.message != nullptr ? error.message : std::strerror(-r);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return r >= 0;
}

}  // namespace

bool hand_over_to_running_player(const std::string& library, const std::string& disc, int wait_ms,
                                 std::string* problem) {
    sd_bus* bus = nullptr;
    const int r = sd_bus_open_user(&bus);
    if (r < 0) {
        *problem = std::string("no session bus (") + std::strerror(-r) + ")";
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    std::string player;
    // The search comes before the clock test, so a wait_ms of 0 still looks once.
    while ((player = player_on(bus, library)).empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kRetry);
    }
    const bool handed = !player.empty() && call(bus, player, disc, problem);
    // When a player was found but refused, call() has already set the reason.
    if (player.empty()) *problem = "it does not answer on the session bus";
    sd_bus_flush_close_unref(bus);
    return handed;
}
