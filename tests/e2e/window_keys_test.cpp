// The keys a Windows 3.1 user presses first, in the window: F10 and Alt let
// go alone are menu mode on the system menu (never the cancel question),
// and Up from OK goes round the options' group, checking Network Install.
#include <gtest/gtest.h>

#include "tests/e2e/window_test_fixture.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
using e2e::WindowRun;

class WindowKeys : public e2e::WindowTest {};

TEST_F(WindowKeys, F10IsMenuModeAndUpFromOkGoesRound) {
  SetupPc pc(Build::kZelkon);
  WindowRun run(pc, server().display(), {"A:\\"});
  ASSERT_TRUE(run.started());
  std::optional<xtest::WindowId> window = FindAndFocus(run, "Zelkon Installation");
  ASSERT_TRUE(window);

  std::optional<e2e::Picture> view = run.WaitForPicture("ASKPATH", 0);
  ASSERT_TRUE(view);
  ASSERT_TRUE(tool().Key({"Return"})) << tool().error();
  view = run.WaitForPicture("MAINMENU", view->number);
  ASSERT_TRUE(view);

  // Each key below is drawn as a MAINMENU of its own: menu mode, the menu
  // open, back to menu mode, out of it; then Alt alone, and out again.
  for (const char* key : {"F10", "Return", "Escape", "Escape", "Alt_L", "Escape"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(tool().Key({key})) << tool().error();
    view = run.WaitForPicture("MAINMENU", view->number);
    ASSERT_TRUE(view) << run.Output();
    EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  }
  ASSERT_TRUE(tool().Key({"Up"})) << tool().error();
  view = run.WaitForPicture("MAINMENU", view->number);
  ASSERT_TRUE(view);
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  ASSERT_TRUE(tool().Key({"Return"})) << tool().error();
  view = run.WaitForPicture("NETWORKMENU", view->number);
  ASSERT_TRUE(view) << run.Transcript();

  // The window manager's Close, then Yes: the run ends.
  ASSERT_TRUE(x().RequestClose(*window)) << x().error();
  view = run.WaitForPicture("MESSAGE", view->number);
  ASSERT_TRUE(view);
  ASSERT_TRUE(tool().Key({"y"})) << tool().error();
  std::optional<int> status = run.Wait();
  ASSERT_TRUE(status) << "the program did not end\n" << run.Output();
  const std::vector<std::string> lines = e2e::Lines(run.Transcript());
  EXPECT_TRUE(e2e::InOrder(lines, {"dialog MAINMENU title=\"Zelkon Installation\" owner=main", "action click 108",
                                   "action click OK", "dialog NETWORKMENU title=\"Zelkon Installation\" owner=main",
                                   "action close"}))
      << run.Transcript();
  int questions = 0;
  for (const std::string& l : lines) questions += l.find("Are you sure") != std::string::npos;
  EXPECT_EQ(questions, 1) << run.Transcript();  // only the Close's
}

}  // namespace
