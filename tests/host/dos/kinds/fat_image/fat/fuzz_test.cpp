// Mutated boot sectors, FATs and directories against the engine, for a
// bounded time (ZK_FUZZ_SECONDS, default 3): it must never crash, hang or
// touch bytes outside the image (the sanitized build watches memory), and
// once it has met damage (a read fault, or a failed write it could not put
// back) it writes nothing more. Reads and writes of the image fail now and
// then too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#include "host/dos/dos.h"
#include "tests/host/dos/kinds/fat_image/fat/fat_volumes.h"
#include "tests/support/virtual_pc.h"

namespace {

using host::dos::fat::EntryInfo;
using host::dos::fat::File;
using host::dos::fat::Volume;
using namespace fattest;

// atof gives 0 for text that is not a number, so "abc", "0" and "-5" all fall back to 3 seconds,
// while "0.5" is taken as it is.
double FuzzSeconds() {
  const char* text = std::getenv("ZK_FUZZ_SECONDS");
  double seconds = text ? std::atof(text) : 3.0;
  return seconds > 0 ? seconds : 3.0;
}

// An image in memory whose reads and writes fail at random.
class MemoryImage final : public host::dos::fat::ImageIo {
 public:
  // Keeps references to the bytes and the generator, so both must outlive the image. A failOneIn
  // of 0 turns failures off; 40 makes about one call in forty fail.
  MemoryImage(std::string& bytes, std::mt19937& random, unsigned failOneIn)
      : bytes_(bytes), random_(random), failOneIn_(failOneIn) {}

  int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    // Comparing count with the room left avoids a sum that could wrap round. With 100 bytes,
    // offset 90 and count 20, 20 exceeds 10 and the read is refused; the first test keeps the
    // subtraction from going below zero.
    if (offset > bytes_.size() || count > bytes_.size() - offset) {
      outside = true;
      return host::dos::kDosReadFault;
    }
    // With failures off no random number is drawn here. A failing read returns before the copy and
    // leaves the buffer as it was.
    if (failOneIn_ && random_() % failOneIn_ == 0) return host::dos::kDosReadFault;
    std::memcpy(buffer, bytes_.data() + offset, count);
    return host::dos::kDosOk;
  }
  int WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) override {
    // Counted before any check, so refused and failed writes count as attempts too. Exercise
    // relies on this to notice a damaged volume that even tries to write.
    writes++;
    if (offset > bytes_.size() || count > bytes_.size() - offset) {
      outside = true;
      return host::dos::kDosWriteFault;
    }
    // An injected failure changes nothing in the image: a write lands whole or not at all.
    if (failOneIn_ && random_() % failOneIn_ == 0) return host::dos::kDosWriteFault;
    std::memcpy(bytes_.data() + offset, buffer, count);
    return host::dos::kDosOk;
  }
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Writable() const override { return true; }
  int Sync() override { return host::dos::kDosOk; }

  // Once set it stays set, so one look after Exercise covers the opening and every operation
  // since.
  bool outside = false;
  int writes = 0;

 private:
  std::string& bytes_;
  std::mt19937& random_;
  unsigned failOneIn_;
};

// Where the structures of the seed images lie, to aim mutations at them.
struct Target {
  // Offsets in the image, with to left out of the range. It must be greater than from, because
  // Mutate divides by the difference.
  std::size_t from, to;
};

// Takes the bytes by value, so the seed stays intact for later rounds, and applies one to six
// changes to the copy.
std::string Mutate(std::string bytes, const std::vector<Target>& targets, std::mt19937& random) {
  int steps = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < steps; i++) {
    const Target& target = targets[random() % targets.size()];
    std::size_t at = target.from + random() % (target.to - target.from);
    switch (random() % 5) {
      case 0:
        bytes[at] = static_cast<char>(random());
        break;
      case 1:
        // Flipping one bit always changes the byte, while the random value in case 0 may happen to
        // equal the old one.
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
        break;
      case 2:  // a run of one value (0x00, 0xFF, 0xE5 ...)
      {
        const char values[] = {'\0', '\xff', '\xe5', '\x0f', '\x10', '\x02'};
        // sizeof serves as the element count because the elements are chars.
        char value = values[random() % sizeof values];
        // A run of 0 to 39 bytes may leave its target, stopping only at the end of the image: from
        // byte 60 it can reach byte 98.
        for (std::size_t n = random() % 40; n > 0 && at < bytes.size(); n--) bytes[at++] = value;
        break;
      }
      case 3:  // a copy of other bytes of the image
      {
        std::size_t from = random() % bytes.size();
        std::size_t n = std::min<std::size_t>(random() % 64, std::min(bytes.size() - from, bytes.size() - at));
        // Source and destination may overlap, which memmove allows and memcpy does not.
        std::memmove(&bytes[at], &bytes[from], n);
        break;
      }
      case 4:
        if (random() % 8 == 0) bytes.resize(random() % bytes.size());
        break;
    }
  }
  return bytes;
}

