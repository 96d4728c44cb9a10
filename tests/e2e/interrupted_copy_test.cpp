// A copy stopped by a terminating signal: the copy stops as Cancel stops
// it, no temporary is left, the files copied before the stop are whole,
// nothing follows (no message, no group, no settings) and the run ends
// with status 3.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "tests/e2e/slow_copy.h"
#include "tests/support/files.h"
#include "tests/support/pty.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

// Waits until the copy has put its first added file in place.
bool CopyUnderWay(const SetupPc& pc, const std::string& destination) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (pc.ExistsC(destination + "/" + e2e::SlowFileName(0))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A full install of the slow media in script mode on a terminal, its
// responses in the virtual PC; the transcript goes to `transcript` if given.
zktest::PtyOptions SlowInstall(const SetupPc& pc, const char* threads, const e2e::fs::path* transcript) {
  e2e::fs::path responses = pc.root() / "run.rsp";
  zktest::WriteWhole(responses,
                     "expect ASKPATH\nclick OK\nexpect MAINMENU\nclick OK\n"
                     "expect Installation complete.\nclick OK\n");
  zktest::PtyOptions options;
  options.argv = {pc.Binary(), "A:\\"};
  options.env = pc.Environment();
  options.env.push_back({"ZKMEDIA_COPY_THREADS", threads});
  options.env.push_back({"ZKMEDIA_RESPONSES", responses.string()});
  if (transcript != nullptr) options.env.push_back({"ZKMEDIA_TRANSCRIPT", transcript->string()});
  return options;
}

TEST(InterruptedCopy, EverySignalStopsTheScriptRunCleanly) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    SetupPc pc(Build::kZelkon);
    e2e::MakeCopySlow(pc);
    e2e::fs::path transcript = pc.root() / "transcript.txt";
    zktest::Pty run(SlowInstall(pc, "0", &transcript));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(CopyUnderWay(pc, "ZKWIN"));
    run.Signal(sig);
    std::optional<int> status = run.Wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 3) << run.output();
    EXPECT_NE(run.output().find("stopped by a signal"), std::string::npos) << run.output();
    EXPECT_EQ(run.output().find("not played"), std::string::npos) << run.output();

    EXPECT_EQ(e2e::Temporaries(pc), std::vector<std::string>{});
    e2e::SlowCopyResult copied = e2e::CheckSlowFiles(pc, "ZKWIN");
    EXPECT_GE(copied.present, 1);
    EXPECT_LT(copied.present, e2e::kSlowFiles) << "the copy ended before the signal";
    EXPECT_EQ(copied.incomplete, std::vector<std::string>{});
    EXPECT_FALSE(pc.ExistsC("WINDOWS/PMGROUPS.INI"));
    EXPECT_FALSE(pc.ExistsC("WINDOWS/WIN.INI"));
    EXPECT_FALSE(pc.ExistsC("ZKWIN/WIN.DIR"));
    // The copy ends as a cancelled one, and nothing is shown after it.
    std::vector<std::string> lines = e2e::Lines(zktest::ReadWhole(transcript));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "copy end result=48");
    EXPECT_EQ(lines.back(), "end status=3");
  }
}

// Ctrl+C pressed twice: the second signal ends the run at once, while the
// copy's workers are still making files ahead; none of their temporaries
// is left, whatever moment it comes at.
TEST(InterruptedCopy, ASecondSignalEndsTheRunAndLeavesNoTemporary) {
  for (int delayUs : {0, 50, 100, 200, 400, 800, 1600, 3200}) {
    SCOPED_TRACE(delayUs);
    SetupPc pc(Build::kZelkon);
    e2e::MakeCopySlow(pc);
    zktest::Pty run(SlowInstall(pc, "4", nullptr));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(CopyUnderWay(pc, "ZKWIN"));
    run.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    run.Signal(SIGINT);
    std::optional<int> status = run.Wait();
    ASSERT_TRUE(status.has_value());
    // Ended by the second signal, or on its own after the first.
    EXPECT_TRUE(*status == 128 + SIGINT || *status == 128 + SIGTERM || *status == 3) << *status;
    EXPECT_EQ(e2e::Temporaries(pc), std::vector<std::string>{});
    EXPECT_EQ(e2e::CheckSlowFiles(pc, "ZKWIN").incomplete, std::vector<std::string>{});
  }
}

}  // namespace
