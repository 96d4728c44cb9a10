// Copies from a host-directory drive into a FAT image drive through the DOS
// rules: the bytes go from the host file into the image inside the kernel,
// and read back with mtools; a fault on the way leaves the image clean and
// the file only under its temporary name; a kernel that refuses the copy
// gets reads and writes instead.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/calls/host_calls.h"
#include "tests/support/judges/fat_tools.h"
#include "tests/support/counting_watch.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace host::dos;
using namespace fattest;
namespace fs = std::filesystem;

using Watch = zktest::CountingWatch;

// The copy's calls into the kernel, counted; `refusal` set, every copy is
// refused with it, as a kernel or file system without the call does.
int g_copies = 0;
int g_refusal = 0;
ssize_t CountedCopy(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t count, unsigned flags) {
  g_copies++;
  if (g_refusal != 0) {
    errno = g_refusal;
    return -1;
  }
  return LibraryCalls().copy_file_range(in, inOffset, out, outOffset, count, flags);
}

// Image writes after the first copy into the image fail.
ssize_t WriteFailingAfterACopy(int fd, const void* buffer, std::size_t count, off_t offset) {
  if (g_copies > 0) {
    errno = EIO;
    return -1;
  }
  return LibraryCalls().pwrite(fd, buffer, count, offset);
}

ssize_t FailingCopy(int, off_t*, int, off_t*, std::size_t, unsigned) {
  g_copies++;
  errno = EIO;
  return -1;
}

// Drive C: a host directory with the sources, D: a fresh FAT16 image.
class KernelCopyIntoImage : public testing::Test {
 protected:
  void SetUp() override {
    pc.reset();
    g_copies = 0;
    g_refusal = 0;
    image = MakeImage(images.path(), "d.img", 32768, "-F 16");
    pc = std::make_unique<zktest::VirtualPc>();
    pc->MapDrive('D', image);
    pc->Boot();
    // Two pieces of the copy and a bit: the chain grows from call to call.
    pc->WriteFile('C', "SRC/BIG.BIN", big);
    pc->WriteFile('C', "SRC/A.TXT", small);
    pc->WriteFile('C', "SRC/EMPTY.TXT", "");
  }
  void TearDown() override { Calls() = LibraryCalls(); }

  Dos& dos() { return pc->dos(); }
  // Ends the drive (its image flushed and unlocked) before the judges look.
  void Shutdown() {
    Calls() = LibraryCalls();
    pc.reset();
  }
  CopyOutcome Copy(const std::vector<CopyJob>& jobs) { return dos().CopyFiles(jobs.data(), jobs.size(), watch); }
  std::string Listing(const std::string& dir) { return Shell("mdir -b -i " + Quote(image) + " ::/" + dir).output; }

  const std::string big = Pattern(2 * kCopyPieceBytes + 12345, 1);
  const std::string small = Pattern(300, 2);
  zktest::TempDir images;
  fs::path image;
  std::unique_ptr<zktest::VirtualPc> pc;
  Watch watch;
};

TEST_F(KernelCopyIntoImage, ABatchReadsBackWithMtoolsAndLeavesTheImageClean) {
  Calls().copy_file_range = CountedCopy;
  ASSERT_EQ(dos().MakeDirectory("D:\\SUB"), kDosOk);
  const CopyOutcome outcome = Copy({{"C:\\SRC\\BIG.BIN", "D:\\SUB\\BIG.BIN"},
                                    {"C:\\SRC\\A.TXT", "D:\\A.TXT"},
                                    {"C:\\SRC\\EMPTY.TXT", "D:\\SUB\\EMPTY.TXT"}});
  EXPECT_EQ(outcome.done, 3u);
  EXPECT_EQ(outcome.stage, CopyStage::kNone);
  EXPECT_EQ(watch.total, big.size() + small.size());
  EXPECT_GE(g_copies, 4) << "the bytes went through the kernel's copy";
  Shutdown();
  ExpectClean(image);
  EXPECT_EQ(MtoolsRead(image, "SUB/BIG.BIN", images.path()), big);
  EXPECT_EQ(MtoolsRead(image, "A.TXT", images.path()), small);
  EXPECT_EQ(MtoolsRead(image, "SUB/EMPTY.TXT", images.path()), "");
  // Only the final names stand, no temporary.
  EXPECT_EQ(Listing("SUB"), "::/SUB/BIG.BIN\n::/SUB/EMPTY.TXT\n");
}

