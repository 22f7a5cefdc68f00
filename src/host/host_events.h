#pragma once
// What the window's host events mean: keys, typed text and the pointer go to
// the machine's input (backend.h), media keys to their handler, closing and
// dropped files to the program's handlers. Inside the host only.
union SDL_Event;

// Returns true when the event was input (a key, the pointer, a drop).
bool host_handle_event(const SDL_Event& event);
