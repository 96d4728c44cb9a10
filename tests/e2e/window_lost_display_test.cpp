// The X display goes away while the copy is under way (the server killed,
// as a crashed server or a dropped remote session takes it): the copy
// stops as Cancel stops it, no temporary of the copy is left, every file
// copied is whole, nothing after the copy runs, and the exit status is 3.
#include <gtest/gtest.h>

#include "tests/e2e/slow_copy.h"
#include "tests/e2e/window_test_fixture.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
using e2e::WindowRun;

class WindowLostDisplay : public e2e::WindowTest {};

TEST_F(WindowLostDisplay, ServerKilledDuringTheCopy) {
  SetupPc pc(Build::kZelkon);
  e2e::MakeCopySlow(pc);
  pc.Set("ZKMEDIA_COPY_THREADS", "0");
  WindowRun run(pc, server().display(), {"A:\\"});
  ASSERT_TRUE(run.started());
  std::optional<xtest::WindowId> window = FindWindow(run, "Zelkon Installation");
  ASSERT_TRUE(window);

  // Clicks as a person makes them, once the window shows the view. The
  // gauge's picture is written when it first shows: the copy is under way,
  // and with 300 MiB to copy it is far from its end.
  ASSERT_TRUE(ClickToTheCopy(run, *window));
  server().Kill();

  std::optional<int> status = run.Wait();
  ASSERT_TRUE(status) << "the program did not end when its display went\n" << run.Output();
  EXPECT_EQ(*status, 3) << run.Output();
  EXPECT_EQ(e2e::Temporaries(pc), std::vector<std::string>{});
  const e2e::SlowCopyResult copied = e2e::CheckSlowFiles(pc, "ZKWIN");
  EXPECT_LT(copied.present, e2e::kSlowFiles) << "the copy ended before the display went";
  EXPECT_EQ(copied.incomplete, std::vector<std::string>{});
  EXPECT_FALSE(pc.ExistsC("WINDOWS/PMGROUPS.INI"));
  EXPECT_FALSE(pc.ExistsC("ZKWIN/WIN.DIR"));
  const std::vector<std::string> lines = e2e::Lines(run.Transcript());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "end status=3") << run.Transcript();
  EXPECT_EQ(e2e::Count(lines, "group \"Zelkon for Windows\""), 0) << run.Transcript();
}

}  // namespace
