// Which front end a program gets: ZKMEDIA_UI first, then a response file,
// a terminal on both ends, a display, else the script.
#include <gtest/gtest.h>

#include "host/ui/front_end_choice.h"

namespace {

using host::ui::ChooseFrontEndKind;
using host::ui::FrontEndKind;
using host::ui::FrontEndSituation;

TEST(FrontEndChoice, TheRuleAsATable) {
  const struct {
    const char* ui;
    const char* responses;
    bool in, out, display;
    FrontEndKind want;
    bool displayAsked;  // whether the display was looked for
  } cases[] = {
      // ZKMEDIA_UI wins over everything else.
      {"tui", "r.rsp", false, false, true, FrontEndKind::kTui, false},
      {"script", nullptr, true, true, true, FrontEndKind::kScript, false},
      {"window", "r.rsp", true, true, false, FrontEndKind::kWindow, false},
      // A response file means the script, even at a terminal.
      {nullptr, "r.rsp", true, true, true, FrontEndKind::kScript, false},
      {"", "r.rsp", false, false, true, FrontEndKind::kScript, false},
      // Both ends a terminal: the text interface, display or not.
      {nullptr, nullptr, true, true, true, FrontEndKind::kTui, false},
      {nullptr, "", true, true, false, FrontEndKind::kTui, false},
      // One end only, or none: the window where a display is reachable...
      {nullptr, nullptr, true, false, true, FrontEndKind::kWindow, true},
      {nullptr, nullptr, false, true, true, FrontEndKind::kWindow, true},
      {nullptr, nullptr, false, false, true, FrontEndKind::kWindow, true},
      // ... else the script.
      {nullptr, nullptr, false, false, false, FrontEndKind::kScript, true},
      {"", "", true, false, false, FrontEndKind::kScript, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ui ? c.ui : "(unset)") + " " + (c.responses ? c.responses : "(unset)") + " in=" +
                 std::to_string(c.in) + " out=" + std::to_string(c.out) + " display=" + std::to_string(c.display));
    bool asked = false;
    FrontEndSituation s{c.ui, c.responses, c.in, c.out, [&] {
                          asked = true;
                          return c.display;
                        }};
    std::string error;
    std::optional<FrontEndKind> got = ChooseFrontEndKind(s, &error);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(*got, c.want);
    EXPECT_EQ(asked, c.displayAsked);
  }
}

TEST(FrontEndChoice, AnUnknownNameIsRefusedNamingAllThree) {
  for (const char* ui : {"Window", "gui", "tui ", "\x1b[2J"}) {
    SCOPED_TRACE(ui);
    std::string error;
    FrontEndSituation s{ui, nullptr, true, true, [] { return true; }};
    EXPECT_FALSE(ChooseFrontEndKind(s, &error));
    EXPECT_NE(error.find("ZKMEDIA_UI"), std::string::npos) << error;
    for (const char* name : {"tui", "script", "window"}) EXPECT_NE(error.find(name), std::string::npos) << error;
    for (char c : error) EXPECT_NE(c, '\x1b') << "the value reaches the message raw";
  }
}

}  // namespace