// CopyBytes moves both handles' positions, the image file's bytes before
// and after the copied ones kept.
TEST_F(KernelCopyIntoImage, CopyBytesCopiesAtBothPositions) {
  int from = -1, to = -1;
  ASSERT_EQ(dos().Open("C:\\SRC\\BIG.BIN", kOpenRead, &from), kDosOk);
  ASSERT_EQ(dos().Create("D:\\OUT.BIN", 0, &to), kDosOk);
  std::uint32_t done = 0;
  ASSERT_EQ(dos().Write(to, "HEAD", 4, &done), kDosOk);
  std::int32_t at = 0;
  ASSERT_EQ(dos().Seek(from, 100, kSeekSet, &at), kDosOk);
  std::uint64_t copied = 0;
  do {
    ASSERT_EQ(dos().CopyBytes(from, to, kCopyPieceBytes, &done), kDosOk);
    copied += done;
  } while (done > 0);
  EXPECT_EQ(copied, big.size() - 100);
  ASSERT_EQ(dos().Write(to, "TAIL", 4, &done), kDosOk);
  ASSERT_EQ(dos().Close(from), kDosOk);
  ASSERT_EQ(dos().Close(to), kDosOk);
  Shutdown();
  ExpectClean(image);
  EXPECT_EQ(MtoolsRead(image, "OUT.BIN", images.path()), "HEAD" + big.substr(100) + "TAIL");
}

// The copy into the image fails, or the FAT write after it: the batch stops
// at its file with a write fault, the image stays clean and the file is not
// under its name.
TEST_F(KernelCopyIntoImage, AFaultLeavesTheImageCleanAndTheFileUnnamed) {
  struct Case {
    const char* what;
    void (*set)();
  };
  const Case cases[] = {
      {"the copy fails", [] { Calls().copy_file_range = FailingCopy; }},
      {"the FAT write after it fails",
       [] {
         Calls().copy_file_range = CountedCopy;
         Calls().pwrite = WriteFailingAfterACopy;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.set();
    const CopyOutcome outcome = Copy({{"C:\\SRC\\A.TXT", "D:\\A.TXT"}, {"C:\\SRC\\BIG.BIN", "D:\\BIG.BIN"}});
    EXPECT_EQ(outcome.done, 0u);
    EXPECT_EQ(outcome.stage, CopyStage::kWrite);
    EXPECT_EQ(outcome.error, kDosWriteFault);
    EXPECT_GT(g_copies, 0);
    Shutdown();
    ExpectClean(image);
    const std::string names = Listing("");
    EXPECT_EQ(names.find("A.TXT"), std::string::npos) << names;
    EXPECT_EQ(names.find("BIG.BIN"), std::string::npos) << names;
  }
}

// A kernel that refuses the call: asked once, the copy then reads and
// writes, and the files arrive all the same.
TEST_F(KernelCopyIntoImage, ARefusedCopyFallsBackToReadsAndWrites) {
  for (int refusal : {EXDEV, EINVAL, ENOSYS, EOPNOTSUPP}) {
    SCOPED_TRACE(refusal);
    TearDown();
    SetUp();
    g_refusal = refusal;
    Calls().copy_file_range = CountedCopy;
    const CopyOutcome outcome = Copy({{"C:\\SRC\\BIG.BIN", "D:\\BIG.BIN"}, {"C:\\SRC\\A.TXT", "D:\\A.TXT"}});
    EXPECT_EQ(outcome.done, 2u);
    EXPECT_EQ(outcome.stage, CopyStage::kNone);
    EXPECT_EQ(g_copies, 1);
    Shutdown();
    ExpectClean(image);
    EXPECT_EQ(MtoolsRead(image, "BIG.BIN", images.path()), big);
    EXPECT_EQ(MtoolsRead(image, "A.TXT", images.path()), small);
  }
}

}  // namespace
