#include "host/host_events.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "pc/bios.h"
#include "pc/grx.h"
#include "host/host.h"
#include "host/host_window.h"
#include "host/wake.h"
#include "desktop/media_remote.h"

namespace {

void exit_program() { std::exit(0); }

CloseHandler close_handler = exit_program;
DropHandler drop_handler = nullptr;

// Keys that give no text, as getkey reports them: a control character, or
// 256 + the scan code of an extended key. Printable keys arrive as text.
int dos_key_code(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        case SDLK_ESCAPE: return 27;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_UP: return 256 + 0x48;
        case SDLK_LEFT: return 256 + 0x4B;
        case SDLK_RIGHT: return 256 + 0x4D;
        case SDLK_DOWN: return 256 + 0x50;
        case SDLK_HOME: return 256 + 0x47;
        case SDLK_END: return 256 + 0x4F;
        case SDLK_PAGEUP: return 256 + 0x49;
        case SDLK_PAGEDOWN: return 256 + 0x51;
        case SDLK_INSERT: return 256 + 0x52;
        case SDLK_DELETE: return 256 + 0x53;
        default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) return 256 + 0x3B + int(key - SDLK_F1);
    return 0;
}

// Typed text becomes Shift-JIS, one key per byte, so a full-width character
// arrives as its lead byte and then its trail byte. Control characters come
// from the key events instead.
bool push_text(const char* utf8) {
    bool pushed = false;
    for (unsigned char byte : utf8_to_sjis(utf8)) {
        if (byte < 0x20 || byte == 0x7F) continue;
        pushed |= bios_key_push(byte);
    }
    return pushed;
}

int mouse_button_bit(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return M_LEFT;
        case SDL_BUTTON_RIGHT: return M_RIGHT;
        case SDL_BUTTON_MIDDLE: return M_MIDDLE;
        default: return 0;
    }
}

MediaCommand media_command_of_scancode(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_AUDIOPLAY: return MediaCommand::play_pause;
        case SDL_SCANCODE_AUDIOSTOP: return MediaCommand::stop;
        case SDL_SCANCODE_AUDIONEXT: return MediaCommand::next;
        case SDL_SCANCODE_AUDIOPREV: return MediaCommand::previous;
        case SDL_SCANCODE_EJECT: return MediaCommand::eject;
        default: return MediaCommand::none;
    }
}

}  // namespace

// Keyboards and their drivers agree on the scan code or on the key code;
// either names the media key (a media key's code is its scan code, marked).
MediaCommand media_key_command(const SDL_Keysym& key) {
    const MediaCommand by_scancode = media_command_of_scancode(key.scancode);
    if (by_scancode != MediaCommand::none || !(key.sym & SDLK_SCANCODE_MASK)) return by_scancode;
    return media_command_of_scancode(SDL_Scancode(key.sym & ~SDLK_SCANCODE_MASK));
}

void host_wake() {
    wake_post();
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

void host_set_close_handler(CloseHandler handler) { close_handler = handler ? handler : exit_program; }
void host_set_drop_handler(DropHandler handler) { drop_handler = handler; }
void host_close() { close_handler(); }

bool host_handle_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            // Alt+Enter belongs to the display, not to the program.
            const SDL_Keycode key = event.key.keysym.sym;
            if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT)) {
                if (!event.key.repeat) window_toggle_fullscreen();
                return false;
            }
            // A media key is a press of the panel's button; a held one does not repeat.
            const MediaCommand media = media_key_command(event.key.keysym);
            if (media != MediaCommand::none) {
                if (!event.key.repeat) media_remote_push({.command = media});
                return true;
            }
            const int code = dos_key_code(key);
            return code != 0 && bios_key_push(code);
        }
        case SDL_TEXTINPUT:
            return push_text(event.text.text);
        case SDL_MOUSEMOTION:
            mouse_host_move(event.motion.x, event.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int bit = mouse_button_bit(event.button.button);
            if (bit == 0) return false;
            // The press or release happens where the button was.
            mouse_host_move(event.button.x, event.button.y);
            mouse_host_button(bit, event.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_QUIT:
            host_close();
            return true;
        case SDL_DROPFILE:
            if (drop_handler) drop_handler(event.drop.file);
            SDL_free(event.drop.file);
            return true;
        case SDL_USEREVENT:
            // A remote command came (host_wake): it is input, so a wait
            // through quiet passes ends and the program serves it now.
            return true;
        default:
            return false;
    }
}
