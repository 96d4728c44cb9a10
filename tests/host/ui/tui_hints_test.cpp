// The key-hint line: what the keys do on the element on top, and as many
// whole hints as the terminal's width holds.
#include "host/ui/tui_hints.h"

#include <gtest/gtest.h>

#include "host/win16/message_keyboard.h"
#include "tests/host/ui/tui_fixtures.h"

namespace host::ui::tui {
namespace {

std::string Line(const std::vector<std::string>& hints) { return HintLine(hints, 200); }

// MainMenu as the dialog manager hands it over: Enter presses the focused
// push button, else the default one; Escape the usable Cancel.
TEST(TuiHints, ADialogsHintsFollowTheFocusAndItsButtons) {
  struct Case {
    const char* what;
    int focus;     // index of the focused control
    int enterId;   // as the dialog manager works it out
    int escapeId;
    bool mnemonics;
    const char* line;
  } cases[] = {
      {"OK focused", 0, 1, 2, true,
       "Tab Next  Shift+Tab Back  Enter OK  Esc Cancel  Alt+letter Choose  Space Select"},
      {"Cancel focused", 1, 2, 2, true,
       "Tab Next  Shift+Tab Back  Enter Cancel  Esc Cancel  Alt+letter Choose  Space Select"},
      {"an option focused", 4, 1, 2, true,
       "Tab Next  Shift+Tab Back  Enter OK  Esc Cancel  Alt+letter Choose  Space Select"},
      {"no button for Enter nor Escape, no mnemonic", 4, -1, -1, false, "Tab Next  Shift+Tab Back  Space Select"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogView v = tuitest::MainMenu();
    for (ControlView& cv : v.controls) cv.focused = false;
    v.controls[static_cast<std::size_t>(c.focus)].focused = true;
    v.enterId = c.enterId;
    v.escapeId = c.escapeId;
    if (c.mnemonics) v.controls[4].mnemonic = 'F';
    EXPECT_EQ(Line(DialogHints(v)), c.line);
  }
  // In the path field Space is typed, so it selects nothing.
  DialogView path = tuitest::AskPath();
  path.enterId = 1;
  path.escapeId = 2;
  path.controls[0].mnemonic = 'P';  // the label's, which reaches OK
  EXPECT_EQ(Line(DialogHints(path)), "Tab Next  Shift+Tab Back  Enter OK  Esc Cancel  Alt+letter Choose");
}

// The boxes with their buttons as the dialog manager makes them: letters
// where buttons have them, Enter naming the focused one, Escape only
// where there is a Cancel (a Yes/No box has none).
TEST(TuiHints, AMessageBoxsHintsAreItsButtons) {
  struct Case {
    MessageStyle style;
    int focus;
    const char* line;
  } cases[] = {
      {MessageStyle::kPlain, 0, "Enter OK"},
      {MessageStyle::kInformation, 0, "Enter OK"},
      {MessageStyle::kOkCancel, 0, "Tab Next  Enter OK  Esc Cancel"},
      {MessageStyle::kOkCancel, 1, "Tab Next  Enter Cancel  Esc Cancel"},
      {MessageStyle::kYesNo, 0, "Y Yes  N No  Tab Next  Enter Yes"},
      {MessageStyle::kYesNo, 1, "Y Yes  N No  Tab Next  Enter No"},
      {MessageStyle::kRetryCancel, 0, "R Retry  Tab Next  Enter Retry  Esc Cancel"},
  };
  for (const Case& c : cases) {
    MessageView m;
    m.style = c.style;
    host::win16::PrepareMessageView(&m);
    m.focus = c.focus;
    EXPECT_EQ(Line(MessageHints(m)), c.line) << static_cast<int>(c.style) << " focus " << c.focus;
  }
  EXPECT_EQ(Line(GaugeHints()), "Enter Cancel  Esc Cancel");
  EXPECT_EQ(Line(SystemMenuHints()), "Up/Down Choose  Enter Select  Esc Back");
}

TEST(TuiHints, TheLineHoldsWholeHintsThatFit) {
  const std::vector<std::string> hints = {"Tab Next",   "Shift+Tab Back",    "Enter OK",
                                          "Esc Cancel", "Alt+letter Choose", "Space Select"};
  EXPECT_EQ(HintLine(hints, 80), "Tab Next  Shift+Tab Back  Enter OK  Esc Cancel  Alt+letter Choose  Space Select");
  EXPECT_EQ(HintLine(hints, 79), HintLine(hints, 80));  // exactly as long
  EXPECT_EQ(HintLine(hints, 78), "Tab Next  Shift+Tab Back  Enter OK  Esc Cancel  Alt+letter Choose");
  EXPECT_EQ(HintLine(hints, 40), "Tab Next  Shift+Tab Back  Enter OK");
  EXPECT_EQ(HintLine(hints, 5), "");
  EXPECT_EQ(HintLine({}, 80), "");
}

}  // namespace
}  // namespace host::ui::tui
