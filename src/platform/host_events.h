#pragma once
// What the window's host events mean to the machine: keys go to the BIOS
// keyboard, the pointer to the mouse driver, closing and dropped files to the
// program's handlers. Inside the platform only.
union SDL_Event;

// Returns true when the event was input (a key, the pointer, a drop).
bool host_handle_event(const SDL_Event& event);

// The program's close handler, as when the user closes the window.
void host_close();
