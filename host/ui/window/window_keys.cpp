#include "host/ui/window/window_keys.h"

#include <SDL2/SDL_keyboard.h>

#include <cctype>
#include <string_view>

#include "host/ui/code_page.h"

namespace host::ui::window {

std::optional<Key> KeyOfPress(SDL_Keycode sym, std::uint16_t mod) {
  using K = Key::Kind;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  // Shift goes with the moves an edit field selects by.
  auto move = [&](K kind) { return Key{kind, 0, shift}; };
  switch (sym) {
    case SDLK_TAB: return Key::Of(shift ? K::kBackTab : K::kTab);
    case SDLK_UP: return move(K::kUp);
    case SDLK_DOWN: return move(K::kDown);
    case SDLK_LEFT: return move(ctrl ? K::kWordLeft : K::kLeft);
    case SDLK_RIGHT: return move(ctrl ? K::kWordRight : K::kRight);
    case SDLK_HOME: return move(K::kHome);
    case SDLK_END: return move(K::kEnd);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Of(K::kEnter);
    case SDLK_ESCAPE: return Key::Of(K::kEscape);
    case SDLK_BACKSPACE: return Key::Of(K::kBackspace);
    case SDLK_DELETE: return Key::Of(K::kDelete);
    case SDLK_F10: return Key::Of(K::kF10);
    case SDLK_F4: return alt && !ctrl ? std::optional<Key>(Key::Of(K::kAltF4)) : std::nullopt;
    case SDLK_SPACE: return alt && !ctrl ? std::optional<Key>(Key::Of(K::kAltSpace)) : std::nullopt;
    default: break;
  }
  // Alt with a printable key is its mnemonic; the text the same press may
  // also give is not typed (the front end drops it).
  if (alt && !ctrl && sym >= 33 && sym < 127) return Key::Alt(static_cast<char>(sym));
  return std::nullopt;
}

std::vector<Key> KeysOfText(const char* utf8, bool* refused) {
  std::vector<Key> keys;
  *refused = false;
  std::string_view text(utf8 ? utf8 : "");
  // One UTF-8 character at a time, so one that 1252 cannot hold does not
  // take the others with it.
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    std::string one;
    if (i + length > text.size() || !code_page::FromUtf8(text.substr(i, length), &one) || one.size() != 1) {
      *refused = true;
      i += length;
      continue;
    }
    i += length;
    auto c = static_cast<unsigned char>(one[0]);
    if (c < 32 || c == 127) {
      *refused = true;
      continue;
    }
    keys.push_back(Key::Char(static_cast<char>(c)));
  }
  return keys;
}

}  // namespace host::ui::window
