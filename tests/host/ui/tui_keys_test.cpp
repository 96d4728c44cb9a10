// The bytes a terminal sends, read as keys: whole sequences are one key,
// with xterm's modifiers; unknown ones are dropped.
#include <gtest/gtest.h>

#include <vector>

#include "host/ui/tui_input.h"

namespace host::ui::tui {
namespace {

using K = Key::Kind;

// The bytes after an Escape, fed one by one (-1: none came within the
// escape delay), and the key they make.
struct Fed {
  Key key;
  std::size_t used = 0;  // bytes taken, counting the last one even when unread
  bool unread = false;   // the last byte fed is not part of the key
};

Fed FeedAll(const std::vector<int>& bytes) {
  EscapeReader reader;
  Fed fed;
  for (int b : bytes) {
    ++fed.used;
    std::optional<Key> key = reader.Feed(b, &fed.unread);
    if (key) {
      fed.key = *key;
      return fed;
    }
  }
  ADD_FAILURE() << "no key after " << bytes.size() << " bytes";
  return fed;
}

std::vector<int> Bytes(const std::string& s, bool timeout = false) {
  std::vector<int> out(s.begin(), s.end());
  if (timeout) out.push_back(-1);
  return out;
}

TEST(TuiEscapeReader, WholeSequencesAreKeysAndUnknownOnesAreDropped) {
  struct Case {
    std::vector<int> bytes;
    K kind;
    char ch;
    std::size_t used;
    bool unread;
    bool shift = false;
  } cases[] = {
      {{-1}, K::kEscape, 0, 1, false},
      {Bytes("x"), K::kAlt, 'x', 1, false},
      {Bytes(" "), K::kAltSpace, 0, 1, false},
      {Bytes("[", true), K::kAlt, '[', 2, false},  // nothing followed within the delay
      {Bytes("O", true), K::kAlt, 'O', 2, false},
      {Bytes("[A"), K::kUp, 0, 2, false},
      {Bytes("OD"), K::kLeft, 0, 2, false},
      {Bytes("[1;5D"), K::kWordLeft, 0, 5, false},
      {Bytes("[1;5C"), K::kWordRight, 0, 5, false},
      {Bytes("O5D"), K::kWordLeft, 0, 3, false},
      // Shift is modifier bit 1: it selects in an edit field.
      {Bytes("[1;2C"), K::kRight, 0, 5, false, true},
      {Bytes("[1;2D"), K::kLeft, 0, 5, false, true},
      {Bytes("[1;6D"), K::kWordLeft, 0, 5, false, true},
      {Bytes("[1;6C"), K::kWordRight, 0, 5, false, true},
      {Bytes("[1;2H"), K::kHome, 0, 5, false, true},
      {Bytes("[1;2F"), K::kEnd, 0, 5, false, true},
      {Bytes("[H"), K::kHome, 0, 2, false},
      {Bytes("[F"), K::kEnd, 0, 2, false},
      {Bytes("OH"), K::kHome, 0, 2, false},
      {Bytes("[1~"), K::kHome, 0, 3, false},
      {Bytes("[7~"), K::kHome, 0, 3, false},
      {Bytes("[4~"), K::kEnd, 0, 3, false},
      {Bytes("[8~"), K::kEnd, 0, 3, false},
      {Bytes("[3~"), K::kDelete, 0, 3, false},
      {Bytes("[Z"), K::kBackTab, 0, 2, false},
      {Bytes("[21~"), K::kF10, 0, 4, false},
      {Bytes("[1;3S"), K::kAltF4, 0, 5, false},
      {Bytes("OM"), K::kEnter, 0, 2, false},
      // Unknown or cut short: dropped whole, nothing typed.
      {Bytes("[99~"), K::kNone, 0, 4, false},
      {Bytes("[200~"), K::kNone, 0, 5, false},
      {Bytes("[1;5Q"), K::kNone, 0, 5, false},
      {Bytes("[?25h"), K::kNone, 0, 5, false},
      {Bytes("OX"), K::kNone, 0, 2, false},
      {Bytes("[1;5", true), K::kNone, 0, 5, false},
      {Bytes("[" + std::string(40, '1') + "~"), K::kNone, 0, 42, false},
      // A byte that cannot be part of a sequence ends it and is read again.
      {Bytes("[1\r"), K::kNone, 0, 3, true},
      {Bytes("[\x1b"), K::kAlt, '[', 2, true},
      // Alt held with a key that is no character (Alt+Enter, Alt+Tab,
      // Alt+Backspace, rxvt's Alt+Left as ESC and the arrow): one key that
      // means nothing here, never Escape and then that key.
      {Bytes("\r"), K::kNone, 0, 1, false},
      {Bytes("\t"), K::kNone, 0, 1, false},
      {{127}, K::kNone, 0, 1, false},
      {{0x104}, K::kNone, 0, 1, false},
      // A byte above ASCII begins a character of the locale: the terminal
      // reads it again.
      {{0xC3}, K::kEscape, 0, 1, true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (int b : c.bytes) shown += b < 0 ? std::string("<delay>") : std::string(1, static_cast<char>(b));
    SCOPED_TRACE(shown);
    Fed fed = FeedAll(c.bytes);
    EXPECT_EQ(fed.key.kind, c.kind);
    EXPECT_EQ(fed.key.ch, c.ch);
    EXPECT_EQ(fed.key.shift, c.shift);
    EXPECT_EQ(fed.used, c.used);
    EXPECT_EQ(fed.unread, c.unread);
  }
}

}  // namespace
}  // namespace host::ui::tui
