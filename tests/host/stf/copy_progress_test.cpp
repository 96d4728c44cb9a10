// What the gauge is told during a copy run, with worker threads and
// without: every file named in the queue's order, a byte count that rises
// through the data as it moves and ends at the total.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/stf/copy_engine.h"
#include "host/stf/copy_queue.h"
#include "host/stf/inf_source.h"
#include "tests/support/virtual_pc.h"

namespace fs = std::filesystem;

namespace {

// Keeps every progress report; `onReport` may hold the copy up.
class Recorder : public host::stf::CopyObserver {
 public:
  void Begin(const host::ui::CopyProgress& start) override { total = start.bytesTotal; }
  bool Progressed(const host::ui::CopyProgress& progress) override {
    reports.push_back(progress);
    if (onReport) onReport(progress);
    return true;
  }
  bool AskForDisk(const std::string&, const std::string&) override { return false; }
  void End(int) override {}
  void Failed(const std::string& reason) override { ADD_FAILURE() << reason; }

  std::uint64_t total = 0;
  std::vector<host::ui::CopyProgress> reports;
  std::function<void(const host::ui::CopyProgress&)> onReport;
};

constexpr std::uint64_t kPiece = 1u << 20;

// Sizes of several pieces each, none a whole number of them, and an empty
// file among them.
const std::vector<std::uint64_t> kSizes = {3 * kPiece + 11, 2 * kPiece + 5, 0, 4 * kPiece + 1, kPiece / 2,
                                           2 * kPiece + 7};

std::string FileName(std::size_t i) { return "F" + std::to_string(i) + ".DAT"; }

class CopyProgressTest : public testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    pc.config().copyThreads = GetParam();
    pc.Boot();
    std::string text = "[disks]\n1 = ., \"Disk 1\"\n[files]\n";
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
      // Sparse: cheap to make, full size to copy.
      fs::resize_file(pc.WriteFile('C', "SRC/" + FileName(i), FileName(i)), kSizes[i]);
      text += "1, " + FileName(i) + "\n";
    }
    std::string reason;
    ASSERT_TRUE(host::stf::ParseInf(text, &inf, &reason)) << reason;
    ASSERT_TRUE(queue.AddSection(inf, "files", "C:\\SRC", "C:\\DEST", &reason)) << reason;
    fs::create_directories(pc.Root('C') / "DEST");
  }

  // True once a worker has written a whole file after the one in hand:
  // a temporary in the destination of a size only a later file has.
  bool LaterFileWritten() const {
    for (const auto& entry : fs::directory_iterator(pc.Root('C') / "DEST")) {
      if (entry.path().filename().string().rfind("~STF", 0) != 0) continue;
      const std::uint64_t size = fs::file_size(entry.path());
      for (std::size_t i = 1; i < kSizes.size(); ++i)
        if (kSizes[i] > 0 && size == kSizes[i]) return true;
    }
    return false;
  }

  zktest::VirtualPc pc;
  host::stf::InfSource inf;
  host::stf::CopyQueue queue;
  Recorder recorder;
};

TEST_P(CopyProgressTest, CountsEveryByteAsItMovesAndNamesEveryFileInTurn) {
  std::uint64_t total = 0;
  for (std::uint64_t size : kSizes) total += size;
  const bool threaded = GetParam() > 0;
  bool held = false;  // outlives the copy, which calls the hook below
  if (threaded) {
    // The first file's first piece holds the copy up until a later file is
    // all written ahead of it: its bytes must count before its turn.
    recorder.onReport = [&](const host::ui::CopyProgress& progress) {
      if (held || progress.bytesDone == 0) return;
      held = true;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!LaterFileWritten() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // its last piece told to the following thread
    };
  }

  ASSERT_EQ(host::stf::RunCopy(queue.files(), recorder), host::stf::kCopyDone);
  ASSERT_EQ(recorder.total, total);
  ASSERT_FALSE(recorder.reports.empty());

  std::vector<std::string> named;
  std::uint64_t before = 0;
  bool between = false;
  for (const host::ui::CopyProgress& p : recorder.reports) {
    EXPECT_GE(p.bytesDone, before) << "the count went back";
    EXPECT_EQ(p.bytesTotal, total);
    before = p.bytesDone;
    between = between || (p.bytesDone > 0 && p.bytesDone < total);
    if (named.empty() || named.back() != p.file) named.push_back(p.file);
  }
  EXPECT_TRUE(between) << "only the ends of the count were shown";
  EXPECT_EQ(recorder.reports.back().bytesDone, total);

  std::vector<std::string> queued;
  for (std::size_t i = 0; i < kSizes.size(); ++i) queued.push_back("C:\\DEST\\" + FileName(i));
  EXPECT_EQ(named, queued) << "each file named once, in the queue's order";

  if (threaded) {
    // When the second file's turn comes, the count holds more than the
    // first file: the data moved ahead of it was counted as it moved.
    for (const host::ui::CopyProgress& p : recorder.reports) {
      if (p.file != queued[1]) continue;
      EXPECT_GT(p.bytesDone, kSizes[0]);
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, CopyProgressTest, testing::Values(0u, 3u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                           return info.param == 0 ? std::string("NoThreads") : std::string("WorkerThreads");
                         });

}  // namespace
