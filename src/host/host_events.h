#pragma once
// What the window's host events mean to the machine: keys go to the BIOS
// keyboard, the pointer to the mouse driver, closing and dropped files to the
// program's handlers. Inside the platform only.
union SDL_Event;
struct SDL_Keysym;
enum class MediaCommand;

// Returns true when the event was input (a key, the pointer, a drop).
bool host_handle_event(const SDL_Event& event);

// The program's close handler, as when the user closes the window.
void host_close();
// The program's drop handler, as when the user drops `path` on the window.
void host_drop(const char* path);

// The panel's command of a media key (play/pause, stop, next, previous,
// eject), or none for any other key.
MediaCommand media_key_command(const SDL_Keysym& key);

// Ends the host's wait for an event, from any thread: something that is not
// a window event needs the program (a command from the session bus).
void host_wake();
