// Formatting: every standard diskette and hard-disk images, judged by
// fsck.fat, minfo/mdir and a round trip of a file mtools copies in.
#include "host/dos/kinds/fat_image/fat/format.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/dos/dos.h"
#include "tests/host/dos/kinds/fat_image/fat/fat_volumes.h"

namespace fs = std::filesystem;
using namespace fattest;
using host::dos::fat::FormatImageFile;
using host::dos::fat::FormatPlan;
using host::dos::fat::PlanFormat;

namespace {

// One row per format request: size and whole are handed to PlanFormat, and the remaining fields
// are what the finished image must show.
struct Expected {
  const char* size;
  bool whole;
  std::uint64_t bytes;
  // Byte offset of the FAT volume inside the image file. 63 * 512 = 32256 means 63 sectors lie in
  // front of it, while 0 means the volume starts at the first byte.
  std::uint64_t base;
  std::uint8_t media;
  std::uint32_t clusterBytes;
  std::uint32_t rootEntries;
  host::dos::fat::FatType type;
};

using host::dos::fat::FatType;
// The bytes column is the length of the whole file, so a row with a base gives its volume less
// room: the partitioned 32M volume has 33554432 - 32256 = 33522176 bytes. Media alone does not
// tell sizes apart, since 720K and 1.2M share 0xF9 and differ in cluster size and root entries. A
// size that is not listed here is not tested by the loop below.
const Expected kCases[] = {
    {"160K", false, 163840, 0, 0xFE, 512, 64, FatType::kFat12},
    {"180K", false, 184320, 0, 0xFC, 512, 64, FatType::kFat12},
    {"320K", false, 327680, 0, 0xFF, 1024, 112, FatType::kFat12},
    {"360K", false, 368640, 0, 0xFD, 1024, 112, FatType::kFat12},
    {"720K", false, 737280, 0, 0xF9, 1024, 112, FatType::kFat12},
    {"1.2M", false, 1228800, 0, 0xF9, 512, 224, FatType::kFat12},
    {"1.44M", false, 1474560, 0, 0xF0, 512, 224, FatType::kFat12},
    {"1.68M", false, 1720320, 0, 0xF0, 2048, 16, FatType::kFat12},
    {"2.88M", false, 2949120, 0, 0xF0, 1024, 240, FatType::kFat12},
    {"32M", false, 33554432, 63 * 512, 0xF8, 2048, 512, FatType::kFat16},
    {"32M", true, 33554432, 0, 0xF8, 2048, 512, FatType::kFat16},
    {"8M", false, 8388608, 63 * 512, 0xF8, 1024, 512, FatType::kFat16},
    {"200M", true, 209715200, 0, 0xF8, 4096, 512, FatType::kFat16},
};

// fsck.fat reads no partition table: a partitioned image is judged by its
// volume's bytes alone.
void ExpectCleanVolume(const fs::path& image, std::uint64_t base) {
  if (base == 0) return ExpectClean(image);
  // The copy is placed beside the image in the test's directory, so TearDown also removes it if
  // the judge leaves early.
  fs::path volume = image.string() + ".volume";
  zktest::WriteWhole(volume, zktest::ReadWhole(image).substr(base));
  ExpectClean(volume);
  fs::remove(volume);
}

// Gives each test a directory of its own, named after the test and the process id, so that test
// processes running side by side do not share images.
class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zk-format-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    // A process id can come round again, so leftovers under the same name are cleared first;
    // remove_all accepts a path that does not exist.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Each row is judged twice: freshly formatted, by the outside tools and then by the engine's own
// reading of the layout, and again after mcopy has put a file in it.
TEST_F(FormatTest, EveryStandardSizeIsCleanAndUsable) {
  for (const Expected& c : kCases) {
    SCOPED_TRACE(std::string(c.size) + (c.whole ? " whole" : ""));
    FormatPlan plan;
    std::string reason;
    ASSERT_TRUE(PlanFormat(c.size, c.whole, &plan, &reason)) << reason;
    fs::path image = dir_ / "disk.img";
    ASSERT_EQ(FormatImageFile(image.c_str(), plan, "", &reason), host::dos::kDosOk) << reason;
    // Every row reuses the name disk.img, so this also shows that nothing of the previous image is
    // left over: 8M follows 32M, and its file must shrink to 8388608 bytes.
    EXPECT_EQ(fs::file_size(image), c.bytes);
    ExpectCleanVolume(image, c.base);
    // mtools takes the volume's place as a byte offset after @@, as in disk.img@@32256.
    std::string target = Quote(image) + (c.base ? "@@" + std::to_string(c.base) : "");
    RunResult info = Shell("minfo -i " + target);
    EXPECT_EQ(info.status, 0) << info.output;
    RunResult listing = Shell("mdir -i " + target + " ::/");
    EXPECT_EQ(listing.status, 0) << listing.output;
    EXPECT_NE(listing.output.find("No files"), std::string::npos) << listing.output;

    {
      // The scope closes this volume before mcopy changes the image from another process; the
      // contents are then checked through a newly opened one.
      auto volume = OpenVolume(image);
      ASSERT_TRUE(volume);
      const auto& layout = volume->layout();
      EXPECT_EQ(layout.base, c.base);
      EXPECT_EQ(layout.media, c.media);
      EXPECT_EQ(layout.ClusterBytes(), c.clusterBytes);
      EXPECT_EQ(layout.rootEntries, c.rootEntries);
      EXPECT_EQ(layout.type, c.type);
      EXPECT_EQ(volume->FreeBytes(), volume->TotalBytes());
    }

    // A file mtools writes in reads back through the volume.
    std::string bytes = Pattern(5000, 7);
    // With 5000 bytes the file needs more than one cluster in every row, from 10 clusters of 512
    // bytes down to 2 of 4096, and ends partway through the last one, so reading it back has to
    // follow a chain.
    zktest::WriteWhole(dir_ / "data.bin", bytes);
    MustRun("mcopy -i " + target + " " + Quote(dir_ / "data.bin") + " ::/DATA.BIN");
    ExpectCleanVolume(image, c.base);
    auto volume = OpenVolume(image);
    ASSERT_TRUE(volume);
    // Declared after the volume, so it is destroyed before the volume it came from.
    std::unique_ptr<host::dos::fat::File> file;
    ASSERT_EQ(volume->OpenFile("DATA.BIN", false, &file), host::dos::kDosOk);
    EXPECT_EQ(Slurp(*file), bytes);
  }
}

// Covers one image whose volume starts at the first byte and one with a partition. The label goes
// in as lower case and is expected back in upper case.
TEST_F(FormatTest, LabelGoesInTheBootSectorAndTheRoot) {
  for (const char* size : {"1.44M", "32M"}) {
    SCOPED_TRACE(size);
    FormatPlan plan;
    std::string reason;
    ASSERT_TRUE(PlanFormat(size, false, &plan, &reason));
    fs::path image = dir_ / "label.img";
    ASSERT_EQ(FormatImageFile(image.c_str(), plan, "zkdisk1", &reason), host::dos::kDosOk) << reason;
    // partitionStart counts sectors of 512 bytes, while the helper wants a byte offset.
    ExpectCleanVolume(image, plan.partitionStart * 512);
    std::string target = Quote(image) + (plan.partitionStart ? "@@" + std::to_string(plan.partitionStart * 512) : "");
    RunResult label = Shell("mlabel -s -i " + target + " ::");
    EXPECT_NE(label.output.find("ZKDISK1"), std::string::npos) << label.output;
    // In a FAT12 or FAT16 boot sector the label field is 11 bytes long and starts at byte 43 of
    // the volume's first sector.
    std::string boot = zktest::ReadWhole(image).substr(plan.partitionStart * 512 + 43, 11);
    // The field is filled up with spaces, 7 letters and 4 blanks, whereas GetLabel below must
    // return the name without them.
    EXPECT_EQ(boot, "ZKDISK1    ");
    auto volume = OpenVolume(image);
    ASSERT_TRUE(volume);
    std::string got;
    EXPECT_EQ(volume->GetLabel(&got), host::dos::kDosOk);
    EXPECT_EQ(got, "ZKDISK1");
  }
}

TEST_F(FormatTest, RefusesUnknownSizesAndBadLabels) {
  FormatPlan plan;
  std::string reason;
  // Sizes must match exactly: 1440K is refused although 1.44M is known, and so is 1.44M with a
  // trailing space.
  for (const char* size : {"", "1.44", "1440K", "4M", "2048M", "32G", "M", "12345M", "1.44M "}) {
    EXPECT_FALSE(PlanFormat(size, false, &plan, &reason)) << size;
    EXPECT_FALSE(reason.empty());
  }
  // The same size is accepted elsewhere with whole set to false, so it is the combination that is
  // refused.
  EXPECT_FALSE(PlanFormat("1.44M", true, &plan, &reason));
  ASSERT_TRUE(PlanFormat("720K", false, &plan, &reason));
  fs::path image = dir_ / "bad.img";
  // The label has 14 characters where 11 fit. The refusal must come without leaving an image file
  // behind, which the next check confirms.
  EXPECT_NE(FormatImageFile(image.c_str(), plan, "TOO.LONG.LABEL", &reason), host::dos::kDosOk);
  EXPECT_FALSE(fs::exists(image));
  // The parent directory does not exist, so the image cannot be created; any status other than
  // kDosOk will do.
  EXPECT_NE(FormatImageFile((dir_ / "no" / "such.img").c_str(), plan, "", &reason), host::dos::kDosOk);
  EXPECT_FALSE(reason.empty());
}

}  // namespace