// Walks, reads and changes whatever the volume shows; a change asked for
// once the volume is damaged must write nothing.
void Exercise(Volume& volume, MemoryImage& image, std::mt19937& random) {
  // Set at the first sign of damage and never cleared, so every later change is held to the
  // no-write rule.
  bool faulted = false;
  auto note = [&](int status) {
    if (status == host::dos::kDosReadFault) {
      EXPECT_TRUE(volume.Damaged()) << "a read fault that did not count";
    }
    // Asked after every status, because a volume can also become damaged through a failed write,
    // without any read fault.
    if (volume.Damaged()) faulted = true;
  };
  std::vector<std::string> files, dirs{""};
  // Walks breadth first from the root, the empty path, while dirs grows, hence the index instead
  // of an iterator. Damaged directories can point back at each other, so the walk stops after 12.
  for (std::size_t d = 0; d < dirs.size() && d < 12; d++) {
    std::vector<EntryInfo> entries;
    note(volume.List(dirs[d], &entries));
    for (std::size_t i = 0; i < entries.size() && i < 40; i++) {
      const EntryInfo& e = entries[i];
      // Names starting with a dot are passed over because "." and ".." would lead back into
      // directories already seen; a volume label is neither file nor directory.
      if (e.name.empty() || e.name[0] == '.' || (e.attrib & host::dos::kAttrVolume)) continue;
      std::string path = dirs[d].empty() ? e.name : dirs[d] + "\\" + e.name;
      if (e.attrib & host::dos::kAttrDirectory) {
        // Bounds the depth when a directory contains itself: D1\D1\D1 grows by three characters a
        // level until it reaches 60.
        if (path.size() < 60) dirs.push_back(path);
      } else {
        files.push_back(path);
      }
    }
  }
  for (const std::string& path : files) {
    std::unique_ptr<File> file;
    int status = volume.OpenFile(path, false, &file);
    note(status);
    if (status != 0) continue;
    // The size comes from a directory entry that may have been mutated and can claim far more than
    // the image holds, so at most 1 MiB is allocated and read.
    std::string buffer(std::min<std::uint32_t>(file->Size(), 1u << 20), '\0');
    std::uint32_t done;
    note(file->ReadAt(0, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &done));
  }
  std::string label;
  note(volume.GetLabel(&label));
  // Changes: each one, after a fault, must leave the image alone.
  auto change = [&](auto&& operation) {
    int before = image.writes;
    // Taken before the operation, since the one that first meets the damage may have written
    // already; only the changes after it must leave the write count alone.
    bool faultedBefore = faulted;
    note(operation());
    if (faultedBefore) {
      EXPECT_EQ(image.writes, before) << "wrote to a damaged volume";
    }
  };
  // These names are picked once and used by several changes in a row. An earlier change may have
  // renamed or removed them, so error statuses are acceptable results and only damage is checked.
  std::string some = files.empty() ? "NOFILE" : files[random() % files.size()];
  std::string someDir = dirs[random() % dirs.size()];
  std::string fresh = (someDir.empty() ? "" : someDir + "\\") + "FUZZ" + std::to_string(random() % 100) + ".TXT";
  change([&] {
    std::unique_ptr<File> file;
    int status = volume.CreateFile(fresh, 0, &file);
    if (status != 0) return status;
    std::string data = Pattern(random() % 9000, random());
    std::uint32_t done;
    // The new file is empty, so a start of up to 2999 usually leaves a gap before the data. The
    // length then given to Truncate may fall on either side of the end.
    status = file->WriteAt(random() % 3000, data.data(), static_cast<std::uint32_t>(data.size()), &done);
    if (status == 0) status = file->Truncate(random() % 5000);
    // Close runs even after a failed write or truncation, and the earlier error is the one
    // reported.
    int closed = file->Close();
    return status != 0 ? status : closed;
  });
  change([&] {
    std::unique_ptr<File> file;
    int status = volume.OpenFile(some, true, &file);
    if (status != 0) return status;
    std::uint32_t done;
    // Offsets go up to 69999 while the largest seed file has 17500 bytes, so many of these writes
    // start beyond the end. The file object is destroyed as the lambda returns, so writes made
    // then still count towards this change.
    return file->WriteAt(random() % 70000, "xyz", 3, &done);
  });
  change([&] { return volume.MakeDirectory((someDir.empty() ? "" : someDir + "\\") + "NEWDIR"); });
  change([&] { return volume.Rename(some, "RENAMED.TXT"); });
  change([&] { return volume.Replace(fresh, some); });
  // The mask 0x27 lets through read-only, hidden, system and archive, and never the directory or
  // volume label bits.
  change([&] { return volume.SetAttributes(some, static_cast<std::uint8_t>(random() & 0x27)); });
  change([&] { return volume.SetLabel("FUZZ"); });
  change([&] { return volume.Delete(files.empty() ? "NOFILE" : files[random() % files.size()]); });
  // Index 0 is the root, so the draw starts at 1: with three entries it gives 1 or 2. The size
  // test also keeps the divisor above zero.
  if (dirs.size() > 1) change([&] { return volume.RemoveDirectory(dirs[1 + random() % (dirs.size() - 1)]); });
}

