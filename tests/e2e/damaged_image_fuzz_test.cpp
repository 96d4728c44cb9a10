// Images damaged at random (a fixed seed, so every run tries the same ones)
// put into a drive to be written: each is refused, opened read-only, or
// written by a few changes through the drive (a file made and filled, a
// directory made with a file in it, a file replaced, one deleted: the
// changes that allocate and free clusters, where damage spreads), after
// which fsck.fat finds no kind of problem it did not find before.
#include <gtest/gtest.h>

#include <random>

#include "host/dos/dos.h"
#include "host/dos/kinds/image_drive.h"
#include "tests/support/judges/kill_findings.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;
using host::dos::DriveFile;
using host::dos::DriveKind;
using host::dos::DrivePath;

constexpr int kMutations = 40;

// The changes through the drive; each may fail, none may spread damage.
void WriteThrough(DriveKind& drive) {
  const std::string bytes(7000, 'w');
  auto fill = [&](const DrivePath& path) {
    std::unique_ptr<DriveFile> file;
    if (drive.Create(path, 0x20, &file) != host::dos::kDosOk) return;
    std::uint32_t done = 0;
    file->WriteAt(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done);
    file->Close();
  };
  fill({{}, "NEW.BIN"});
  drive.MakeDirectory({{}, "NEWDIR"});
  fill({{"NEWDIR"}, "IN.BIN"});
  fill({{"SUB"}, "B.TMP"});
  drive.Replace({{"SUB"}, "B.TMP"}, {{"SUB"}, "B.BIN"});
  drive.Delete({{}, "A.BIN"});
  drive.Flush();
}

std::string Joined(const std::set<std::string>& kinds) {
  std::string text;
  for (const std::string& kind : kinds) text += "  " + kind + "\n";
  return text;
}

TEST(DamagedImageFuzz, RefusedReadOnlyOrWrittenWithoutNewFindings) {
  zktest::TempDir dir;
  const fs::path base = dir.path() / "base.img";
  // FAT16 in 4 MB: one-sector clusters, so the files span the clusters
  // the mutations touch.
  fattest::MustRun("mkfs.fat -F 16 -s 1 -C " + fattest::Quote(base) + " 4096 >/dev/null");
  zktest::WriteWhole(dir.path() / "a", fattest::Pattern(5000, 1));
  zktest::WriteWhole(dir.path() / "b", fattest::Pattern(9000, 2));
  fattest::MustRun("mcopy -i " + fattest::Quote(base) + " " + fattest::Quote(dir.path() / "a") + " ::/A.BIN");
  fattest::MustRun("mmd -i " + fattest::Quote(base) + " ::/SUB");
  fattest::MustRun("mcopy -i " + fattest::Quote(base) + " " + fattest::Quote(dir.path() / "b") + " ::/SUB/B.BIN");
  fattest::MustRun("mcopy -i " + fattest::Quote(base) + " " + fattest::Quote(dir.path() / "a") + " ::/SUB/C.BIN");
  const std::string bytes = zktest::ReadWhole(base);

  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  const std::size_t sector = u16(11), fat1 = u16(14) * sector, fatSize = u16(22) * sector;
  const std::size_t root = fat1 + 2 * fatSize, data = root + u16(17) * 32, cluster = bytes[13] * sector;
  const std::size_t subDir = data + (u16(root + 32 + 26) - 2) * cluster;

  std::mt19937 random(1847);
  auto pick = [&](unsigned low, unsigned high) { return std::uniform_int_distribution<unsigned>(low, high)(random); };
  const unsigned values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 0xFFF7, 0xFFF8, 0xFFFF, 9000};
  auto put16 = [](std::string& b, std::size_t at, unsigned value) {
    b[at] = static_cast<char>(value);
    b[at + 1] = static_cast<char>(value >> 8);
  };
  // One edit where damage matters: a FAT entry (in one copy or both), or
  // an entry's first cluster, size, attributes or name.
  auto mutate = [&](std::string& b) {
    std::size_t entry = pick(0, 1) ? root + 32 * pick(0, 2) : subDir + 32 * pick(0, 4);
    switch (pick(0, 5)) {
      case 0:
      case 1: {
        unsigned c = pick(2, 14), value = values[pick(0, std::size(values) - 1)];
        put16(b, fat1 + 2 * c, value);
        if (pick(0, 2)) put16(b, fat1 + fatSize + 2 * c, value);
        break;
      }
      case 2: put16(b, entry + 26, values[pick(0, 10)]); break;
      case 3: put16(b, entry + 28, pick(0, 20000)), put16(b, entry + 30, 0); break;
      case 4: b[entry + 11] = static_cast<char>(std::array<int, 5>{0x00, 0x08, 0x10, 0x20, 0x0F}[pick(0, 4)]); break;
      case 5: b[entry + pick(0, 10)] = static_cast<char>(std::array<int, 6>{0x1B, '*', '/', ' ', 'A', 0xE5}[pick(0, 5)]); break;
    }
  };

  int refused = 0, readOnly = 0, written = 0;
  for (int i = 0; i < kMutations; i++) {
    std::string damaged = bytes;
    for (unsigned edits = pick(1, 3); edits > 0; edits--) mutate(damaged);
    const fs::path image = dir.path() / ("fuzz" + std::to_string(i) + ".img");
    zktest::WriteWhole(image, damaged);
    std::string before;
    const std::set<std::string> kindsBefore = e2e::FsckKinds(image, &before);
    SCOPED_TRACE("mutation " + std::to_string(i) + "; fsck.fat before:\n" + before);

    std::unique_ptr<DriveKind> drive;
    std::string reason;
    switch (host::dos::OpenImageDrive(image.string(), &drive, &reason)) {
      case host::dos::ImageOpening::kRefused:
        refused++;
        EXPECT_EQ(zktest::ReadWhole(image), damaged) << "a refused image was written";
        continue;
      case host::dos::ImageOpening::kDamaged: {
        readOnly++;
        std::unique_ptr<DriveFile> file;
        EXPECT_EQ(drive->Create({{}, "NEW.BIN"}, 0x20, &file), host::dos::kDosWriteProtect) << reason;
        EXPECT_EQ(drive->MakeDirectory({{}, "NEWDIR"}), host::dos::kDosWriteProtect);
        drive.reset();
        EXPECT_EQ(zktest::ReadWhole(image), damaged) << "a read-only image was written";
        continue;
      }
      case host::dos::ImageOpening::kInUse:
        ADD_FAILURE() << "in use";
        continue;
      case host::dos::ImageOpening::kReady:
        written++;
        WriteThrough(*drive);
        drive.reset();
        break;
    }
    std::string after;
    std::set<std::string> fresh;
    for (const std::string& kind : e2e::FsckKinds(image, &after))
      if (!kindsBefore.count(kind)) fresh.insert(kind);
    EXPECT_TRUE(fresh.empty()) << "written, fsck.fat finds new kinds:\n" << Joined(fresh) << "after:\n" << after;
  }
  // The seed tries both outcomes a volume that is opened may have.
  RecordProperty("refused", refused);
  EXPECT_GT(readOnly, 0);
  EXPECT_GT(written, 0);
}

}  // namespace
