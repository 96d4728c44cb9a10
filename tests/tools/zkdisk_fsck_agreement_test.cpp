// zkdisk check and fsck.fat -n give one verdict (clean, or not) on images
// made by mkfs.fat, mtools and zkdisk and then damaged on purpose: names a
// checker refuses, duplicate names, sizes on directories, labels inside
// subdirectories, deep trees, cross links, chains into free clusters,
// looping directories, oversized metadata, and what a kill may leave.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/fat_patch.h"
#include "tests/support/virtual_pc.h"
#include "tests/tools/zkdisk_big_images.h"

namespace {

namespace fs = std::filesystem;
using fattest::Fat16Bytes;
using fattest::Quote;

// Compares two checkers on the same image and fails when their exit statuses differ, so no
// expected verdict is written down for any case: fsck.fat supplies it. The fixture builds one
// small FAT16 volume and keeps its bytes in memory. The first test patches a new copy of them for
// each case, while the second makes volumes whose depth, FAT size or chain length is the
// difficulty. Both end in the same comparison, which needs the image complete on disk.
const std::string kZkdisk = std::string(ZK_BINARY_DIR) + "/bin/zkdisk";

// fsck.fat's verdict: 0 clean, 1 problems (anything else: it failed).
int FsckVerdict(const fs::path& image, std::string* output) {
  // With -n fsck.fat writes nothing, so zkdisk then judges the same bytes. A run stopped after 120
  // seconds returns 124, which the caller rejects as no verdict.
  fattest::RunResult run = fattest::Shell("timeout 120 fsck.fat -n " + Quote(image));
  *output = run.output;
  return run.status;
}

class FsckAgreement : public ::testing::Test {
 protected:
  // Makes a 16 MiB volume with A.BIN and SUB in the root and B.BIN in SUB. Its clusters have 2048
  // bytes, so A.BIN's 5000 bytes take three and B.BIN's 3000 take two; the cases that step along
  // A.BIN's chain need all three.
  void SetUp() override {
    base_ = dir_.path() / "base.img";
    fattest::MustRun("mkfs.fat -F 16 -C " + Quote(base_) + " 16384 >/dev/null");
    zktest::WriteWhole(dir_.path() / "a", fattest::Pattern(5000, 1));
    zktest::WriteWhole(dir_.path() / "b", fattest::Pattern(3000, 2));
    fattest::MustRun("mcopy -i " + Quote(base_) + " " + Quote(dir_.path() / "a") + " ::/A.BIN");
    fattest::MustRun("mmd -i " + Quote(base_) + " ::/SUB");
    fattest::MustRun("mcopy -i " + Quote(base_) + " " + Quote(dir_.path() / "b") + " ::/SUB/B.BIN");
    bytes_ = zktest::ReadWhole(base_);
  }

  // Both verdicts on `image`, with what each said.
  void Agree(const fs::path& image, const std::string& what) {
    SCOPED_TRACE(what);
    std::string fsck;
    int verdict = FsckVerdict(image, &fsck);
    // Any other status means that fsck.fat gave no verdict, and comparing it would prove nothing.
    ASSERT_TRUE(verdict == 0 || verdict == 1) << fsck;
    fattest::RunResult check = fattest::Shell(Quote(kZkdisk) + " check " + Quote(image) + " 2>/dev/null");
    // zkdisk's status 2, for an image it can't use, matches neither verdict and so counts as
    // disagreement.
    EXPECT_EQ(check.status, verdict) << "fsck.fat -n:\n" << fsck << "zkdisk check:\n" << check.output;
  }

  // A label entry (no clusters) in the root's first free slot.
  static void AddLabel(std::string& b, Fat16Bytes& v, const char* label) {
    std::size_t at = v.Root();
    while (b[at] != 0) at += 32;
    // Clearing the slot gives the label first cluster 0 and size 0, so that it claims no space;
    // 0x08 is the attribute bit that marks a label.
    b.replace(at, 32, 32, '\0');
    b.replace(at, 11, label);
    b[at + 11] = 0x08;
  }

