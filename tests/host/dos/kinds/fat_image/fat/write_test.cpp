// Writing through the engine, judged by dosfstools and mtools: after every
// test that writes, fsck.fat -n finds nothing and mtools reads every file
// back byte for byte, with its name, attributes and date.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "host/dos/dos.h"
#include "tests/host/dos/kinds/fat_image/fat/fat_volumes.h"
#include "tests/support/virtual_pc.h"

namespace {

using host::dos::fat::EntryInfo;
using host::dos::fat::File;
using host::dos::fat::Volume;
using namespace fattest;

// DOS packs a time as hours, minutes and two-second steps, so the 4 is 8 seconds and odd seconds
// cannot be stored: 9*2048 + 9*32 + 4 = 0x4924.
constexpr std::uint16_t kClockTime = (9 << 11) | (9 << 5) | 4;  // 09:09:08
// The year field counts from 1980, so 19 is 1999; month and day count from 1.
constexpr std::uint16_t kClockDate = (19 << 9) | (9 << 5) | 9;  // 1999-09-09

// Reopen hands this to the volume, so that stamps made during a test are known in advance and
// Judge can compare them exactly.
void FixedClock(std::uint16_t* time, std::uint16_t* date) {
  *time = kClockTime;
  *date = kClockDate;
}

// What Judge wants of one file. The defaults fit a file written under FixedClock with no
// attributes asked for: 0x20 is the archive bit, which a newly written file carries.
struct Expected {
  std::string bytes;
  std::uint8_t attrib = 0x20;
  std::uint16_t time = kClockTime;
  std::uint16_t date = kClockDate;
};

// A test formats an image, changes it through volume_, keeps expected_ in step and then calls
// Judge. Judge leaves volume_ null, so anything that goes on afterwards must call Reopen first.
class FatWrite : public ::testing::Test {
 protected:
  void Format(unsigned kib, const std::string& options = "") {
    image_ = MakeImage(dir_.path(), "w.img", kib, options);
    Reopen();
  }
  void Reopen() {
    // The old volume goes before the new one is opened, so that two volumes never stand on the
    // image together and the new one reads what the old one left.
    volume_.reset();
    volume_ = OpenVolume(image_);
    ASSERT_TRUE(volume_);
    volume_->SetClock(FixedClock);
  }
  void Put(const std::string& path, const std::string& bytes, std::uint8_t attrib = 0) {
    std::unique_ptr<File> file;
    ASSERT_EQ(volume_->CreateFile(path, attrib, &file), 0) << path;
    std::uint32_t done = 0;
    ASSERT_EQ(file->WriteAt(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done), 0);
    // A full disk shows as a short count with status 0, so the count is checked as well as the
    // status.
    ASSERT_EQ(done, bytes.size());
    ASSERT_EQ(file->Close(), 0);
    // Recorded only once the file is written and closed. The archive bit is added to what was
    // asked for: hidden, 0x02, is expected back as 0x22.
    expected_[path] = Expected{bytes, static_cast<std::uint8_t>(attrib | 0x20)};
  }
  // Closes the volume and judges the image.
  void Judge() {
    // The outside tools must see the finished image, so the volume is closed before they run.
    volume_.reset();
    ExpectClean(image_);
    ExpectFatCopiesSame();
    // Only files in the map are looked up; a test that cares just for the soundness of the volume
    // can clear the map first.
    for (const auto& [path, want] : expected_) {
      SCOPED_TRACE(path);
      std::string mpath = path;
      std::replace(mpath.begin(), mpath.end(), '\\', '/');
      EXPECT_EQ(MtoolsRead(image_, mpath, dir_.path()), want.bytes);
      EXPECT_EQ(MtoolsAttributes(image_, mpath), AttributeLetters(want.attrib));
      std::uint16_t time, date;
      MtoolsStamp(image_, mpath, dir_.path(), &time, &date);
      EXPECT_EQ(date, want.date);
      EXPECT_EQ(time, want.time);
    }
  }
  // Reads the reserved sector count at byte 14 and the sectors per FAT at byte 22 of the boot
  // sector, then compares the first two FATs. It takes sectors to be 512 bytes. With 1 reserved
  // sector and 9 per FAT, the 4608 bytes at 512 must equal those at 5120.
  void ExpectFatCopiesSame() {
    std::string bytes = zktest::ReadWhole(image_);
    auto u16 = [&](std::size_t at) {
      // The casts keep a byte of 0x80 or more from being sign-extended where char is signed, which
      // would spoil the high bits of the result.
      return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    std::size_t reserved = u16(14), perFat = u16(22);
    std::size_t fatBytes = perFat * 512;
    EXPECT_EQ(bytes.substr(reserved * 512, fatBytes), bytes.substr((reserved + perFat) * 512, fatBytes));
  }
  // Keeps the order List gives, so that tests can check which directory slot an entry took.
  std::vector<std::string> Names(const std::string& directory) {
    std::vector<EntryInfo> entries;
    EXPECT_EQ(volume_->List(directory, &entries), 0);
    std::vector<std::string> names;
    for (const EntryInfo& e : entries) names.push_back(e.name);
    return names;
  }

  zktest::TempDir dir_;
  std::filesystem::path image_;
  std::unique_ptr<Volume> volume_;
  // Keyed by DOS path with backslashes; Judge turns them into the forward slashes mtools wants.
  std::map<std::string, Expected> expected_;
};

// Runs once on a FAT12 diskette and once on a FAT16 volume, since the two pack their FAT entries
// differently: 12 bits, which can straddle bytes, against 16.
TEST_F(FatWrite, CreateWriteExtendAndTruncate) {
  for (auto [kib, options] : {std::pair<unsigned, const char*>{1440, ""}, {32768, "-F 16"}}) {
    SCOPED_TRACE(kib);
    expected_.clear();
    Format(kib, options);
    Put("SMALL.TXT", "hello");
    Put("EMPTY.DAT", "");
    Put("BIG.BIN", Pattern(200000, 5));
    // Pieces at odd offsets through two handles of one file, a gap past the
    // end that reads as zeros, then a cut and an extension.
    std::unique_ptr<File> a, b;
    ASSERT_EQ(volume_->CreateFile("PIECES.BIN", 0, &a), 0);
    ASSERT_EQ(volume_->OpenFile("PIECES.BIN", true, &b), 0);
    std::string want = Pattern(10000, 6);
    std::uint32_t done;
    ASSERT_EQ(a->WriteAt(0, want.data(), 700, &done), 0);
    ASSERT_EQ(b->WriteAt(700, want.data() + 700, 9300, &done), 0);
    // The last write went through b, so a sees 10000 only if the two handles share the file's
    // size.
    EXPECT_EQ(a->Size(), 10000u);
    // The file ends at 10000, so this write leaves a gap of 10000 bytes and a size of 20004.
    ASSERT_EQ(a->WriteAt(20000, "tail", 4, &done), 0);
    want += std::string(10000, '\0') + "tail";
    EXPECT_EQ(Slurp(*b), want);
    ASSERT_EQ(a->Truncate(1234), 0);
    want.resize(1234);
    // Bytes 1234 to 4999 held pattern before the cut and must now read as zeros, including the
    // rest of the cluster that the cut went through.
    ASSERT_EQ(b->Truncate(5000), 0);
    want.resize(5000, '\0');
    ASSERT_EQ(a->WriteAt(100, "mid", 3, &done), 0);
    want.replace(100, 3, "mid");
    // The handles are dropped without Close, so Judge also checks that this leaves the right size,
    // bytes and stamp on disk.
    a.reset();
    b.reset();
    expected_["PIECES.BIN"] = Expected{want};
    // Create over an existing file empties it.
    Put("SMALL.TXT", "again", host::dos::kAttrHidden);
    Judge();
  }
}

TEST_F(FatWrite, DirectoriesGrowAndShrink) {
  Format(1440);
  ASSERT_EQ(volume_->MakeDirectory("WORK"), 0);
  ASSERT_EQ(volume_->MakeDirectory("WORK\\SUB"), 0);
  EXPECT_EQ(volume_->MakeDirectory("WORK"), host::dos::kDosAccessDenied);
  EXPECT_EQ(volume_->MakeDirectory("NONE\\SUB"), host::dos::kDosPathNotFound);
  // 40 entries: WORK grows past its first 512-byte cluster twice.
  for (int i = 0; i < 40; i++) Put("WORK\\F" + std::to_string(i) + ".TXT", "file " + std::to_string(i));
  std::vector<std::string> names = Names("WORK");
  // The dots, SUB and 40 files make 43 entries of 32 bytes, 1376 bytes in all, which takes three
  // clusters.
  ASSERT_EQ(names.size(), 43u);
  EXPECT_EQ(names[2], "SUB");
  EXPECT_EQ(names[42], "F39.TXT");  // on-disk order, as made
  EXPECT_EQ(volume_->RemoveDirectory("WORK"), host::dos::kDosAccessDenied);  // not empty
  ASSERT_EQ(volume_->RemoveDirectory("WORK\\SUB"), 0);
  ASSERT_EQ(volume_->MakeDirectory("GONE"), 0);
  ASSERT_EQ(volume_->RemoveDirectory("GONE"), 0);
  EXPECT_EQ(volume_->RemoveDirectory("GONE"), host::dos::kDosPathNotFound);
  Judge();
}

TEST_F(FatWrite, TheRootFillsUp) {
  Format(1440);
  // A 1440K diskette has a fixed root of 224 entries, which cannot grow as WORK does. Empty files
  // take no clusters, so it is the root that runs out and not the disk.
  for (int i = 0; i < 224; i++) Put("R" + std::to_string(i), "");
  std::unique_ptr<File> file;
  EXPECT_EQ(volume_->CreateFile("ONEMORE", 0, &file), host::dos::kDosAccessDenied);
  EXPECT_EQ(volume_->MakeDirectory("ONEMORE"), host::dos::kDosAccessDenied);
  // With the map empty, Judge checks the volume and its FAT copies without running mtools for each
  // of the 224 files.
  expected_.clear();
  Judge();
}

TEST_F(FatWrite, DeleteRenameAndReplace) {
  Format(1440);
  // Long names mtools wrote go with their files.
  volume_.reset();
  std::filesystem::path host = dir_.path() / "long.tmp";
  zktest::WriteWhole(host, "long one");
  MustRun("mcopy -i " + Quote(image_) + " " + Quote(host) + " '::/A rather long name.txt'");
  MustRun("mcopy -i " + Quote(image_) + " " + Quote(host) + " '::/Another long name.txt'");
  // mtools changed the image while the volume was closed; opening it again reads the new directory
  // and FAT.
  Reopen();
  ASSERT_EQ(volume_->Delete("ARATHE~1.TXT"), 0);
  ASSERT_EQ(volume_->Rename("ANOTHE~1.TXT", "SHORT.TXT"), 0);
  expected_["SHORT.TXT"] = Expected{"long one", 0x20, 0, 0};
  // mcopy gave the file a stamp the test cannot foresee and the rename is not meant to set one, so
  // a known stamp is put in its place.
  ASSERT_EQ(volume_->SetTimes("SHORT.TXT", kClockTime, kClockDate), 0);
  expected_["SHORT.TXT"].time = kClockTime;
  expected_["SHORT.TXT"].date = kClockDate;

  // Each long name took two long-name entries and a short one, so the files filled root slots 0 to
  // 2 and 3 to 5. The delete freed 0 to 2, and the rename freed 3 and 4 while SHORT.TXT stayed in
  // 5. A, B, KEEP.TXT, OLD.TXT and later RO.TXT fill 0 to 4, so the order of the steps below
  // decides the listing checked at the end.
  ASSERT_EQ(volume_->MakeDirectory("A"), 0);
  ASSERT_EQ(volume_->MakeDirectory("B"), 0);
  ASSERT_EQ(volume_->MakeDirectory("A\\INNER"), 0);
  Put("A\\INNER\\DEEP.TXT", "deep");
  Put("A\\MOVE.TXT", Pattern(3000, 1));
  Put("KEEP.TXT", "keep");
  EXPECT_EQ(volume_->Rename("A\\MOVE.TXT", "KEEP.TXT"), host::dos::kDosAccessDenied);  // target exists
  EXPECT_EQ(volume_->Rename("A", "A\\INNER\\A"), host::dos::kDosAccessDenied);          // into itself
  ASSERT_EQ(volume_->Rename("A\\MOVE.TXT", "B\\MOVED.TXT"), 0);
  // A move keeps bytes, attributes and stamp, so the whole record goes over to the new path.
  expected_["B\\MOVED.TXT"] = expected_["A\\MOVE.TXT"];
  expected_.erase("A\\MOVE.TXT");
  // A directory moved: its ".." follows (fsck checks it).
  ASSERT_EQ(volume_->Rename("A\\INNER", "B\\INNER2"), 0);
  expected_["B\\INNER2\\DEEP.TXT"] = expected_["A\\INNER\\DEEP.TXT"];
  expected_.erase("A\\INNER\\DEEP.TXT");

  // Replace in one directory and into another; the old attributes stay.
  Put("OLD.TXT", Pattern(5000, 2), host::dos::kAttrHidden);
  Put("NEW.TMP", "new content");
  ASSERT_EQ(volume_->Replace("NEW.TMP", "OLD.TXT"), 0);
  expected_.erase("NEW.TMP");
  // 0x22 is the archive bit with the hidden bit of the file replaced; NEW.TMP itself was not
  // hidden.
  expected_["OLD.TXT"] = Expected{"new content", 0x22};
  Put("B\\REPL.TMP", Pattern(4000, 3));
  ASSERT_EQ(volume_->Replace("B\\REPL.TMP", "KEEP.TXT"), 0);
  expected_["KEEP.TXT"] = expected_["B\\REPL.TMP"];
  expected_.erase("B\\REPL.TMP");
  Put("RO.TXT", "ro", host::dos::kAttrReadOnly);
  Put("X.TMP", "x");
  // The refusal must leave X.TMP in place, as the replace onto FRESH.TXT below still needs it.
  EXPECT_EQ(volume_->Replace("X.TMP", "RO.TXT"), host::dos::kDosAccessDenied);
  EXPECT_EQ(volume_->Delete("RO.TXT"), host::dos::kDosAccessDenied);
  ASSERT_EQ(volume_->Replace("X.TMP", "FRESH.TXT"), 0);  // a plain rename
  expected_["FRESH.TXT"] = expected_["X.TMP"];
  expected_.erase("X.TMP");
  // An open file is not pulled away.
  std::unique_ptr<File> open;
  ASSERT_EQ(volume_->OpenFile("FRESH.TXT", false, &open), 0);
  EXPECT_EQ(volume_->Delete("FRESH.TXT"), host::dos::kDosAccessDenied);
  open.reset();
  // Freed slots are taken first, in order; a rename stays in its slot, and
  // a replaced file keeps its own.
  EXPECT_EQ(Names(""), (std::vector<std::string>{"A", "B", "KEEP.TXT", "OLD.TXT", "RO.TXT", "SHORT.TXT", "FRESH.TXT"}));
  Judge();
  // No orphaned long-name entries: mtools shows no long names any more.
  RunResult listing = Shell("mdir -a -i " + Quote(image_) + " ::/");
  EXPECT_EQ(listing.output.find("long name"), std::string::npos) << listing.output;
}

TEST_F(FatWrite, AttributesTimesAndTheLabel) {
  Format(1440);
  Put("FILE.TXT", "x");
  ASSERT_EQ(volume_->SetAttributes("FILE.TXT", host::dos::kAttrReadOnly | host::dos::kAttrSystem), 0);
  // The call sets the whole attribute byte: the archive bit was not passed, so it is gone.
  expected_["FILE.TXT"].attrib = host::dos::kAttrReadOnly | host::dos::kAttrSystem;
  EXPECT_EQ(volume_->SetAttributes("FILE.TXT", host::dos::kAttrDirectory), host::dos::kDosAccessDenied);
  std::uint16_t t = (23 << 11) | (59 << 5) | 29, d = (99 << 9) | (6 << 5) | 15;  // 2079-06-15 23:59:58
  ASSERT_EQ(volume_->SetTimes("FILE.TXT", t, d), 0);
  expected_["FILE.TXT"].time = t;
  expected_["FILE.TXT"].date = d;
  // A stamp set on the handle outlives its close.
  std::unique_ptr<File> file;
  ASSERT_EQ(volume_->CreateFile("STAMP.TXT", 0, &file), 0);
  std::uint32_t done;
  ASSERT_EQ(file->WriteAt(0, "s", 1, &done), 0);
  // Comes after the write, so the close must not put the clock's stamp over it. The value is the
  // earliest DOS date, year 0 with month 1 and day 1.
  ASSERT_EQ(file->SetTime(0, (1 << 5) | 1), 0);  // 1980-01-01 00:00:00
  file.reset();
  expected_["STAMP.TXT"] = Expected{"s", 0x20, 0, (1 << 5) | 1};

  std::string label;
  ASSERT_EQ(volume_->GetLabel(&label), 0);
  EXPECT_EQ(label, "");
  ASSERT_EQ(volume_->SetLabel("zk disk 1"), 0);
  ASSERT_EQ(volume_->GetLabel(&label), 0);
  EXPECT_EQ(label, "ZK DISK 1");
  Judge();
  EXPECT_NE(Shell("mlabel -s -i " + Quote(image_) + " ::").output.find("ZK DISK 1"), std::string::npos);
  // Judge closed the volume, so the next label change needs it opened again.
  Reopen();
  ASSERT_EQ(volume_->SetLabel("OTHER"), 0);
  Judge();
  EXPECT_NE(Shell("mlabel -s -i " + Quote(image_) + " ::").output.find("OTHER"), std::string::npos);
  Reopen();
  ASSERT_EQ(volume_->SetLabel(""), 0);
  ASSERT_EQ(volume_->GetLabel(&label), 0);
  EXPECT_EQ(label, "");
  Judge();
}

TEST_F(FatWrite, AFullDiskGivesShortWritesAndStaysClean) {
  Format(360);
  const std::uint64_t free = volume_->FreeBytes();
  EXPECT_EQ(volume_->ClusterBytes(), 1024u);
  std::unique_ptr<File> file;
  ASSERT_EQ(volume_->CreateFile("FILL.BIN", 0, &file), 0);
  // Asks for 5000 bytes more than fit. The file lies in the root, which takes no cluster of its
  // own, so every free byte can go to its data and the count must equal `free` exactly.
  std::string bytes = Pattern(free + 5000, 8);
  std::uint32_t done = 0;
  ASSERT_EQ(file->WriteAt(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done), 0);
  EXPECT_EQ(done, free);
  EXPECT_EQ(volume_->FreeBytes(), 0u);
  // With no cluster left, a write at the end still returns 0 and tells of the full disk only by a
  // count of 0.
  ASSERT_EQ(file->WriteAt(done, bytes.data(), 10, &done), 0);
  EXPECT_EQ(done, 0u);
  // A directory needs a cluster for its dots, while the empty ZERO.TXT below needs just a root
  // slot and so still fits.
  EXPECT_EQ(volume_->MakeDirectory("NOROOM"), host::dos::kDosAccessDenied);
  file.reset();
  expected_["FILL.BIN"] = Expected{bytes.substr(0, free)};
  Put("ZERO.TXT", "");
  Judge();
  Reopen();
  ASSERT_EQ(volume_->Delete("FILL.BIN"), 0);
  // The delete must give back the whole chain, down to the last cluster.
  EXPECT_EQ(volume_->FreeBytes(), free);
  expected_.erase("FILL.BIN");
  Judge();
}

// An image without write access is a write-protected diskette.
TEST_F(FatWrite, ReadOnlyImageIsWriteProtected) {
  Format(720);
  Put("A.TXT", "a");
  volume_.reset();
  std::filesystem::permissions(image_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  std::string before = zktest::ReadWhole(image_);
  Reopen();
  EXPECT_FALSE(volume_->Writable());
  std::unique_ptr<File> file;
  EXPECT_EQ(volume_->CreateFile("B.TXT", 0, &file), host::dos::kDosWriteProtect);
  // The volume refuses already at the open for writing. Through a drive the same open succeeds and
  // it is the write that fails, as the drive tests check.
  EXPECT_EQ(volume_->OpenFile("A.TXT", true, &file), host::dos::kDosWriteProtect);
  EXPECT_EQ(volume_->Delete("A.TXT"), host::dos::kDosWriteProtect);
  EXPECT_EQ(volume_->SetLabel("X"), host::dos::kDosWriteProtect);
  ASSERT_EQ(volume_->OpenFile("A.TXT", false, &file), 0);
  EXPECT_EQ(Slurp(*file), "a");
  file.reset();
  volume_.reset();
  EXPECT_EQ(zktest::ReadWhole(image_), before);
}

}  // namespace
