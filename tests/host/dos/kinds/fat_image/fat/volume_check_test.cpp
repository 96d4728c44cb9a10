// The check a volume opened for writing gets: what a kill may leave keeps
// it writable, damage a write would spread makes it read-only for the run,
// each finding of the kind the damage is; and a directory longer than the
// entries DOS makes is held to that bound and still takes a file.
#include <gtest/gtest.h>

#include <functional>

#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/volume_check.h"
#include "tests/host/dos/kinds/fat_image/fat/fat_volumes.h"
#include "tests/support/fat_patch.h"
#include "tests/support/virtual_pc.h"

namespace {

using host::dos::fat::FindingKind;
using namespace fattest;

class VolumeCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = MakeImage(dir_.path(), "base.img", 16384, "-F 16");
    zktest::WriteWhole(dir_.path() / "a", Pattern(5000, 1));
    zktest::WriteWhole(dir_.path() / "b", Pattern(3000, 2));
    MustRun("mcopy -i " + Quote(image_) + " " + Quote(dir_.path() / "a") + " ::/A.BIN");
    MustRun("mmd -i " + Quote(image_) + " ::/SUB");
    MustRun("mcopy -i " + Quote(image_) + " " + Quote(dir_.path() / "b") + " ::/SUB/B.BIN");
    bytes_ = zktest::ReadWhole(image_);
  }

  zktest::TempDir dir_;
  std::filesystem::path image_;
  std::string bytes_;
};

TEST_F(VolumeCheck, KillLeftoversStayWritableDamageOpensReadOnly) {
  // A.BIN's entry again in `dir` (an offset) under `name`.
  auto copyA = [](std::string& b, Fat16Bytes& v, std::size_t dir, const char* name) {
    std::size_t at = dir;
    while (b[at] != 0) at += 32;
    b.replace(at, 32, b.substr(v.Entry("A.BIN"), 32));
    b.replace(at, 11, name);
  };
  struct Case {
    const char* name;
    std::function<void(std::string&, Fat16Bytes&)> apply;
    bool damage;
    FindingKind kind;  // of the first finding
  };
  const Case cases[] = {
      {"lost clusters", [](std::string&, Fat16Bytes& v) { v.SetFat(500, 0xFFFF); }, false, FindingKind::kLostClusters},
      {"a chain longer than its file", [](std::string&, Fat16Bytes& v) { v.SetSize(v.Entry("A.BIN"), 100); }, false,
       FindingKind::kLongChain},
      {"FAT copies differing where no file lies", [](std::string&, Fat16Bytes& v) { v.SetFatCopy(1, 500, 7); },
       false, FindingKind::kFatCopiesDiffer},
      {"one file in two directories",
       [&](std::string& b, Fat16Bytes& v) { copyA(b, v, v.ClusterOffset(v.First(v.Entry("SUB"))), "A       BIN"); },
       false, FindingKind::kTwoNames},
      {"a bad name", [](std::string& b, Fat16Bytes& v) { b[v.Entry("A.BIN") + 1] = '*'; }, false,
       FindingKind::kBadName},
      {"one file twice in a directory", [&](std::string& b, Fat16Bytes& v) { copyA(b, v, v.Root(), "C       BIN"); },
       true, FindingKind::kCrossLinked},
      {"a cross link", [](std::string&, Fat16Bytes& v) { v.SetFat(v.First(v.Entry("SUB/B.BIN")), v.First(v.Entry("A.BIN")) + 1); },
       true, FindingKind::kCrossLinked},
      {"a chain into a free cluster", [](std::string&, Fat16Bytes& v) { v.SetFat(v.First(v.Entry("A.BIN")), 600); },
       true, FindingKind::kFreeCluster},
      {"a chain out of range", [](std::string&, Fat16Bytes& v) { v.SetFat(v.First(v.Entry("A.BIN")), 0xFFF0); }, true,
       FindingKind::kOutOfRange},
      {"a chain shorter than its file", [](std::string&, Fat16Bytes& v) { v.SetSize(v.Entry("A.BIN"), 9000); }, true,
       FindingKind::kShortChain},
      {"FAT copies differing in a file",
       [](std::string&, Fat16Bytes& v) { v.SetFatCopy(1, v.First(v.Entry("A.BIN")), 0xFFFF); }, true,
       FindingKind::kFatCopiesDifferInUse},
      {"a directory inside itself",
       [](std::string& b, Fat16Bytes& v) {
         std::size_t entry = v.ClusterOffset(v.First(v.Entry("SUB"))) + 64;  // B.BIN, made SUB again
         v.SetFirst(entry, v.First(v.Entry("SUB")));
         b[entry + 11] = 0x10;
       },
       true, FindingKind::kDirectoryLoop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = bytes_;
    Fat16Bytes volume(damaged);
    c.apply(damaged, volume);
    zktest::WriteWhole(image_, damaged);
    auto opened = OpenVolume(image_);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->Writable(), !c.damage);
    EXPECT_EQ(opened->DamageFound() != nullptr, c.damage);
    if (c.damage) {
      bool named = false;
      for (const auto& finding : opened->DamageFound()->findings) named |= finding.kind == c.kind;
      EXPECT_TRUE(named) << host::dos::fat::DamageSummary(*opened->DamageFound(), [](const std::string& s) { return s; });
      std::unique_ptr<host::dos::fat::File> file;
      EXPECT_EQ(opened->CreateFile("NEW.TXT", 0x20, &file), host::dos::kDosWriteProtect);
      opened.reset();
      EXPECT_TRUE(zktest::ReadWhole(image_) == damaged);
    }
    // Opened to read, no check runs: the volume is as read-only as asked.
    auto reading = OpenVolume(image_, false);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->DamageFound(), nullptr);
  }
}

// SUB chained through every free cluster, its end mark in its first: held
// to 65,536 entries, listed, and written into without reading the rest.
TEST_F(VolumeCheck, OverlongDirectoryIsHeldToTheBound) {
  Fat16Bytes volume(bytes_);
  unsigned at = volume.First(volume.Entry("SUB"));
  for (unsigned c = 2; c < volume.Clusters() + 2; c++) {
    if (volume.Fat(c) != 0) continue;
    volume.SetFat(at, c);
    at = c;
  }
  volume.SetFat(at, 0xFFFF);
  zktest::WriteWhole(image_, bytes_);
  {
    auto opened = OpenVolume(image_);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->DamageFound(), nullptr);
    std::vector<host::dos::fat::EntryInfo> entries;
    ASSERT_EQ(opened->List("SUB", &entries), host::dos::kDosOk);
    EXPECT_EQ(entries.size(), 3u);  // ".", "..", B.BIN
    std::unique_ptr<host::dos::fat::File> file;
    ASSERT_EQ(opened->CreateFile("SUB\\NEW.TXT", 0x20, &file), host::dos::kDosOk);
    ASSERT_EQ(file->Close(), host::dos::kDosOk);
  }
  ExpectClean(image_);
}

}  // namespace
