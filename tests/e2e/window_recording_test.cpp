// A custom install made in the window and recorded (ZKMEDIA_RECORD): the
// window manager's Close, a Yes/No answer by key, a typed path, radio
// buttons and check boxes clicked. Each view the window shows is its
// picture pixel for pixel, and the recording played by the script front
// end on a fresh PC gives the same transcript and the same files.
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/window_test_fixture.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
using e2e::WindowRun;

class WindowRecording : public e2e::WindowTest {};

std::string WithoutCounts(const std::string& transcript) {
  static const std::regex kCounts("copy begin files=[0-9]+ bytes=[0-9]+");
  return std::regex_replace(transcript, kCounts, "copy begin");
}

TEST_F(WindowRecording, ReplayedByTheScriptGivesTheSameRun) {
  SetupPc pc(Build::kZelkon);
  WindowRun run(pc, server().display(), {"A:\\"}, /*record=*/true);
  ASSERT_TRUE(run.started());
  std::optional<xtest::WindowId> window = FindAndFocus(run, "Zelkon Installation");
  ASSERT_TRUE(window);

  // The window manager's Close on ASKPATH is its Cancel: the question
  // comes, and N (No) brings the path dialog back.
  std::optional<e2e::Picture> view = run.WaitForPicture("ASKPATH", 0);
  ASSERT_TRUE(view);
  ASSERT_TRUE(x().RequestClose(*window)) << x().error();
  view = run.WaitForPicture("MESSAGE", view->number);
  ASSERT_TRUE(view);
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  ASSERT_TRUE(tool().Key({"n"})) << tool().error();

  view = run.WaitForPicture("ASKPATH", view->number);
  ASSERT_TRUE(view);
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  ASSERT_TRUE(ClickControl(*window, "ASKPATH", 156)) << tool().error();
  ASSERT_TRUE(tool().Key({"Home", "shift+End"})) << tool().error();
  ASSERT_TRUE(tool().Type("c:\\custom")) << tool().error();
  ASSERT_TRUE(ClickControl(*window, "ASKPATH", 1)) << tool().error();

  view = run.WaitForPicture("MAINMENU", view->number);
  ASSERT_TRUE(view);
  ASSERT_TRUE(ClickControl(*window, "MAINMENU", 107)) << tool().error();
  ASSERT_TRUE(ClickControl(*window, "MAINMENU", 1)) << tool().error();

  // Sample Graphics off, the European fonts on.
  view = run.WaitForPicture("CUSTOMENU", view->number);
  ASSERT_TRUE(view);
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  ASSERT_TRUE(e2e::DialogLiesAt(*view, "CUSTOMENU"));
  ASSERT_TRUE(ClickControl(*window, "CUSTOMENU", 116)) << tool().error();
  ASSERT_TRUE(ClickControl(*window, "CUSTOMENU", 113)) << tool().error();
  EXPECT_TRUE(e2e::ScreenShowsNewest(x(), *window, run, "CUSTOMENU"));  // the box cleared, the radio moved
  ASSERT_TRUE(ClickControl(*window, "CUSTOMENU", 1)) << tool().error();

  // The closing message: Enter presses its OK.
  view = run.WaitForPicture("MESSAGE", view->number);
  ASSERT_TRUE(view);
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  ASSERT_TRUE(tool().Key({"Return"})) << tool().error();
  std::optional<int> status = run.Wait();
  ASSERT_TRUE(status) << "the program did not end\n" << run.Output();
  ASSERT_EQ(*status, 0) << run.Output();

  const std::string windowTranscript = WithoutCounts(run.Transcript());
  EXPECT_TRUE(e2e::InOrder(e2e::Lines(windowTranscript),
                           {"action close", "action click No", "action type 156 \"c:\\\\custom\"", "action click 107",
                            "action click 116", "action click 113", "end status=0"}))
      << windowTranscript;
  EXPECT_FALSE(pc.ExistsC("CUSTOM/SAMPLES"));

  const std::string recording = zktest::ReadWhole(run.recording());
  ASSERT_FALSE(recording.empty()) << "nothing was recorded";
  SetupPc replay(Build::kZelkon);
  e2e::SetupResult played = replay.Run(recording, {"A:\\"});
  EXPECT_EQ(played.exitCode, 0) << played.err << "\nthe recording:\n" << recording;
  EXPECT_EQ(played.transcript, windowTranscript) << "the recording:\n" << recording;
  EXPECT_EQ(replay.FilesBelowC("CUSTOM"), pc.FilesBelowC("CUSTOM"));
  EXPECT_EQ(replay.ReadC("WINDOWS/PMGROUPS.INI"), pc.ReadC("WINDOWS/PMGROUPS.INI"));
}

}  // namespace