// Builds two healthy diskettes with the outside tools, then mutates a copy of one per round until
// the time is up. A round ends either in a clean refusal to open or in a full run of Exercise.
TEST(FatFuzz, MutatedImagesNeverCrashHangOrWriteAfterAFault) {
  zktest::TempDir dir;
  struct Seed {
    std::string bytes;
    std::vector<Target> targets;
  };
  std::vector<Seed> seeds;
  for (auto [kib, options] : {std::pair<unsigned, const char*>{1440, ""}, {160, "-s 1 -r 64 -M 0xFE -g 1/8 -f 2"}}) {
    auto image = MakeImage(dir.path(), "seed.img", kib, options);
    MustRun("mlabel -i " + Quote(image) + " ::SEED");
    MustRun("mmd -i " + Quote(image) + " ::/D1 ::/D1/D2");
    for (int i = 0; i < 6; i++) {
      auto host = dir.path() / "f.tmp";
      // Sizes run 0, 700, 2800, 6300, 11200 and 17500 bytes, so the seeds hold an empty file as
      // well as files of many clusters.
      zktest::WriteWhole(host, Pattern(700 * i * i, i));
      // The files are dealt out in turn to the root, D1 and D1/D2; number 4 gets a name with
      // spaces that needs long name entries.
      std::string where = i % 3 == 0 ? "" : i % 3 == 1 ? "D1/" : "D1/D2/";
      MustRun("mcopy -i " + Quote(image) + " " + Quote(host) + " '::/" + where + (i == 4 ? "Long name " : "F") +
              std::to_string(i) + ".BIN'");
    }
    // Leaves a deleted entry and freed clusters in the seed, so not everything in it is in use.
    MustRun("mdel -i " + Quote(image) + " ::/D1/F1.BIN");
    Seed seed;
    seed.bytes = zktest::ReadWhole(image);
    // Opened read-only, just to learn where the structures lie; the seed's bytes have already been
    // read.
    auto volume = OpenVolume(image, false);
    ASSERT_TRUE(volume);
    const auto& l = volume->layout();
    // The first 62 bytes hold the parameter fields of a FAT12 or FAT16 boot sector. The other
    // ranges are the start of the first FAT, eight root entries of 32 bytes, and the start of the
    // data area.
    seed.targets = {{0, 62},
                    {static_cast<std::size_t>(l.FatOffset(0)), static_cast<std::size_t>(l.FatOffset(0) + 64)},
                    {static_cast<std::size_t>(l.RootOffset()), static_cast<std::size_t>(l.RootOffset() + 256)},
                    {static_cast<std::size_t>(l.DataOffset()), static_cast<std::size_t>(l.DataOffset() + 2048)}};
    seeds.push_back(seed);
  }
  // The fixed seed repeats the same sequence of draws in each run, but the clock decides how many
  // rounds are reached.
  std::mt19937 random(20261221);
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(FuzzSeconds());
  int rounds = 0, opened = 0;
  while (std::chrono::steady_clock::now() < until) {
    const Seed& seed = seeds[random() % seeds.size()];
    std::string bytes = Mutate(seed.bytes, seed.targets, random);
    // Three rounds in four have no injected failures, so mutations are also tried on their own.
    unsigned failOneIn = random() % 4 == 0 ? 40 : 0;
    auto image = std::make_unique<MemoryImage>(bytes, random, failOneIn);
    // Taken before the image is moved into Open, and used only when a volume came back.
    MemoryImage* seam = image.get();
    std::unique_ptr<Volume> volume;
    std::string reason;
    int status = Volume::Open(std::move(image), &volume, &reason);
    if (status == 0) {
      opened++;
      Exercise(*volume, *seam, random);
      EXPECT_FALSE(seam->outside);
    } else {
      // Whatever the cause, a mutated structure or an injected read failure, a refused opening
      // must give this one status and a reason.
      EXPECT_EQ(status, host::dos::kDosNotReady);
      EXPECT_FALSE(reason.empty());
    }
    rounds++;
    // Sees failed EXPECTs inside Exercise too, and stops at the first bad round instead of
    // repeating the failure until the time is up.
    if (HasFailure()) break;
  }
  // If every mutated image were refused, Exercise would never run and the test would prove little.
  EXPECT_GT(opened, 0);
  std::printf("fat fuzz: %d rounds, %d opened\n", rounds, opened);
}

}  // namespace
