// The keyboard of the text front end: the bytes a terminal sends read as
// keys. What a key does is the dialog manager's rule (host/win16).
#pragma once

#include <optional>
#include <string>

#include "host/ui/frontend.h"

namespace host::ui::tui {

using Key = host::ui::Key;

// Escape delay: how long the next byte of a key sent as a sequence may
// take; a longer gap ends the key.
inline constexpr int kEscapeDelayMs = 25;

// The bytes that follow an Escape, read as terminals send keys: ESC alone
// is Escape; ESC and a printable character is Alt+that character; ESC and
// a control byte or a curses key code is Alt+that key, which is no key here
// (kNone); ESC and a byte above ASCII is Escape, the byte to be read again
// (the terminal reads it as Alt+a character of the locale); ESC `[`
// or ESC `O` followed by more within the escape delay starts a control
// sequence (parameter bytes, then one final byte) that is read whole and is
// one key, or no key (kNone) when it names none here or is cut short. ESC
// `[` or ESC `O` with nothing after within the delay is Alt+`[` or Alt+O.
class EscapeReader {
 public:
  // The next byte (a curses key code above 255 is never part of a
  // sequence), or -1 when none came within the escape delay. Gives the key
  // once it is known; `unread` then says whether the byte just fed is not
  // part of it and is to be read again as a key of its own.
  std::optional<Key> Feed(int byte, bool* unread);

 private:
  enum class State { kStart, kIntroduced, kParameters };
  State state_ = State::kStart;
  char introducer_ = 0;
  std::string parameters_;
  bool overlong_ = false;
};

}  // namespace host::ui::tui
