#pragma once
// A second start of the player while one runs on the same library: the
// disc goes to the running player over the session bus (MPRIS OpenUri), or
// without a disc its window is raised (Raise), and the second start ends.
#include <string>

// Finds the player on the session bus whose library folder is `library`
// (an absolute folder; the running player works in it), waiting up to
// `wait_ms` for it to take its name (a player just started takes it at its
// first drive poll), and hands it `disc` (a path as the drive takes it)
// with OpenUri, or calls Raise when `disc` is empty. True when it accepted;
// false with `problem` set when there is no session bus, no such player
// answers, or it refused the disc (its reason).
bool hand_over_to_running_player(const std::string& library, const std::string& disc, int wait_ms,
                                 std::string* problem);
