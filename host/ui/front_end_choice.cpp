/*
 * Runs a chain of tests in falling priority: the first that holds returns, and those after it are
 * not evaluated.
 */
#include "host/ui/front_end_choice.h"

#include <cstring>

#include "host/dos/drive/quoted_text.h"

namespace host::ui {

std::optional<FrontEndKind> ChooseFrontEndKind(const FrontEndSituation& s, std::string* error) {
  if (s.ui && *s.ui) {
    // The match is exact and case-sensitive, so "TUI" ends in the error instead of falling through
    // to the tests below.
    if (std::strcmp(s.ui, "tui") == 0) return FrontEndKind::kTui;
    if (std::strcmp(s.ui, "script") == 0) return FrontEndKind::kScript;
    if (std::strcmp(s.ui, "window") == 0) return FrontEndKind::kWindow;
    *error = "ZKMEDIA_UI: " + host::dos::QuoteText(s.ui) + " is none of tui, script and window";
    return std::nullopt;
  }
  if (s.responses && *s.responses) return FrontEndKind::kScript;
  if (s.inputIsTerminal && s.outputIsTerminal) return FrontEndKind::kTui;
  if (s.displayReachable && s.displayReachable()) return FrontEndKind::kWindow;
  return FrontEndKind::kScript;
}

}  // namespace host::ui
