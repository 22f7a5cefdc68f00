#include "host/host_events.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/shift_jis.h"
#include "host/backend_links.h"
#include "host/host.h"
#include "host/host_window.h"
#include "host/wake.h"

namespace {

void exit_program() { std::exit(0); }

CloseHandler close_handler = exit_program;
DropHandler drop_handler = nullptr;
// The files of a drop under way (SDL_DROPBEGIN came, SDL_DROPCOMPLETE not yet).
bool dropping = false;
std::vector<std::string> dropped;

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
        pushed |= host_input().key(byte);
    }
    return pushed;
}

std::optional<HostButton> mouse_button(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return HostButton::left;
        case SDL_BUTTON_RIGHT: return HostButton::right;
        case SDL_BUTTON_MIDDLE: return HostButton::middle;
        default: return std::nullopt;
    }
}

std::optional<HostMediaKey> media_key_of_scancode(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_AUDIOPLAY: return HostMediaKey::play_pause;
        case SDL_SCANCODE_AUDIOSTOP: return HostMediaKey::stop;
        case SDL_SCANCODE_AUDIONEXT: return HostMediaKey::next;
        case SDL_SCANCODE_AUDIOPREV: return HostMediaKey::previous;
        case SDL_SCANCODE_EJECT: return HostMediaKey::eject;
        default: return std::nullopt;
    }
}

// Keyboards and their drivers agree on the scan code or on the key code;
// either names the media key (a media key's code is its scan code, marked).
std::optional<HostMediaKey> media_key_of(const SDL_Keysym& key) {
    const std::optional<HostMediaKey> by_scancode = media_key_of_scancode(key.scancode);
    if (by_scancode || !(key.sym & SDLK_SCANCODE_MASK)) return by_scancode;
    return media_key_of_scancode(SDL_Scancode(key.sym & ~SDLK_SCANCODE_MASK));
}

}  // namespace

void host_wake() {
    wake_post();
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

void host_set_close_handler(CloseHandler handler) { close_handler = handler ? handler : exit_program; }
void host_set_drop_handler(DropHandler handler) { drop_handler = handler; }
void host_close() {
    close_handler();
    wake_end_next_wait();
}
void host_drop(const std::vector<std::string>& paths) {
    if (drop_handler && !paths.empty()) drop_handler(paths);
}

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
            if (const std::optional<HostMediaKey> media = media_key_of(event.key.keysym)) {
                const MediaKeyHandler handler = host_media_key_handler();
                if (!event.key.repeat && handler) handler(*media);
                return true;
            }
            const int code = dos_key_code(key);
            return code != 0 && host_input().key(code);
        }
        case SDL_TEXTINPUT:
            return push_text(event.text.text);
        case SDL_MOUSEMOTION:
            host_input().pointer(event.motion.x, event.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const std::optional<HostButton> button = mouse_button(event.button.button);
            if (!button) return false;
            // The press or release happens where the button was.
            host_input().pointer(event.button.x, event.button.y);
            host_input().button(*button, event.type == SDL_MOUSEBUTTONDOWN);
            return true;
        }
        case SDL_QUIT:
            host_close();
            return true;
        // Files dragged together come between a begin and a complete, and
        // are handed over as one drop; a file without them is a drop alone.
        case SDL_DROPBEGIN:
            dropping = true;
            dropped.clear();
            return false;
        case SDL_DROPFILE:
            dropped.emplace_back(event.drop.file);
            SDL_free(event.drop.file);
            if (dropping) return false;
            [[fallthrough]];
        case SDL_DROPCOMPLETE:
            dropping = false;
            host_drop(std::exchange(dropped, {}));
            return true;
        case SDL_USEREVENT:
            // A remote command came (host_wake): it is input, so a wait
            // through quiet passes ends and the program serves it now.
            return true;
        default:
            return false;
    }
}
