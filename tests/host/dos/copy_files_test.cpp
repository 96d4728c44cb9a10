// The batch copy, on the host's own trees and through the per-file calls
// (a pass-through decorator), which must behave alike.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/dos/faults.h"
#include "tests/support/virtual_pc.h"

namespace fs = std::filesystem;
using host::dos::CopyJob;
using host::dos::CopyOutcome;
using host::dos::CopyStage;

namespace {

// Copies small batches through CopyFiles and checks both the outcome returned and what is left in
// the host directory. The fixture fills SRC, makes an empty DEST and picks which Dos the jobs go
// through; Copy then passes them on with the fixture's one Watch. The watch records the jobs
// started and the bytes reported, and can ask for a stop partway. Its counters are not reset
// between batches of a test, so a test that stops one batch must clear stopAtPiece before the
// next.
class Watch : public host::dos::CopyWatch {
 public:
  bool Starting(std::size_t job) override {
    started.push_back(job);
    return true;
  }
  // The job index is ignored, so pieces are counted over the whole batch and not per file. With
  // stopAtPiece 2, the first call sees 1 < 2 and goes on, and the second sees 2 < 2 and answers
  // stop.
  bool Copied(std::size_t, std::uint32_t bytes) override {
    ++pieces;
    total += bytes;
    return stopAtPiece == 0 || pieces < stopAtPiece;
  }
  std::vector<std::size_t> started;
  int pieces = 0;
  int stopAtPiece = 0;  // the Nth piece answers stop
  std::uint64_t total = 0;
};

// Reads the host directory itself, not the DOS view, so spelling is kept as stored and a leftover
// temporary would show up as an extra name.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// true: through the per-file calls of a decorator that plans no fault.
class CopyFilesTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    pc.WriteFile('C', "SRC/A.TXT", "alpha");
    pc.WriteFile('C', "SRC/B.TXT", "bravo bravo");
    fs::create_directories(pc.Root('C') / "DEST");
    // For the false parameter the pointer stays null, and dos() falls back to the machine's own
    // Dos.
    if (GetParam()) decorator = host::dos::CreateFaultyDos(pc.dos(), host::dos::FaultPlan{});
  }
  host::dos::Dos& dos() { return decorator ? *decorator : pc.dos(); }
  CopyOutcome Copy(const std::vector<CopyJob>& jobs) { return dos().CopyFiles(jobs.data(), jobs.size(), watch); }
  fs::path Dest() const { return pc.Root('C') / "DEST"; }

  zktest::VirtualPc pc;
  // Declared after pc and so destroyed before it: the decorator is built on pc.dos() and must not
  // outlive it.
  std::unique_ptr<host::dos::Dos> decorator;
  Watch watch;
};

