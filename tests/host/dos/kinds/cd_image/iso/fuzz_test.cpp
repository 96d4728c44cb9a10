// Mutated volume descriptors and directory records against the reader and
// the CD kind, for a bounded time (ZK_FUZZ_SECONDS, default 3): opening,
// walking the tree and reading files must never crash, hang, allocate
// without bound or read outside the image (the sanitized build watches
// memory); damage ends in a refusal at start or a DOS error.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "host/dos/dos.h"
#include "host/dos/kinds/cd_image/iso/volume.h"
#include "host/dos/kinds/cd_image/iso_image_drive.h"
#include "tests/support/judges/iso_images.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace host::dos;
using namespace isotest;

double FuzzSeconds() {
  // atof gives 0 for text that is no number, so such text, like zero or a negative value, falls
  // back to 3 seconds.
  const char* text = std::getenv("ZK_FUZZ_SECONDS");
  double seconds = text ? std::atof(text) : 3.0;
  return seconds > 0 ? seconds : 3.0;
}

class MemoryImage final : public iso::ImageIo {
 public:
  explicit MemoryImage(const std::string& bytes, bool* outside) : bytes_(bytes), outside_(outside) {}
  int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    // The offset is tested first because the subtraction is unsigned: with an offset past the end
    // it would wrap to a huge number and let the read through.
    if (offset > bytes_.size() || count > bytes_.size() - offset) {
      *outside_ = true;
      return kDosReadFault;
    }
    std::memcpy(buffer, bytes_.data() + offset, count);
    return kDosOk;
  }
  std::uint64_t Size() const override { return bytes_.size(); }

 private:
  // Held by reference, not copied, so the string must outlive the volume that owns this reader.
  const std::string& bytes_;
  bool* outside_;
};

// A half-open byte range of the image: from is included, to is not.
struct Target {
  std::size_t from, to;
};

// The directory extents of a good image, found with the reader itself.
void DirectoryTargets(iso::Volume& volume, const iso::Entry& directory, int depth, std::vector<Target>* out) {
  const iso::Extent& extent = directory.extents.front();
  // Widened before multiplying, so a high block number cannot overflow 32 bits. With 2048-byte
  // sectors, block 20 and length 2048 give bytes 40960 to 43008.
  out->push_back({std::size_t{extent.block} * iso::kSectorBytes,
                  std::size_t{extent.block} * iso::kSectorBytes + extent.length});
  if (depth > 4) return;
  std::vector<iso::Entry> entries;
  if (volume.ReadDirectory(directory, &entries) != kDosOk) return;
  for (const iso::Entry& entry : entries) {
    // A directory also holds records for itself and its parent; following those would go round in
    // circles until the depth limit.
    if (entry.directory && entry.kind == iso::Entry::Kind::kNamed) DirectoryTargets(volume, entry, depth + 1, out);
  }
}

// Everything the rules could ask of the drive, over the tree it shows.
void Walk(DriveKind& drive, std::vector<std::string>& path, int depth, int* budget) {
  std::vector<FoundEntry> found;
  if (--*budget < 0 || drive.List(path, nullptr, &found) != kDosOk) return;
  DirectoryIdentity identity;
  drive.GetDirectoryIdentity(path, &identity);
  for (const FoundEntry& entry : found) {
    if (entry.name == "." || entry.name == ".." || (entry.attrib & kAttrVolume)) continue;
    if (entry.attrib & kAttrDirectory) {
      if (depth >= 8) continue;
      path.push_back(entry.name);
      Walk(drive, path, depth + 1, budget);
      path.pop_back();
      continue;
    }
    DrivePath file{path, entry.name};
    std::unique_ptr<DriveFile> open;
    if (drive.Open(file, kOpenRead, &open) != kDosOk) continue;
    char buffer[4096];
    std::uint32_t done = 0;
    open->ReadAt(0, buffer, sizeof buffer, &done);
    std::uint64_t size = 0;
    open->Size(&size);
    // Asks for 4096 bytes with only 10 left, to try a read across the file's end. The guard keeps
    // the unsigned subtraction from wrapping on tiny files.
    if (size > 10) open->ReadAt(size - 10, buffer, sizeof buffer, &done);
  }
}

