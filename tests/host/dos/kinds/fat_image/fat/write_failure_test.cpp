// Writes of the image that fail: a replace struck at each of its writes
// keeps the file whole under its name, and a metadata write that fails
// part-way is put back, so the volume is as sound as before and goes on
// writing; only when putting it back fails too is the volume damaged.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "host/dos/dos.h"
#include "tests/host/dos/kinds/fat_image/fat/fat_volumes.h"
#include "tests/host/dos/kinds/fat_image/fat/striking_io.h"
#include "tests/support/virtual_pc.h"

namespace {

using host::dos::fat::File;
using host::dos::fat::ImageIo;
using host::dos::fat::Volume;
using namespace fattest;
namespace dos = host::dos;

class FatWriteFailure : public ::testing::Test {
 protected:
  void SetUp() override { image_ = MakeImage(dir_.path(), "disk.img", 1440); }

  // The volume over the image, its writes struck at `at` (0: never).
  std::unique_ptr<Volume> Open(int at, Strike strike, StrikingIo** seam = nullptr) {
    int error = 0;
    auto io = std::make_unique<StrikingIo>(host::dos::fat::OpenImageFile(image_.c_str(), true, &error), at, strike);
    if (seam) *seam = io.get();
    std::unique_ptr<Volume> volume;
    std::string reason;
    EXPECT_EQ(Volume::Open(std::move(io), &volume, &reason), 0) << reason;
    // One stamp for every change, so that two runs write the same bytes.
    if (volume) volume->SetClock([](std::uint16_t* time, std::uint16_t* date) {
      *time = 0x6000;
      *date = 0x5A21;
    });
    return volume;
  }

  static int Put(Volume& volume, const std::string& path, const std::string& bytes, std::uint8_t attrib = 0) {
    std::unique_ptr<File> file;
    if (int error = volume.CreateFile(path, attrib, &file)) return error;
    std::uint32_t done = 0;
    if (int error = file->WriteAt(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done)) return error;
    if (done != bytes.size()) return dos::kDosDiskFull;
    return file->Close();
  }

