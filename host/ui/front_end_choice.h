// Which front end a program answers through, from what its environment
// says. ZKMEDIA_UI always wins; without it a response file means the
// script, a terminal on both standard input and output the text interface,
// a reachable display the window, and anything else the script.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace host::ui {

enum class FrontEndKind { kTui, kScript, kWindow };

struct FrontEndSituation {
  const char* ui = nullptr;         // ZKMEDIA_UI (null or empty: not set)
  const char* responses = nullptr;  // ZKMEDIA_RESPONSES
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  // Asked only when the choice comes to it.
  std::function<bool()> displayReachable;
};

// Null when ZKMEDIA_UI names no front end; `error` then is the message.
std::optional<FrontEndKind> ChooseFrontEndKind(const FrontEndSituation& situation, std::string* error);

}  // namespace host::ui
