// A program given a fault plan runs the code it runs without one: the same
// batch copy, on the same worker threads, moving its data by the same
// copies inside the host. Both are counted through the table of host
// calls, under the host a program sets up from its environment.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/dos/calls/host_calls.h"
#include "host/dos/dos.h"
#include "host/dos/pc/virtual_pc.h"
#include "tests/support/environment_block.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

namespace fs = std::filesystem;
using namespace host::dos;

std::atomic<int> g_threads{0};
std::atomic<int> g_copies{0};

int CountedThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
  ++g_threads;
  return LibraryCalls().pthread_create(thread, attributes, start, argument);
}

ssize_t CountedCopy(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t count, unsigned flags) {
  ++g_copies;
  return LibraryCalls().copy_file_range(in, inOffset, out, outOffset, count, flags);
}

class AllWell final : public CopyWatch {
 public:
  bool Starting(std::size_t) override { return true; }
  bool Copied(std::size_t, std::uint32_t) override { return true; }
};

struct Counts {
  int threads = 0;
  int copies = 0;
  std::size_t done = 0;
};

// One batch of small and large files into a fresh directory, under the
// program's host with `faults` as its plan (none when empty).
Counts Batch(const fs::path& root, const std::string& faults) {
  fs::remove_all(root / "DEST");
  fs::create_directory(root / "DEST");
  std::vector<std::string> texts = {"ZKMEDIA_DRIVE_C=" + root.string(), "ZKMEDIA_COPY_THREADS=3"};
  if (!faults.empty()) texts.push_back("ZKMEDIA_FAULTS=" + faults);
  Env env(texts);
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "F" + std::to_string(i) + ".BIN";
    paths.push_back("C:\\SRC\\" + name);
    paths.push_back("C:\\DEST\\" + name);
  }
  std::vector<CopyJob> jobs;
  for (std::size_t i = 0; i < paths.size(); i += 2) jobs.push_back({paths[i].c_str(), paths[i + 1].c_str()});

  g_threads = 0;
  g_copies = 0;
  Calls().pthread_create = CountedThread;
  Calls().copy_file_range = CountedCopy;
  Counts counts;
  {
    ProgramHost host(env.envp());
    AllWell watch;
    counts.done = System().CopyFiles(jobs.data(), jobs.size(), watch).done;
  }
  Calls() = LibraryCalls();
  counts.threads = g_threads;
  counts.copies = g_copies;
  return counts;
}

TEST(FaultPlanPath, APlanThatNeverFiresRunsTheSameBatchCopy) {
  TempDir pc;
  fs::create_directory(pc.path() / "SRC");
  for (int i = 0; i < 12; ++i) {
    // Every third file spans several pieces of the copy.
    const std::uintmax_t size = i % 3 == 0 ? (std::uintmax_t{5} << 19) : 100u + static_cast<std::uintmax_t>(i);
    const fs::path file = pc.path() / "SRC" / ("F" + std::to_string(i) + ".BIN");
    { std::ofstream(file) << "x"; }
    fs::resize_file(file, size);
  }
  const Counts without = Batch(pc.path(), "");
  ASSERT_EQ(without.done, 12u);
  EXPECT_EQ(without.threads, 3);
  EXPECT_GE(without.copies, 12);
  for (const char* plan : {"close=999999", "open=999999,read=999999,write=999999:kill,rename=999999,fsync=999999"}) {
    SCOPED_TRACE(plan);
    const Counts with = Batch(pc.path(), plan);
    EXPECT_EQ(with.done, 12u);
    EXPECT_EQ(with.threads, without.threads);
    EXPECT_EQ(with.copies, without.copies);
  }
}

}  // namespace
}  // namespace zktest
