// Terminal key sequences read as keys.
#include "host/ui/tui_input.h"

#include <cctype>
#include <cstdlib>


namespace host::ui::tui {
namespace {

// Longest parameter text a sequence keys use may carry; longer ones are
// read to their end and dropped.
constexpr std::size_t kMaxParameters = 16;

// The numbers of a parameter text ("1;5"), empty ones as 0.
std::vector<int> Numbers(const std::string& parameters) {
  std::vector<int> out;
  std::size_t start = 0;
  while (true) {
    std::size_t semicolon = parameters.find(';', start);
    std::string part = parameters.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
    out.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
    if (semicolon == std::string::npos) return out;
    start = semicolon + 1;
  }
}

// The key of a whole sequence: ESC, the introducer ('[' or 'O'), the
// parameters and the final byte. The modifier is xterm's: 1 + (Shift 1,
// Alt 2, Ctrl 4), the second number after '[' or the only one after 'O'.
Key DecodeSequence(char introducer, const std::string& parameters, char final) {
  for (char c : parameters)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == ';')) return Key::Of(Key::Kind::kNone);  // private (?25h)
  std::vector<int> numbers = Numbers(parameters);
  int modifier = 1;
  if (introducer == '[' && numbers.size() >= 2) modifier = numbers[1];
  if (introducer == 'O' && !parameters.empty()) modifier = numbers.back();
  if (introducer == '[' && numbers.size() > 2) return Key::Of(Key::Kind::kNone);
  bool shift = modifier > 1 && ((modifier - 1) & 1) != 0;
  bool ctrl = modifier > 1 && ((modifier - 1) & 4) != 0;
  bool alt = modifier > 1 && ((modifier - 1) & 2) != 0;
  using K = Key::Kind;
  // Shift goes with the moves an edit field selects by.
  auto move = [&](K kind) { return Key{kind, 0, shift}; };
  switch (final) {
    case 'A': return move(K::kUp);
    case 'B': return move(K::kDown);
    case 'C': return move(ctrl ? K::kWordRight : K::kRight);
    case 'D': return move(ctrl ? K::kWordLeft : K::kLeft);
    case 'H': return move(K::kHome);
    case 'F': return move(K::kEnd);
    case 'Z': return Key::Of(introducer == '[' ? K::kBackTab : K::kNone);
    case 'M': return Key::Of(introducer == 'O' ? K::kEnter : K::kNone);
    case 'S': return Key::Of(alt && !ctrl ? K::kAltF4 : K::kNone);  // F4
    case '~':
      if (introducer != '[') return Key::Of(K::kNone);
      switch (numbers[0]) {
        case 1: case 7: return move(K::kHome);
        case 4: case 8: return move(K::kEnd);
        case 3: return Key::Of(K::kDelete);
        case 21: return Key::Of(K::kF10);
        default: return Key::Of(K::kNone);
      }
    default:
      return Key::Of(K::kNone);
  }
}

bool IsParameterByte(int b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinalByte(int b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

std::optional<Key> EscapeReader::Feed(int byte, bool* unread) {
  *unread = false;
  switch (state_) {
    case State::kStart:
      if (byte < 0 || byte == 27) return Key::Of(Key::Kind::kEscape);  // a second ESC: one Escape
      if (byte == '[' || byte == 'O') {
        introducer_ = static_cast<char>(byte);
        state_ = State::kIntroduced;
        return std::nullopt;
      }
      if (byte == ' ') return Key::Of(Key::Kind::kAltSpace);
      if (byte >= 32 && byte < 127) return Key::Alt(static_cast<char>(byte));
      if (byte >= 128 && byte <= 255) {
        // The first byte of a character in the locale's encoding: the
        // terminal reads it (Alt+that character).
        *unread = true;
        return Key::Of(Key::Kind::kEscape);
      }
      // Alt held with a key that is no character (Alt+Enter, Alt+Tab, a
      // curses key code): one chord, which means nothing here. Read as
      // Escape and then the key, Alt+Enter would cancel and then answer.
      return Key::Of(Key::Kind::kNone);
    case State::kIntroduced:
      if (byte < 0) return Key::Alt(introducer_);
      if (IsParameterByte(byte)) {
        parameters_ += static_cast<char>(byte);
        state_ = State::kParameters;
        return std::nullopt;
      }
      if (IsFinalByte(byte)) return DecodeSequence(introducer_, parameters_, static_cast<char>(byte));
      *unread = true;
      return Key::Alt(introducer_);
    case State::kParameters:
      if (byte < 0) return Key::Of(Key::Kind::kNone);  // cut short
      if (IsParameterByte(byte)) {
        if (parameters_.size() < kMaxParameters) parameters_ += static_cast<char>(byte);
        else overlong_ = true;
        return std::nullopt;
      }
      if (IsFinalByte(byte)) {
        if (overlong_) return Key::Of(Key::Kind::kNone);
        return DecodeSequence(introducer_, parameters_, static_cast<char>(byte));
      }
      *unread = true;
      return Key::Of(Key::Kind::kNone);
  }
  return Key::Of(Key::Kind::kNone);
}

}  // namespace host::ui::tui
