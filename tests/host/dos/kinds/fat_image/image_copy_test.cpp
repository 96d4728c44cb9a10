// The batch copy when a drive is a FAT image: through the DOS rules, from
// a host directory into an image, out of it and between two images, with
// faults at the image's writes. mtools and fsck.fat judge the images.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/dos/kinds/fat_image/fat/format.h"
#include "host/dos/faults/faults.h"
#include "tests/support/judges/fat_tools.h"
#include "tests/support/counting_watch.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace host::dos;
using namespace fattest;
namespace fs = std::filesystem;

using Watch = zktest::CountingWatch;

fs::path Format(const fs::path& dir, const std::string& name, const std::string& size) {
  fs::path image = dir / name;
  fat::FormatPlan plan;
  std::string reason;
  // A hard disk without a partition table, so the judges read it as it is.
  EXPECT_TRUE(fat::PlanFormat(size, size.back() == 'M' && size != "1.44M" && size != "1.68M" && size != "2.88M" && size != "1.2M", &plan, &reason)) << reason;
  EXPECT_EQ(fat::FormatImageFile(image.c_str(), plan, "", &reason), kDosOk) << reason;
  return image;
}

// The names mdir shows in a directory of an image, without its summary.
std::string Listing(const fs::path& image, const std::string& directory) {
  return Shell("mdir -b -i " + Quote(image) + " '::/" + directory + "'").output;
}

class ImageCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc.WriteFile('C', "SRC/A.TXT", "alpha");
    pc.WriteFile('C', "SRC/SUB/B.TXT", "bravo bravo");
    pc.WriteFile('C', "SRC/BIG.BIN", Pattern(3u << 20, 7));
  }
  void Boot(const fs::path& d, const fs::path& e = {}) {
    pc.MapDrive('D', d);
    if (!e.empty()) pc.MapDrive('E', e);
    pc.Boot();
  }
  CopyOutcome Copy(const std::vector<CopyJob>& jobs) { return pc.dos().CopyFiles(jobs.data(), jobs.size(), watch); }

  zktest::VirtualPc pc;
  zktest::TempDir images;
  Watch watch;
};

// Into an image, out of it and from one image into another: every file
// whole under its name, no temporary anywhere, both images clean.
TEST_F(ImageCopyTest, FilesGoIntoOutOfAndBetweenImages) {
  fs::path d = Format(images.path(), "d.img", "16M");
  fs::path e = Format(images.path(), "e.img", "1.44M");
  Boot(d, e);
  ASSERT_EQ(pc.dos().MakeDirectory("D:\\SUB"), kDosOk);
  CopyOutcome in = Copy({{"C:\\SRC\\A.TXT", "D:\\A.TXT"},
                         {"C:\\SRC\\SUB\\B.TXT", "D:\\SUB\\B.TXT"},
                         {"C:\\SRC\\BIG.BIN", "D:\\BIG.BIN"}});
  EXPECT_EQ(in.done, 3u);
  EXPECT_EQ(in.stage, CopyStage::kNone);
  EXPECT_EQ(watch.total, 5u + 11u + (3u << 20));
  ASSERT_EQ(pc.dos().MakeDirectory("C:\\BACK"), kDosOk);
  CopyOutcome out = Copy({{"D:\\BIG.BIN", "C:\\BACK\\BIG.BIN"}, {"D:\\SUB\\B.TXT", "E:\\B.TXT"}});
  EXPECT_EQ(out.done, 2u);
  EXPECT_EQ(out.stage, CopyStage::kNone);
  pc.Boot();  // the images closed and flushed, as at the end of a run

  EXPECT_EQ(MtoolsRead(d, "A.TXT", images.path()), "alpha");
  EXPECT_EQ(MtoolsRead(d, "SUB/B.TXT", images.path()), "bravo bravo");
  EXPECT_TRUE(MtoolsRead(d, "BIG.BIN", images.path()) == pc.ReadFile('C', "SRC/BIG.BIN"));
  EXPECT_EQ(MtoolsRead(e, "B.TXT", images.path()), "bravo bravo");
  EXPECT_TRUE(pc.ReadFile('C', "BACK/BIG.BIN") == pc.ReadFile('C', "SRC/BIG.BIN"));
  EXPECT_EQ(Listing(d, "").find("~STF"), std::string::npos) << Listing(d, "");
  EXPECT_EQ(Listing(e, "").find("~STF"), std::string::npos) << Listing(e, "");
  ExpectClean(d);
  ExpectClean(e);
}

