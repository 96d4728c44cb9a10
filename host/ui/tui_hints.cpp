// The key hints of each element.
#include "host/ui/tui_hints.h"

#include <utility>

#include "host/ui/tui_layout.h"

namespace host::ui::tui {

// Turns a view into short key hints and joins them into one line. The builders keep no state, so
// the hints follow whatever view each call gets. Order is priority: HintLine fills from the front,
// so hints pushed last are the first lost on a narrow terminal.
std::vector<std::string> DialogHints(const DialogView& view) {
  std::vector<std::string> hints = {"Tab Next", "Shift+Tab Back"};
  bool mnemonics = false, editFocused = false;
  for (const ControlView& c : view.controls) {
    // An enterId of -1 means no button, and must not match a control whose own id is -1.
    if (c.id == view.enterId && view.enterId >= 0 &&
        (c.kind == ControlKind::kPushButton || c.kind == ControlKind::kDefPushButton))
      hints.push_back("Enter " + ParseLabel(c.text).text);
    // Hidden or disabled controls do not count.
    mnemonics = mnemonics || (c.mnemonic != 0 && c.enabled && c.visible);
    editFocused = editFocused || (c.focused && c.kind == ControlKind::kEdit);
  }
  if (view.escapeId >= 0) hints.push_back("Esc Cancel");
  if (mnemonics) hints.push_back("Alt+letter Choose");
  if (!editFocused) hints.push_back("Space Select");
  return hints;
}

std::vector<std::string> MessageHints(const MessageView& message) {
  std::vector<std::string> hints;
  bool cancel = false;
  for (const MessageButtonView& b : message.buttons) {
    if (b.mnemonic != 0) hints.push_back(std::string(1, b.mnemonic) + " " + b.label);
    cancel = cancel || b.id == kIdCancel;
  }
  if (message.buttons.size() > 1) hints.push_back("Tab Next");
  if (!message.buttons.empty()) {
    // A focus out of range falls back to the first button, which exists because the list is not
    // empty here.
    std::size_t focus = message.focus >= 0 && static_cast<std::size_t>(message.focus) < message.buttons.size()
                            ? static_cast<std::size_t>(message.focus)
                            : 0;
    hints.push_back("Enter " + message.buttons[focus].label);
  }
  if (cancel) hints.push_back("Esc Cancel");
  return hints;
}

std::vector<std::string> GaugeHints() { return {"Enter Cancel", "Esc Cancel"}; }

std::vector<std::string> SystemMenuHints() { return {"Up/Down Choose", "Enter Select", "Esc Back"}; }

std::string HintLine(const std::vector<std::string>& hints, int cols) {
  std::string line;
  for (const std::string& hint : hints) {
    std::string next = line.empty() ? hint : line + "  " + hint;
    // Stops at the first misfit, even if a later hint would fit: at 23 columns "Tab Next" (8) plus
    // two blanks and "Shift+Tab Back" (14) makes 24, so only "Tab Next" remains.
    if (static_cast<int>(next.size()) > cols) break;
    line = std::move(next);
  }
  return line;
}

}  // namespace host::ui::tui
