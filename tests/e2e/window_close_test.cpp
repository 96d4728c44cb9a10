// The window manager's Close is the Close of the element on top: in the
// copy gauge it cancels the copy (what was put in place stays whole, no
// temporary is left), and on a message box with OK alone it answers OK.
#include <gtest/gtest.h>

#include "tests/e2e/slow_copy.h"
#include "tests/e2e/window_test_fixture.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
using e2e::WindowRun;

class WindowClose : public e2e::WindowTest {};

TEST_F(WindowClose, CancelsTheCopyThenAnswersTheMessage) {
  SetupPc pc(Build::kZelkon);
  e2e::MakeCopySlow(pc);
  pc.Set("ZKMEDIA_COPY_THREADS", "0");
  WindowRun run(pc, server().display(), {"A:\\"});
  ASSERT_TRUE(run.started());
  std::optional<xtest::WindowId> window = FindWindow(run, "Zelkon Installation");
  ASSERT_TRUE(window);

  std::optional<e2e::Picture> view = ClickToTheCopy(run, *window);
  ASSERT_TRUE(view);
  ASSERT_TRUE(x().RequestClose(*window)) << x().error();
  view = run.WaitForPicture("MESSAGE", view->number);
  ASSERT_TRUE(view);
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  ASSERT_TRUE(x().RequestClose(*window)) << x().error();

  std::optional<int> status = run.Wait();
  ASSERT_TRUE(status) << "the program did not end\n" << run.Output();
  EXPECT_EQ(*status, 5) << run.Output();
  const std::string transcript = run.Transcript();
  EXPECT_NE(transcript.find("\"Installation not complete."), std::string::npos) << transcript;
  EXPECT_TRUE(e2e::InOrder(e2e::Lines(transcript), {"action click OK", "end status=5"})) << transcript;
  EXPECT_EQ(e2e::Temporaries(pc), std::vector<std::string>{});
  const e2e::SlowCopyResult copied = e2e::CheckSlowFiles(pc, "ZKWIN");
  EXPECT_LT(copied.present, e2e::kSlowFiles) << "the copy ended before the Close";
  EXPECT_EQ(copied.incomplete, std::vector<std::string>{});
  EXPECT_FALSE(pc.ExistsC("WINDOWS/PMGROUPS.INI"));
}

}  // namespace
