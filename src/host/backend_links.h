#pragma once
// What the machine registered through the backend face (backend.h), as the
// host's own modules read it.
#include <cstdint>

#include "host/backend.h"

const HostScreen& host_screen();
const HostInput& host_input();
// The media-key handler, or nullptr while none is registered.
MediaKeyHandler host_media_key_handler();
uint64_t host_machine_now_us();