TEST_P(CopyFilesTest, ReplacesReadOnlyFilesAndCaseTwinsUnderTheUpperCaseName) {
  // The old text is 17 bytes and the new one 5, so writing over it in place without truncating
  // would leave a visible tail.
  pc.WriteFile('C', "DEST/A.TXT", "old alpha, longer");
  fs::permissions(Dest() / "A.TXT", fs::perms::owner_read);
  // On a case-sensitive host b.txt and B.TXT are two files; unless the old one is removed, the
  // directory ends with three names.
  pc.WriteFile('C', "DEST/b.txt", "old bravo");
  // Seen once, so the kept listing must take the changes.
  host::dos::FindData data{};
  ASSERT_EQ(dos().FindFirst("C:\\DEST\\*.*", 0, &data), host::dos::kDosOk);

  const CopyOutcome outcome = Copy({{"C:\\SRC\\A.TXT", "C:\\DEST\\A.TXT"}, {"C:\\SRC\\B.TXT", "C:\\DEST\\B.TXT"}});
  EXPECT_EQ(outcome.done, 2u);
  EXPECT_EQ(outcome.stage, CopyStage::kNone);
  EXPECT_EQ(watch.started, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(watch.total, 5u + 11u);
  EXPECT_EQ(Names(Dest()), (std::set<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(pc.ReadFile('C', "DEST/A.TXT"), "alpha");
  EXPECT_EQ(pc.ReadFile('C', "DEST/B.TXT"), "bravo bravo");
  EXPECT_EQ(::access((Dest() / "A.TXT").c_str(), W_OK), 0) << "the copy is not read-only";

  // The DOS view has the final names at once, and no temporary.
  std::set<std::string> seen;
  for (int err = dos().FindFirst("C:\\DEST\\*.*", 0, &data); err == host::dos::kDosOk; err = dos().FindNext(&data)) {
    seen.insert(data.name);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"A.TXT", "B.TXT"}));
  int handle = -1;
  ASSERT_EQ(dos().Open("C:\\DEST\\B.TXT", host::dos::kOpenRead, &handle), host::dos::kDosOk);
  dos().Close(handle);
}

TEST_P(CopyFilesTest, StoppingInAFileLeavesNoTemporaryAndTheOlderFileIntact) {
  // An odd length, 3145728 + 17 bytes, so the last piece cannot fill a power-of-two buffer.
  const std::string big((3u << 20) + 17, 'x');  // several pieces
  pc.WriteFile('C', "SRC/BIG.BIN", big);
  pc.WriteFile('C', "DEST/BIG.BIN", "older");
  // A.TXT uses up the first piece, so the stop falls on the first piece of BIG.BIN.
  watch.stopAtPiece = 2;
  const CopyOutcome outcome = Copy({{"C:\\SRC\\A.TXT", "C:\\DEST\\A.TXT"}, {"C:\\SRC\\BIG.BIN", "C:\\DEST\\BIG.BIN"}});
  EXPECT_TRUE(outcome.cancelled);
  // Only finished files count, and A.TXT stays in place although the batch was cancelled.
  EXPECT_EQ(outcome.done, 1u);
  EXPECT_EQ(Names(Dest()), (std::set<std::string>{"A.TXT", "BIG.BIN"}));
  EXPECT_EQ(pc.ReadFile('C', "DEST/BIG.BIN"), "older");

  // The next batch finds the temporary's name free again.
  watch.stopAtPiece = 0;
  EXPECT_EQ(Copy({{"C:\\SRC\\BIG.BIN", "C:\\DEST\\BIG.BIN"}}).done, 1u);
  EXPECT_EQ(pc.ReadFile('C', "DEST/BIG.BIN"), big);
  EXPECT_EQ(Names(Dest()), (std::set<std::string>{"A.TXT", "BIG.BIN"}));
}

TEST_P(CopyFilesTest, StopsAtTheFirstFileItCannotDoAndSaysWhere) {
  fs::create_symlink("/etc/hostname", pc.Root('C') / "SRC/OUT.TXT");  // leads off the drive
  fs::create_symlink("A.TXT", pc.Root('C') / "SRC/IN.TXT");           // stays on it: a file like any
  // A plain blocking open of a pipe for reading waits for a writer, and none comes here, so such a
  // copy would hang instead of failing.
  ASSERT_EQ(::mkfifo((pc.Root('C') / "SRC/PIPE").c_str(), 0600), 0);
  fs::create_directories(Dest() / "DIR.TXT");
  struct Case {
    const char* source;
    const char* destination;
    CopyStage stage;
    int error;
  };
  for (const Case& c : {
           // A missing file and a missing directory on the source side give different errors at
           // the same stage. A missing destination directory has a stage of its own, and a
           // directory already holding the destination name fails only at placing.
           Case{"C:\\SRC\\OUT.TXT", "C:\\DEST\\OUT.TXT", CopyStage::kSource, host::dos::kDosAccessDenied},
           Case{"C:\\SRC\\PIPE", "C:\\DEST\\PIPE", CopyStage::kSource, host::dos::kDosAccessDenied},
           Case{"C:\\SRC\\GONE.TXT", "C:\\DEST\\GONE.TXT", CopyStage::kSource, host::dos::kDosFileNotFound},
           Case{"C:\\NODISK\\A.TXT", "C:\\DEST\\A.TXT", CopyStage::kSource, host::dos::kDosPathNotFound},
           Case{"C:\\SRC\\A.TXT", "C:\\DEST\\NEW\\A.TXT", CopyStage::kDirectory, host::dos::kDosPathNotFound},
           Case{"C:\\SRC\\A.TXT", "C:\\DEST\\DIR.TXT", CopyStage::kPlace, host::dos::kDosAccessDenied},
       }) {
    SCOPED_TRACE(c.source + std::string(" to ") + c.destination);
    // The good job comes first so that done must be 1, the index of the failing job. From the
    // second case on it also replaces its own earlier copy.
    const CopyOutcome outcome = Copy({{"C:\\SRC\\IN.TXT", "C:\\DEST\\IN.TXT"}, {c.source, c.destination}});
    EXPECT_EQ(outcome.done, 1u);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.stage, c.stage);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(Names(Dest()), (std::set<std::string>{"IN.TXT", "DIR.TXT"}));
    EXPECT_TRUE(fs::is_directory(Dest() / "DIR.TXT"));
  }
  // The link's target was copied, not the link: a relative link to A.TXT would lead nowhere in
  // DEST.
  EXPECT_EQ(pc.ReadFile('C', "DEST/IN.TXT"), "alpha");
}

INSTANTIATE_TEST_SUITE_P(HostAndPerFile, CopyFilesTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "PerFile" : "Host"; });

}  // namespace