// A full image stops the batch at its file as a full disk does, the older
// file of that name as it was, no temporary left, the image clean.
TEST_F(ImageCopyTest, AFullImageStopsTheCopyAndStaysClean) {
  fs::path d = Format(images.path(), "d.img", "1.44M");
  Boot(d);
  int handle = 0;
  std::uint32_t done = 0;
  ASSERT_EQ(pc.dos().Create("D:\\BIG.BIN", 0, &handle), kDosOk);
  ASSERT_EQ(pc.dos().Write(handle, "older", 5, &done), kDosOk);
  ASSERT_EQ(pc.dos().Close(handle), kDosOk);
  CopyOutcome outcome = Copy({{"C:\\SRC\\A.TXT", "D:\\A.TXT"}, {"C:\\SRC\\BIG.BIN", "D:\\BIG.BIN"}});
  EXPECT_EQ(outcome.done, 1u);
  EXPECT_EQ(outcome.stage, CopyStage::kWrite);
  EXPECT_EQ(outcome.error, kDosDiskFull);
  pc.Boot();
  EXPECT_EQ(MtoolsRead(d, "BIG.BIN", images.path()), "older");
  EXPECT_EQ(MtoolsRead(d, "A.TXT", images.path()), "alpha");
  EXPECT_EQ(Listing(d, "").find("~STF"), std::string::npos) << Listing(d, "");
  ExpectClean(d);
}

// A write-protected image takes nothing; the image stays as it was.
TEST_F(ImageCopyTest, AWriteProtectedImageTakesNothing) {
  fs::path d = Format(images.path(), "d.img", "1.44M");
  fs::permissions(d, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = zktest::ReadWhole(d);
  Boot(d);
  CopyOutcome outcome = Copy({{"C:\\SRC\\A.TXT", "D:\\A.TXT"}});
  EXPECT_EQ(outcome.done, 0u);
  EXPECT_EQ(outcome.stage, CopyStage::kTemporary);
  EXPECT_EQ(outcome.error, kDosWriteProtect);
  pc.Boot();
  EXPECT_TRUE(zktest::ReadWhole(d) == before);
}

// A write of the image that fails anywhere in the copy of one file (its
// entry, its data, the FAT) stops the batch with an error at that file.
// Nothing stands under the file's name, nothing more is written to the
// image after the fault, and what fsck.fat finds is only what a cut-off
// write may leave: clusters no entry holds, or a temporary's chain.
TEST_F(ImageCopyTest, AFailedImageWriteStopsTheCopyAtItsFile) {
  int stopped = 0;
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    fs::path d = Format(images.path(), "d" + std::to_string(n) + ".img", "16M");
    Boot(d);
    CopyOutcome outcome;
    {
      FaultPlan plan;
      plan.failWrite = n;
      FaultScope faults(plan);
      outcome = Copy({{"C:\\SRC\\BIG.BIN", "D:\\BIG.BIN"}});
    }
    pc.Boot();
    if (outcome.stage == CopyStage::kNone) {
      EXPECT_TRUE(MtoolsRead(d, "BIG.BIN", images.path()) == pc.ReadFile('C', "SRC/BIG.BIN"));
      ExpectClean(d);
      continue;
    }
    ++stopped;
    EXPECT_EQ(outcome.done, 0u);
    EXPECT_NE(outcome.error, kDosOk);
    EXPECT_EQ(Listing(d, "").find("BIG"), std::string::npos) << Listing(d, "");
    // Every line fsck.fat prints is one a cut-off write may cause.
    RunResult fsck = Shell("fsck.fat -n " + Quote(d));
    std::istringstream lines(fsck.output);
    for (std::string line; std::getline(lines, line);) {
      bool allowed = false;
      for (const char* start : {"fsck.fat ", "FATs differ but appear to be intact.", "  Using first FAT.",
                                "Reclaimed ", "Leaving filesystem unchanged.", "/~STF", "  File size is ",
                                "  Truncating file to ", "", d.c_str()}) {
        allowed = allowed || (line.rfind(start, 0) == 0 && (*start != '\0' || line.empty()));
      }
      EXPECT_TRUE(allowed) << line << "\n" << fsck.output;
    }
  }
  EXPECT_GE(stopped, 3);
}

}  // namespace
