// The keyboard of the window front end: SDL's key and text events read as
// the keys the text interface reads from a terminal. What a key does is the
// dialog manager's rule (host/win16).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "host/ui/frontend.h"

namespace host::ui::window {

// The key a key press is, with the modifiers held (SDL's KMOD_ bits);
// none for a press that means nothing here or that comes as text (letters,
// digits, Space and the other printable characters come as SDL text input).
std::optional<Key> KeyOfPress(SDL_Keycode sym, std::uint16_t mod);

// Alt pressed and let go with nothing in between is F10, as in Windows:
// menu mode on the system menu. A terminal sends nothing for it.
class LoneAlt {
 public:
  // Every key pressed, Alt among them.
  void Pressed(SDL_Keycode sym) { alone_ = sym == SDLK_LALT || sym == SDLK_RALT; }
  // A key let go: true when it is the Alt pressed last, alone.
  bool Released(SDL_Keycode sym) {
    bool lone = alone_ && (sym == SDLK_LALT || sym == SDLK_RALT);
    alone_ = false;
    return lone;
  }
  // A click meanwhile: the Alt is no longer alone.
  void Interrupted() { alone_ = false; }

 private:
  bool alone_ = false;
};

// Text input (UTF-8) as characters of code page 1252. A character 1252
// cannot hold, a control character or bytes that are no UTF-8 are left
// out and `refused` set, so the front end beeps.
std::vector<Key> KeysOfText(const char* utf8, bool* refused);

}  // namespace host::ui::window
