// The copy gauge as a person at the terminal meets it: keys typed before it
// opened do not cancel the copy, and it stands long enough to be seen even
// when the copy is over in a moment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/e2e/setup_run.h"
#include "tests/e2e/slow_copy.h"
#include "tests/support/pty.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
namespace keys = zktest::keys;

void ReachTheOptions(zktest::Pty& pty) {
  ASSERT_TRUE(pty.WaitForAll({"Enter the Path:", "[[ OK ]]"})) << pty.screen().Text();
  pty.Send(keys::kEnter);
  ASSERT_TRUE(pty.WaitForAll({"Select an Install Option", "(*) Full Install"})) << pty.screen().Text();
}

// Keys a hurried person types after the Enter that starts the copy, before
// the gauge is there: each would cancel it in the gauge. They reach the
// program in the same write as the Enter, so they wait unread when the
// gauge opens.
TEST(TuiGauge, KeysTypedBeforeTheGaugeOpensDoNotCancelTheCopy) {
  struct Case {
    const char* name;
    const char* keys;
  } cases[] = {{"Escape", "\x1b"}, {"Enter", "\r"}, {"Space", " "}, {"Escape, Enter, Space", "\x1b\r "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupPc pc(Build::kZelkon);
    zktest::Pty pty(pc.AtTheTerminal());
    ASSERT_TRUE(pty.started());
    ReachTheOptions(pty);
    pty.Send(std::string(keys::kEnter) + c.keys);

    ASSERT_TRUE(pty.WaitForText("Installation complete.")) << pty.screen().Text();
    pty.Send(keys::kEnter);
    std::optional<int> status = pty.Wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0) << pty.screen().Text();
    EXPECT_EQ(pc.ReadC("ZKWIN/ZKWIN.EXE"), zktest::ReadWhole(pc.Media() / "zkwin.ex_"));
    EXPECT_TRUE(pc.ExistsC("ZKWIN/SAMPLES/SAMPLE2.ZKG"));
  }
}

// Only the keys typed before are dropped: Escape pressed while the gauge
// stands still cancels, what the copy had not put in place stays out, and
// the run ends as a cancelled copy.
TEST(TuiGauge, EscapeWhileTheGaugeStandsCancels) {
  SetupPc pc(Build::kZelkon);
  e2e::MakeCopySlow(pc);
  zktest::Pty pty(pc.AtTheTerminal());
  ASSERT_TRUE(pty.started());
  ReachTheOptions(pty);
  pty.Send(keys::kEnter);
  ASSERT_TRUE(pty.WaitForText("Copying: ")) << pty.screen().Text();
  pty.Send(keys::kEscape);
  ASSERT_TRUE(pty.WaitForText("Installation not complete.")) << pty.screen().Text();
  pty.Send(keys::kEnter);
  std::optional<int> status = pty.Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 5) << "the status of a copy the user cancelled";
  const e2e::SlowCopyResult copied = e2e::CheckSlowFiles(pc, "ZKWIN");
  EXPECT_LT(copied.present, e2e::kSlowFiles) << "the copy ended before the key";
  EXPECT_EQ(copied.incomplete, std::vector<std::string>{});
  EXPECT_EQ(e2e::Temporaries(pc), std::vector<std::string>{});
}

// With worker threads the count follows the data of every file under way:
// it never goes back, and while a file is named it may already hold bytes
// of files after it, which a count of the named file alone never could.
TEST(TuiGauge, TheCountWithWorkerThreadsFollowsTheDataAhead) {
  SetupPc pc(Build::kZelkon);
  e2e::MakeCopySlow(pc);
  pc.Set("ZKMEDIA_COPY_THREADS", "4");
  zktest::Pty pty(pc.AtTheTerminal());
  ASSERT_TRUE(pty.started());
  ReachTheOptions(pty);
  pty.Send(keys::kEnter);

  unsigned long long last = 0;
  bool wentBack = false, ahead = false;
  int gauges = 0;
  ASSERT_TRUE(pty.WaitFor([&](const zktest::Screen& screen) {
    if (screen.Contains("Installation complete.")) return true;
    std::string file;
    unsigned long long done = 0, total = 0;
    bool counted = false;
    for (int r = 0; r < screen.rows(); ++r) {
      const std::string row = screen.Row(r);
      const std::size_t name = row.find("Copying: ");
      if (name != std::string::npos) file = row.substr(name + 9, row.find(' ', name + 9) - name - 9);
      const std::size_t figures = row.find_first_of("0123456789");
      if (row.find(" bytes, file ") != std::string::npos && figures != std::string::npos &&
          std::sscanf(row.c_str() + figures, "%llu of %llu bytes", &done, &total) == 2) {
        counted = true;
      }
    }
    if (!counted) return false;
    ++gauges;
    wentBack = wentBack || done < last;
    last = done;
    // Every file before the slow ones and BIGnnnn.DAT itself: the most a
    // count of the named file alone shows.
    const std::size_t big = file.rfind("BIG");
    if (big != std::string::npos && total > e2e::kSlowFiles * e2e::kSlowFileBytes) {
      const unsigned long long others = total - e2e::kSlowFiles * e2e::kSlowFileBytes;
      const unsigned long long index = std::stoull(file.substr(big + 3, 4));
      ahead = ahead || done > others + (index + 1) * e2e::kSlowFileBytes;
    }
    return false;
  })) << pty.screen().Text();
  EXPECT_GT(gauges, 0);
  EXPECT_FALSE(wentBack);
  EXPECT_TRUE(ahead) << "the count never held bytes of the files after the one named";
  pty.Send(keys::kEnter);
  std::optional<int> status = pty.Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << pty.screen().Text();
  EXPECT_EQ(e2e::CheckSlowFiles(pc, "ZKWIN").present, e2e::kSlowFiles);
}

// The sample media's copy is over in a moment; the gauge still stands half
// a second before the next screen comes. Measured from its first sight on
// the screen, so the time seen is never more than the time it stood; no
// upper bound, as a loaded machine may take any time.
TEST(TuiGauge, StandsHalfASecondBeforeTheNextScreen) {
  SetupPc pc(Build::kZelkon);
  zktest::Pty pty(pc.AtTheTerminal());
  ASSERT_TRUE(pty.started());
  ReachTheOptions(pty);
  pty.Send(keys::kEnter);

  ASSERT_TRUE(pty.WaitFor([](const zktest::Screen& screen) { return screen.Contains("Copying: "); },
                          std::chrono::seconds(20)))
      << "the gauge was never seen\n"
      << pty.screen().Text();
  const auto seen = std::chrono::steady_clock::now();
  ASSERT_TRUE(pty.WaitForText("Installation complete.")) << pty.screen().Text();
  const auto next = std::chrono::steady_clock::now();
  EXPECT_GE(next - seen, std::chrono::milliseconds(400));
  pty.Send(keys::kEnter);
  std::optional<int> status = pty.Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << pty.screen().Text();
}

}  // namespace