TEST(IsoFuzz, MutatedDescriptorsAndRecordsNeverCrashOrHang) {
  zktest::TempDir dir;
  zktest::WriteWhole(dir.path() / "tree" / "A.TXT", "alpha");
  zktest::WriteWhole(dir.path() / "tree" / "LONGER_NAME.TEXT", std::string(5000, 'l'));
  // A directory record takes at least 33 bytes, so 80 files need over 2640 and SUB's listing runs
  // past one 2048-byte sector.
  for (int i = 0; i < 80; i++) zktest::WriteWhole(dir.path() / "tree" / "SUB" / ("F" + std::to_string(i) + ".DAT"), "f");
  zktest::WriteWhole(dir.path() / "tree" / "SUB" / "DEEP" / "B.TXT", "beta");
  MakeIso("genisoimage", "-iso-level 2 -J -R -V FUZZ", dir.path() / "tree", dir.path() / "seed.iso");
  const std::string seed = zktest::ReadWhole(dir.path() / "seed.iso");

  // ISO 9660 puts its volume descriptors from sector 16 on; sectors 16 to 19 are the first target.
  std::vector<Target> targets{{16 * iso::kSectorBytes, 20 * iso::kSectorBytes}};
  {
    bool outside = false;
    std::unique_ptr<iso::Volume> volume;
    std::string reason;
    ASSERT_EQ(iso::Volume::Open(std::make_unique<MemoryImage>(seed, &outside), &volume, &reason), kDosOk) << reason;
    DirectoryTargets(*volume, volume->Root(), 0, &targets);
  }
  // The descriptor range plus the root, SUB and DEEP make four; fewer would mean the walk missed a
  // directory.
  ASSERT_GE(targets.size(), 4u);

  // A fixed seed gives the same sequence of mutations each time; only how far it gets depends on
  // the clock.
  std::mt19937 random(2024);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(FuzzSeconds());
  int runs = 0, opened = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each round damages a fresh copy, so changes do not pile up from one round to the next.
    std::string bytes = seed;
    int steps = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < steps; i++) {
      const Target& target = targets[random() % targets.size()];
      // The remainder needs a range that is not empty, which the extents of the undamaged image
      // supply.
      std::size_t at = target.from + random() % (target.to - target.from);
      switch (random() % 4) {
        case 0: bytes[at] = static_cast<char>(random()); break;
        case 1: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
        case 2: bytes[at] = static_cast<char>(random() % 2 ? 0 : 0xFF); break;
        default: {
          // An extent or a length moved somewhere interesting.
          std::uint32_t values[] = {0, 16, 17, static_cast<std::uint32_t>(bytes.size() / 2048),
                                    0xFFFFFFFFu, static_cast<std::uint32_t>(random())};
          std::uint32_t value = values[random() % 6];
          // The value fills eight bytes, once in each byte order, so a position too near the end
          // is skipped.
          if (at + 8 <= bytes.size()) Put32Both(bytes, at, value);
        }
      }
    }
    // About one image in 16 is also cut short, perhaps to nothing. This comes after the mutations,
    // whose positions assume the full length.
    if (random() % 16 == 0) bytes.resize(random() % bytes.size());
    bool outside = false;
    std::unique_ptr<iso::Volume> volume;
    std::string reason;
    runs++;
    // Refusing a damaged image is a good outcome, provided a reason is given.
    if (iso::Volume::Open(std::make_unique<MemoryImage>(bytes, &outside), &volume, &reason) != kDosOk) {
      EXPECT_FALSE(reason.empty());
      continue;
    }
    opened++;
    auto drive = MakeIsoImageDrive(std::move(volume), {1, 2});
    std::vector<std::string> path;
    int budget = 200;
    Walk(*drive, path, 0, &budget);
  }
  // These floors keep the test from passing idly, with hardly any rounds run or nearly every image
  // refused before the walk.
  EXPECT_GT(runs, 50);
  EXPECT_GT(opened, 10);
}

}  // namespace