  // The metadata of the image: boot sector, FAT copies and root directory.
  std::string Metadata() const {
    std::string bytes = zktest::ReadWhole(image_);
    auto u16 = [&](std::size_t at) {
      return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    const std::size_t sector = u16(11);
    const std::size_t end = (u16(14) + bytes[16] * u16(22)) * sector + u16(17) * 32;
    return bytes.substr(0, end);
  }

  zktest::TempDir dir_;
  std::filesystem::path image_;
};

TEST_F(FatWriteFailure, AReplaceStruckAtAnyWriteKeepsTheFileWholeUnderItsName) {
  const std::string oldBytes = Pattern(7000, 1), newBytes = Pattern(3000, 2);
  {
    auto volume = Open(0, Strike::kFail);
    ASSERT_EQ(Put(*volume, "SUB\\OLD.TXT", oldBytes), dos::kDosPathNotFound);
    ASSERT_EQ(volume->MakeDirectory("SUB"), 0);
    ASSERT_EQ(Put(*volume, "SUB\\OLD.TXT", oldBytes, dos::kAttrHidden), 0);
    ASSERT_EQ(Put(*volume, "SUB\\NEW.TMP", newBytes), 0);
  }
  const std::string before = zktest::ReadWhole(image_);
  int writes = 0;
  {
    StrikingIo* seam = nullptr;
    auto volume = Open(0, Strike::kFail, &seam);
    ASSERT_EQ(volume->Replace("SUB\\NEW.TMP", "SUB\\OLD.TXT"), 0);
    writes = seam->writes;
  }
  ExpectClean(image_);
  EXPECT_EQ(MtoolsRead(image_, "SUB/OLD.TXT", dir_.path()), newBytes);
  EXPECT_EQ(MtoolsAttributes(image_, "SUB/OLD.TXT"), AttributeLetters(dos::kAttrHidden | dos::kAttrArchive));
  ASSERT_GE(writes, 3);  // the temporary's entry, the target's, the old chain freed in each FAT copy

  for (Strike strike : {Strike::kKill, Strike::kFail, Strike::kShort}) {
    for (int at = 1; at <= writes; at++) {
      SCOPED_TRACE(std::string(Name(strike)) + " at write " + std::to_string(at) + " of " + std::to_string(writes));
      zktest::WriteWhole(image_, before);
      {
        auto volume = Open(at, strike);
        const int status = volume->Replace("SUB\\NEW.TMP", "SUB\\OLD.TXT");
        if (strike != Strike::kKill) {
          // The failure is the host's: it is reported, the volume writes on
          // and the caller's temporary can go.
          EXPECT_NE(status, 0);
          EXPECT_FALSE(volume->Damaged());
          dos::fat::EntryInfo info;
          if (volume->Stat("SUB\\NEW.TMP", &info) == 0) {
            EXPECT_EQ(volume->Delete("SUB\\NEW.TMP"), 0);
          }
          EXPECT_EQ(Put(*volume, "LATER.TXT", "written after"), 0);
        }
      }
      const std::string bytes = MtoolsRead(image_, "SUB/OLD.TXT", dir_.path());
      EXPECT_TRUE(bytes == oldBytes || bytes == newBytes) << bytes.size() << " bytes";
      RunResult fsck = Shell("fsck.fat -n " + Quote(image_));
      // At worst the clusters of one of the two files belong to no entry,
      // or the FAT copies differ where they lie.
      std::istringstream lines(fsck.output);
      for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("fsck.fat ", 0) == 0 || line.find(" files, ") != std::string::npos ||
                    line.rfind("Reclaimed ", 0) == 0 || line == "FATs differ but appear to be intact." ||
                    line == "  Using first FAT." || line == "Leaving filesystem unchanged." || line.empty())
            << fsck.output;
      if (strike != Strike::kKill) {
        EXPECT_EQ(MtoolsRead(image_, "LATER.TXT", dir_.path()), "written after");
      }
      if (HasFailure()) return;
    }
  }
}

TEST_F(FatWriteFailure, AMetadataWriteCutShortIsPutBack) {
  // Each write of each operation in turn: a new file's slot, a file's
  // data and FAT span, a cut that frees clusters, a directory made, the
  // label in the root and the boot sector. Cut short, a write leaves the
  // image and the volume's memory as the same write refused outright does.
  struct Case {
    const char* what;
    std::function<int(Volume&)> operation;
  };
  const Case cases[] = {
      {"a new entry's slot", [](Volume& v) { return Put(v, "EMPTY.TXT", ""); }},
      {"a file's data and FAT span", [](Volume& v) { return Put(v, "DATA.BIN", Pattern(9000, 3)); }},
      {"a cut freeing clusters",
       [](Volume& v) {
         std::unique_ptr<File> file;
         if (int e = v.OpenFile("KEEP.BIN", true, &file)) return e;
         const int cut = file->Truncate(100);
         const int closed = file->Close();
         return cut ? cut : closed;
       }},
      {"a directory made", [](Volume& v) { return v.MakeDirectory("NEWDIR"); }},
      {"the label", [](Volume& v) { return v.SetLabel("NEW LABEL"); }},
  };
  {
    auto volume = Open(0, Strike::kFail);
    ASSERT_EQ(Put(*volume, "KEEP.BIN", Pattern(6000, 4)), 0);
  }
  const std::string before = zktest::ReadWhole(image_);
  for (const Case& c : cases) {
    int writes = 0;
    zktest::WriteWhole(image_, before);
    {
      StrikingIo* seam = nullptr;
      auto volume = Open(0, Strike::kFail, &seam);
      ASSERT_EQ(c.operation(*volume), 0) << c.what;
      writes = seam->writes;
    }
    for (int at = 1; at <= writes; at++) {
      SCOPED_TRACE(std::string(c.what) + ", write " + std::to_string(at) + " of " + std::to_string(writes));
      struct Seen {
        std::string metadata;
        std::uint64_t free = 0;
        std::string fsck;
      } seen[2];
      for (int i = 0; i < 2; i++) {
        zktest::WriteWhole(image_, before);
        {
          auto volume = Open(at, i == 0 ? Strike::kFail : Strike::kShort);
          EXPECT_NE(c.operation(*volume), 0);
          EXPECT_FALSE(volume->Damaged());
          seen[i].metadata = Metadata();
          seen[i].free = volume->FreeBytes();
          // Memory holds what the image holds, as a volume opened afresh reads it.
          auto fresh = OpenVolume(image_, false);
          ASSERT_TRUE(fresh);
          EXPECT_EQ(fresh->FreeBytes(), seen[i].free);
          std::vector<dos::fat::EntryInfo> kept, read;
          EXPECT_EQ(volume->List("", &kept), 0);
          EXPECT_EQ(fresh->List("", &read), 0);
          EXPECT_EQ(kept.size(), read.size());
          for (std::size_t k = 0; k < kept.size() && k < read.size(); k++) {
            EXPECT_EQ(kept[k].name, read[k].name);
            EXPECT_EQ(kept[k].size, read[k].size);
            EXPECT_EQ(kept[k].cluster, read[k].cluster);
          }
          // The volume writes on: the operation again, unfaulted.
          EXPECT_EQ(c.operation(*volume), 0);
        }
        seen[i].fsck = Shell("fsck.fat -n " + Quote(image_)).output;
        EXPECT_EQ(MtoolsRead(image_, "KEEP.BIN", dir_.path()).substr(0, 100), Pattern(6000, 4).substr(0, 100));
      }
      std::size_t differ = 0;
      while (differ < seen[0].metadata.size() && seen[0].metadata[differ] == seen[1].metadata[differ]) differ++;
      EXPECT_TRUE(seen[0].metadata == seen[1].metadata)
          << "a short write left other metadata than a failed one, from byte " << differ;
      EXPECT_EQ(seen[0].free, seen[1].free);
      EXPECT_EQ(seen[0].fsck, seen[1].fsck);
      if (HasFailure()) return;
    }
  }
}

TEST_F(FatWriteFailure, APutBackThatFailsDamagesTheVolume) {
  auto volume = Open(1, Strike::kTornStays);
  EXPECT_NE(Put(*volume, "TORN.TXT", "x"), 0);
  EXPECT_TRUE(volume->Damaged());
  std::unique_ptr<File> file;
  EXPECT_EQ(volume->CreateFile("OTHER.TXT", 0, &file), dos::kDosGeneralFailure);
  EXPECT_EQ(volume->MakeDirectory("D"), dos::kDosGeneralFailure);
}

}  // namespace
