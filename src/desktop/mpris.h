#pragma once
// The desktop's media controls: an MPRIS service on the session bus, served
// on a thread of its own so the program's loop pays no wake-ups for it.
// Inside the platform only; media_remote.h is its front.
#include "desktop/media_remote.h"

// Where the player is found on the bus.
inline constexpr char kMprisBusName[] = "org.mpris.MediaPlayer2.velcora";
inline constexpr char kMprisPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kMprisRootInterface[] = "org.mpris.MediaPlayer2";
inline constexpr char kMprisPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

// Connects to the session bus and takes the player's name there
// (org.mpris.MediaPlayer2.velcora, or ...velcora.instancePID when another
// player holds it). false when there is no bus; a bus that is named in the
// environment but cannot be reached is said on stderr in one line.
bool mpris_start();
// What the screen shows now, texts in UTF-8: properties are answered from
// it, and a change of status, track, texts or abilities is signalled.
void mpris_show(const MediaShown& shown);