  zktest::TempDir dir_;
  fs::path base_;
  std::string bytes_;
};

TEST_F(FsckAgreement, CraftedSmallVolumes) {
  // A second entry in `dir` (an offset), a copy of the one at `from`
  // under another stored name.
  auto copyEntry = [](std::string& b, std::size_t from, std::size_t dir, const char* name) {
    // A first byte of 0 marks the end of a directory, so this finds the first slot never used. The
    // directory must have one left.
    std::size_t at = dir;
    while (b[at] != 0) at += 32;
    // The copy keeps the first cluster and the size, so both entries claim one chain. That sharing
    // is the damage in the "one file" cases; the label case has to undo it.
    b.replace(at, 32, b.substr(from, 32));
    b.replace(at, 11, name);
    return at;
  };
  struct Case {
    const char* name;
    std::function<void(std::string&, Fat16Bytes&)> apply;
  };
  // Patches use the raw bytes, the volume view, or both, over the same image. Sizes are set
  // against A.BIN's three clusters: 1000 bytes need one, so the chain is too long, and 9000 need
  // five, so it is too short. Clusters 500 and 501 lie far beyond the few in use, so marking them
  // touches no file.
  const Case cases[] = {
      {"as made", [](std::string&, Fat16Bytes&) {}},
      {"a name holding ESC", [](std::string& b, Fat16Bytes& v) { b[v.Entry("A.BIN") + 1] = 0x1B; }},
      {"a name holding *", [](std::string& b, Fat16Bytes& v) { b[v.Entry("A.BIN") + 1] = '*'; }},
      {"a name holding /", [](std::string& b, Fat16Bytes& v) { b[v.Entry("A.BIN") + 2] = '/'; }},
      {"a name of blanks", [](std::string& b, Fat16Bytes& v) { b.replace(v.Entry("A.BIN"), 11, 11, ' '); }},
      {"a directory named /tmp, blank padded",
       [](std::string& b, Fat16Bytes& v) { b.replace(v.Entry("SUB"), 11, "/tmp       "); }},
      {"lower case and + in a name", [](std::string& b, Fat16Bytes& v) { b.replace(v.Entry("A.BIN"), 3, "a+b"); }},
      {"two entries of one name", [](std::string& b, Fat16Bytes& v) { b.replace(v.Entry("A.BIN"), 11, "SUB        "); }},
      {"a directory with a size", [](std::string&, Fat16Bytes& v) { v.SetSize(v.Entry("SUB"), 512); }},
      {"a label inside a subdirectory",
       [&](std::string& b, Fat16Bytes& v) {
         std::size_t at = copyEntry(b, v.Entry("SUB/B.BIN"), v.ClusterOffset(v.First(v.Entry("SUB"))), "LABEL      ");
         // Turns the copy of B.BIN into a plain label. With its cluster and size left in place,
         // the case would also be a cross link.
         b[at + 11] = 0x08;
         v.SetFirst(at, 0);
         v.SetSize(at, 0);
       }},
      {"a root label the boot sector lacks",
       [&](std::string& b, Fat16Bytes& v) { AddLabel(b, v, "ROOTLBL    "); }},
      {"the same label in both places",
       [&](std::string& b, Fat16Bytes& v) { AddLabel(b, v, "ROOTLBL    "), b.replace(43, 11, "ROOTLBL    "); }},
      {"a label holding *",
       [&](std::string& b, Fat16Bytes& v) { AddLabel(b, v, "ROOT*BL    "), b.replace(43, 11, "ROOT*BL    "); }},
      {"a file with the label bit inside a subdirectory",
       [](std::string& b, Fat16Bytes& v) { b[v.Entry("SUB/B.BIN") + 11] = 0x28; }},
      {"a chain cross-linked into another file",
       [](std::string&, Fat16Bytes& v) { v.SetFat(v.First(v.Entry("SUB/B.BIN")), v.Step(v.First(v.Entry("A.BIN")), 1)); }},
      {"a chain into a free cluster", [](std::string&, Fat16Bytes& v) { v.SetFat(v.First(v.Entry("A.BIN")) + 1, 0); }},
      {"a directory chain that points to itself",
       [](std::string&, Fat16Bytes& v) { v.SetFat(v.First(v.Entry("SUB")), v.First(v.Entry("SUB"))); }},
      {"a wrong '..' entry", [](std::string&, Fat16Bytes& v) { v.SetFirst(v.ClusterOffset(v.First(v.Entry("SUB"))) + 32, 9); }},
      // What a kill may leave, and what it may not.
      {"lost clusters", [](std::string&, Fat16Bytes& v) { v.SetFat(500, 501), v.SetFat(501, 0xFFFF); }},
      {"a chain longer than the file", [](std::string&, Fat16Bytes& v) { v.SetSize(v.Entry("A.BIN"), 1000); }},
      {"a chain shorter than the file", [](std::string&, Fat16Bytes& v) { v.SetSize(v.Entry("A.BIN"), 9000); }},
      {"FAT copies differing where no file lies", [](std::string&, Fat16Bytes& v) { v.SetFatCopy(1, 500, 0xFFFF); }},
      {"FAT copies differing in a file",
       [](std::string&, Fat16Bytes& v) { v.SetFatCopy(1, v.First(v.Entry("A.BIN")), 0xFFFF); }},
      {"a chain that loops",
       [](std::string&, Fat16Bytes& v) { v.SetFat(v.Step(v.First(v.Entry("A.BIN")), 2), v.First(v.Entry("A.BIN"))); }},
      {"one file in two directories",
       [&](std::string& b, Fat16Bytes& v) { copyEntry(b, v.Entry("A.BIN"), v.ClusterOffset(v.First(v.Entry("SUB"))), "A       BIN"); }},
      {"one file twice in a directory",
       [&](std::string& b, Fat16Bytes& v) { copyEntry(b, v.Entry("A.BIN"), v.Root(), "C       BIN"); }},
  };
  for (const Case& c : cases) {
    // Each case patches its own copy, so `bytes_` stays good for the next. The view edits
    // `damaged` itself, which is what gets written.
    std::string damaged = bytes_;
    Fat16Bytes volume(damaged);
    c.apply(damaged, volume);
    fs::path image = dir_.path() / "damaged.img";
    zktest::WriteWhole(image, damaged);
    Agree(image, c.name);
  }
}

TEST_F(FsckAgreement, DeepTreeAndLargeVolumes) {
  // Seventy directories deep, made by mtools (zkdisk put stops at 64).
  fs::path deep = dir_.path() / "deep.img";
  fattest::MustRun("mkfs.fat -F 16 -C " + Quote(deep) + " 16384 >/dev/null");
  std::string path;
  // Each mmd call makes one level, so the parents have to exist first: /D0, then /D0/D1, down to
  // D69.
  for (int level = 0; level < 70; level++) {
    path += "/D" + std::to_string(level);
    fattest::MustRun("mmd -i " + Quote(deep) + " ::" + path);
  }
  Agree(deep, "a tree 70 directories deep");

  fs::path oversized = dir_.path() / "fat.img";
  zktest::MakeOversizedFatImage(oversized);
  Agree(oversized, "a FAT declared far larger than its clusters need");

  // A directory chained through every cluster, eight times the entries a
  // directory may have (the 2047M one of the memory test takes fsck.fat
  // most of a minute).
  std::string endless = bytes_;
  Fat16Bytes volume16(endless);
  // `at` is the chain's current last cluster, at first SUB's own, and its end mark is replaced by
  // the first link.
  unsigned at = volume16.First(volume16.Entry("SUB"));
  // Clusters are numbered from 2, so 8167 of them end at 8168. Those in use are passed over, which
  // leaves both files' chains whole and makes the directory's length the only oddity. At 64
  // entries a cluster that is about 520,000 entries, against a limit of 65,536.
  for (unsigned c = 2; c < 8167 + 2; c++) {
    if (volume16.Fat(c) != 0) continue;
    volume16.SetFat(at, c);
    at = c;
  }
  // Ends the chain, so that this is a very long directory and not a loop.
  volume16.SetFat(at, 0xFFFF);
  zktest::WriteWhole(dir_.path() / "endless.img", endless);
  Agree(dir_.path() / "endless.img", "a directory chained through every cluster");

  // A 2047M C: whose ZKWIN directory's chain points to itself.
  fs::path looping = dir_.path() / "c.img", tree = dir_.path() / "tree";
  fs::create_directories(tree / "ZKWIN");
  zktest::WriteWhole(tree / "ZKWIN" / "ZKWIN.EXE", fattest::Pattern(40000, 3));
  // --whole leaves out the partition table, so the volume starts at byte 0 and the offsets below
  // count from the start of the file.
  fattest::MustRun(Quote(kZkdisk) + " format " + Quote(looping) + " 2047M --whole");
  fattest::MustRun(Quote(kZkdisk) + " put " + Quote(looping) + " " + Quote(tree));
  // The start of the volume is enough: 16-bit entries need at most 128 KiB a FAT copy, so both
  // copies and the root fit well within 2 MiB. `head` is only read; the change goes straight into
  // the image, which avoids loading 2047M.
  std::string head(2 * 1024 * 1024, '\0');
  std::ifstream(looping, std::ios::binary).read(head.data(), static_cast<std::streamsize>(head.size()));
  Fat16Bytes volume(head);
  unsigned zkwin = volume.First(volume.Entry("ZKWIN"));
  // The entry's new value is its own cluster number, so following the chain never leaves ZKWIN's
  // first cluster.
  std::string fatEntry = zktest::Le(zkwin, 2);
  // Both fields are stored low byte first: the reserved sectors before the first FAT, and the
  // sectors in one FAT copy.
  const std::uint32_t reserved = static_cast<unsigned char>(head[14]) | (static_cast<unsigned char>(head[15]) << 8);
  const std::uint32_t perFat = static_cast<unsigned char>(head[22]) | (static_cast<unsigned char>(head[23]) << 8);
  // An entry takes two bytes, so cluster 2's is at byte 4 of each copy. Patching both keeps
  // differing copies from being what the checkers agree on.
  for (std::uint32_t copy = 0; copy < 2; copy++)
    zktest::PatchAt(looping, (reserved + copy * perFat) * 512 + 2 * zkwin, fatEntry);
  Agree(looping, "a directory whose chain points to itself on a 2047M volume");
}

}  // namespace
