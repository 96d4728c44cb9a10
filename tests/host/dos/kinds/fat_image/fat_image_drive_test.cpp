// FAT images as drives: the image kind's operations as the DOS rules call
// them, judged by mtools and fsck.fat, and putting an image into a drive
// (refusals, write protection, locking, the host-call seam).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/drive/drive_kind.h"
#include "host/dos/kinds/fat_image/fat/format.h"
#include "host/dos/calls/host_calls.h"
#include "host/dos/kinds/image_drive.h"
#include "tests/support/drive_path_text.h"
#include "tests/support/judges/fat_tools.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace host::dos;
using namespace fattest;
namespace fs = std::filesystem;

using zktest::At;

// gtest's ASSERT macros need a void function, so a failure is only recorded here; callers check
// the pointer before they use it.
std::unique_ptr<DriveKind> MustOpen(const fs::path& image) {
  std::unique_ptr<DriveKind> drive;
  std::string reason;
  ImageOpening opening = OpenImageDrive(image.string(), &drive, &reason);
  EXPECT_EQ(opening, ImageOpening::kReady) << reason;
  return drive;
}

// The opened drive is a local, so a successful try closes it again on return and gives up its hold
// on the image. Tests can therefore try the same image repeatedly.
ImageOpening TryOpen(const fs::path& image, std::string* reason = nullptr) {
  std::unique_ptr<DriveKind> drive;
  std::string why;
  ImageOpening opening = OpenImageDrive(image.string(), &drive, &why);
  if (reason) *reason = why;
  return opening;
}

// Also used for read-only files: the attribute is set at creation, yet the handle that created the
// file can still write it.
void Put(DriveKind& drive, const std::string& path, const std::string& bytes, std::uint8_t attrib = 0) {
  std::unique_ptr<DriveFile> file;
  ASSERT_EQ(drive.Create(At(path), attrib, &file), kDosOk) << path;
  std::uint32_t done = 0;
  ASSERT_EQ(file->WriteAt(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &done), kDosOk);
  ASSERT_EQ(done, bytes.size());
  ASSERT_EQ(file->Close(), kDosOk);
}

std::string Get(DriveKind& drive, const std::string& path) {
  std::unique_ptr<DriveFile> file;
  EXPECT_EQ(drive.Open(At(path), kOpenRead, &file), kDosOk) << path;
  if (!file) return {};
  std::uint64_t size = 0;
  file->Size(&size);
  std::string bytes(size, '\0');
  std::uint32_t done = 0;
  EXPECT_EQ(file->ReadAt(0, bytes.data(), static_cast<std::uint32_t>(size), &done), kDosOk);
  // Cut to what was really read, so that a short read shows as missing bytes and not as a tail of
  // zeros.
  bytes.resize(done);
  return bytes;
}

// The filter accepts every name, so the result is the whole directory in the drive's order.
std::vector<std::string> Names(DriveKind& drive, const std::vector<std::string>& directory) {
  std::vector<FoundEntry> found;
  EXPECT_EQ(drive.List(directory, [](const std::string&) { return true; }, &found), kDosOk);
  std::vector<std::string> names;
  for (const FoundEntry& entry : found) names.push_back(entry.name);
  return names;
}

// An image and where its volume starts (past the MBR's track on a
// partitioned disk): mtools is pointed there, fsck.fat given the volume.
struct Image {
  fs::path path;
  std::uint64_t base = 0;
  // mtools takes "file@@offset" as a volume starting at that byte; for the partitioned disk this
  // gives "disk.img@@32256".
  fs::path Target() const { return base ? fs::path(path.string() + "@@" + std::to_string(base)) : path; }
  void ExpectClean() const {
    if (base == 0) return fattest::ExpectClean(path);
    fs::path volume = path.string() + ".volume";
    // The volume is copied from its first byte to the end of the image into a file of its own, so
    // that fsck.fat finds the boot sector at offset 0.
    zktest::WriteWhole(volume, zktest::ReadWhole(path).substr(base));
    fattest::ExpectClean(volume);
    fs::remove(volume);
  }
};

// PlanFormat turns the size text into a plan and FormatImageFile writes it. Failures are recorded
// with their reason, and the path is returned either way.
fs::path OurFormat(const fs::path& dir, const std::string& name, const std::string& size, const std::string& label = "") {
  fs::path image = dir / name;
  fat::FormatPlan plan;
  std::string reason;
  EXPECT_TRUE(fat::PlanFormat(size, false, &plan, &reason)) << reason;
  EXPECT_EQ(fat::FormatImageFile(image.c_str(), plan, label, &reason), kDosOk) << reason;
  return image;
}

// The files a drive wrote, each operation of a kind once, on images from
// mkfs.fat and from our own format, diskette and partitioned hard disk.
TEST(FatImageDrive, ChangesReadBackThroughMtoolsAndLeaveTheImageClean) {
  zktest::TempDir dir;
  // The third image is a hard disk whose partition starts after one track of 63 sectors, at byte
  // 32256. The drive is given the plain path and must find the volume itself, while mtools is told
  // the offset.
  std::vector<Image> images = {{MakeImage(dir.path(), "mkfs.img", 1440)},
                               {OurFormat(dir.path(), "ours.img", "1.44M")},
                               {OurFormat(dir.path(), "disk.img", "32M"), 63 * 512}};
  const std::string big = Pattern(70000, 1), small = Pattern(300, 2), other = Pattern(4000, 3);
  for (const Image& disk : images) {
    SCOPED_TRACE(disk.path.filename().string());
    fs::path image = disk.Target();
    {
      // The drive lives in this block only, so it is closed and its lock released before the
      // outside tools look at the image.
      auto drive = MustOpen(disk.path);
      ASSERT_TRUE(drive);
      ASSERT_EQ(drive->MakeDirectory(At("SUB")), kDosOk);
      ASSERT_EQ(drive->MakeDirectory(At("SUB\\DEEP")), kDosOk);
      Put(*drive, "SUB\\BIG.DAT", big);
      Put(*drive, "RO.TXT", small, kAttrReadOnly | kAttrHidden);
      Put(*drive, "MOVED.TXT", other);
      Put(*drive, "GONE.TXT", "delete me");
      Put(*drive, "OLD.TXT", "the old file");
      Put(*drive, "NEW.TMP", "the new file");
      // Seek past the end: the gap reads as zeros; then a cut.
      std::unique_ptr<DriveFile> file;
      ASSERT_EQ(drive->Open(At("SUB\\BIG.DAT"), kOpenReadWrite, &file), kDosOk);
      std::uint32_t done = 0;
      // BIG.DAT is 70000 bytes long, so this leaves a gap of 30000 and a size of 100003. The cut
      // to 100002 then drops the D, which is why "EN" is expected at the end.
      ASSERT_EQ(file->WriteAt(100000, "END", 3, &done), kDosOk);
      ASSERT_EQ(done, 3u);
      ASSERT_EQ(file->Truncate(100002), kDosOk);
      // Set after the last change to the data, so it is this stamp that must survive the close.
      ASSERT_EQ(file->SetTime(0x6000, 0x2A21), kDosOk);  // 12:00:00, 1 Jan 2001
      ASSERT_EQ(file->Close(), kDosOk);
      EXPECT_EQ(drive->Rename(At("MOVED.TXT"), At("SUB\\DEEP\\HERE.TXT")), kDosOk);
      EXPECT_EQ(drive->Delete(At("GONE.TXT")), kDosOk);
      EXPECT_EQ(drive->Replace(At("NEW.TMP"), At("OLD.TXT")), kDosOk);
      // The directory bit may be passed for what is already a directory; SUB\DEEP must stay
      // usable, as the read of HERE.TXT just below goes through it.
      EXPECT_EQ(drive->SetAttributes(At("SUB\\DEEP"), kAttrDirectory | kAttrHidden), kDosOk);
      EXPECT_EQ(drive->Flush(), kDosOk);
      // Read through the same drive while it is open, before mtools reads the file from the closed
      // image.
      EXPECT_EQ(Get(*drive, "SUB\\DEEP\\HERE.TXT"), other);
    }
    disk.ExpectClean();
    std::string expected = big + std::string(100000 - big.size(), '\0') + "EN";
    EXPECT_EQ(MtoolsRead(image, "SUB/BIG.DAT", dir.path()), expected);
    std::uint16_t time = 0, date = 0;
    MtoolsStamp(image, "SUB/BIG.DAT", dir.path(), &time, &date);
    EXPECT_EQ(time, 0x6000);
    EXPECT_EQ(date, 0x2A21);
    EXPECT_EQ(MtoolsRead(image, "RO.TXT", dir.path()), small);
    EXPECT_EQ(MtoolsAttributes(image, "RO.TXT"), AttributeLetters(kAttrReadOnly | kAttrHidden | kAttrArchive));
    EXPECT_EQ(MtoolsRead(image, "SUB/DEEP/HERE.TXT", dir.path()), other);
    EXPECT_EQ(MtoolsRead(image, "OLD.TXT", dir.path()), "the new file");
    RunResult listing = Shell("mdir -a -b -i " + Quote(image) + " ::/");
    // A deleted, a moved and a replacing file must each have left their old name, so none of the
    // three may still be in the root.
    EXPECT_EQ(listing.output.find("GONE.TXT"), std::string::npos) << listing.output;
    EXPECT_EQ(listing.output.find("MOVED.TXT"), std::string::npos) << listing.output;
    EXPECT_EQ(listing.output.find("NEW.TMP"), std::string::npos) << listing.output;
  }
}

// Directory search sees the directory as it lies on disk: no sorting, the
// dots first below the root, the label among the root's entries; and
// every field as stored.
TEST(FatImageDrive, ListGivesTheEntriesInTheirOrderOnDisk) {
  zktest::TempDir dir;
  fs::path image = MakeImage(dir.path(), "order.img", 1440, "-n ZKLABEL");
  fs::path host = dir.path() / "in";
  fs::create_directories(host);
  zktest::WriteWhole(host / "zebra.txt", Pattern(1234, 4));
  zktest::WriteWhole(host / "apple.txt", "a");
  zktest::WriteWhole(host / "mango.txt", "mm");
  // Copied in an order that is not alphabetical, so a listing that sorted its names would fail.
  // B.TXT goes into SUB before A.TXT for the same reason.
  for (const char* name : {"zebra.txt", "apple.txt", "mango.txt"}) MustRun("mcopy -i " + Quote(image) + " " + Quote(host / name) + " ::/");
  MustRun("mmd -i " + Quote(image) + " ::/SUB");
  MustRun("mcopy -i " + Quote(image) + " " + Quote(host / "mango.txt") + " ::/SUB/B.TXT");
  MustRun("mcopy -i " + Quote(image) + " " + Quote(host / "apple.txt") + " ::/SUB/A.TXT");
  MustRun("mattrib -i " + Quote(image) + " +h +r ::/APPLE.TXT");

  auto drive = MustOpen(image);
  ASSERT_TRUE(drive);
  std::vector<FoundEntry> root;
  ASSERT_EQ(drive->List({}, [](const std::string&) { return true; }, &root), kDosOk);
  // The label, three files and SUB. The root has no dot entries.
  ASSERT_EQ(root.size(), 5u);
  EXPECT_EQ(root[0].name, "ZKLABEL");
  EXPECT_EQ(root[0].attrib, kAttrVolume);
  EXPECT_EQ(Names(*drive, {}), (std::vector<std::string>{"ZKLABEL", "ZEBRA.TXT", "APPLE.TXT", "MANGO.TXT", "SUB"}));
  EXPECT_EQ(root[1].size, 1234u);
  EXPECT_EQ(root[2].attrib, kAttrArchive | kAttrHidden | kAttrReadOnly);
  // Masked, so other attribute bits on the directory do not matter here.
  EXPECT_EQ(root[4].attrib & kAttrDirectory, kAttrDirectory);
  EXPECT_EQ(root[4].size, 0u);
  std::uint16_t time = 0, date = 0;
  // mcopy chose the stamp when it ran, so mtools is asked for it and the drive must give the same
  // two words.
  MtoolsStamp(image, "ZEBRA.TXT", dir.path(), &time, &date);
  EXPECT_EQ(root[1].time, time);
  EXPECT_EQ(root[1].date, date);
  EXPECT_EQ(Names(*drive, {"SUB"}), (std::vector<std::string>{".", "..", "B.TXT", "A.TXT"}));

  // The rules' filter is asked about every name and only its choice comes back.
  std::vector<std::string> asked;
  std::vector<FoundEntry> some;
  ASSERT_EQ(drive->List({"SUB"},
                        [&](const std::string& name) {
                          asked.push_back(name);
                          return name.find('A') != std::string::npos;
                        },
                        &some),
            kDosOk);
  // Names are asked about once each, in disk order, the dots among them; only A.TXT contains an A
  // and comes back.
  EXPECT_EQ(asked, (std::vector<std::string>{".", "..", "B.TXT", "A.TXT"}));
  ASSERT_EQ(some.size(), 1u);
  EXPECT_EQ(some[0].name, "A.TXT");

  std::string label;
  EXPECT_EQ(drive->Label(&label), kDosOk);
  EXPECT_EQ(label, "ZKLABEL");
  std::vector<FoundEntry> none;
  // Calling an empty std::function throws, so the null filter also shows that the directory is
  // looked up first. A missing directory and a file used as one give the same error.
  EXPECT_EQ(drive->List({"NOPE"}, nullptr, &none), kDosPathNotFound);
  EXPECT_EQ(drive->List({"ZEBRA.TXT"}, nullptr, &none), kDosPathNotFound);
}

// Free space is free clusters times the cluster, as mtools counts it.
TEST(FatImageDrive, InfoGivesTheClusterAndTheFreeSpace) {
  zktest::TempDir dir;
  struct Case {
    Image image;
    // The cluster sizes expected of the two formats, 512 and 2048 bytes.
    std::uint32_t cluster;
  } cases[] = {{{MakeImage(dir.path(), "floppy.img", 1440)}, 512}, {{OurFormat(dir.path(), "hd.img", "32M"), 63 * 512}, 2048}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.image.path.filename().string());
    auto drive = MustOpen(test.image.path);
    ASSERT_TRUE(drive);
    DriveInfo before{};
    ASSERT_EQ(drive->Info(&before), kDosOk);
    EXPECT_EQ(before.bytesPerCluster, test.cluster);
    EXPECT_GT(before.freeBytes, 0u);
    EXPECT_GE(before.totalBytes, before.freeBytes);
    Put(*drive, "TEN.DAT", Pattern(10000, 5));
    DriveInfo after{};
    ASSERT_EQ(drive->Info(&after), kDosOk);
    // The file's size rounded up to whole clusters: 20 of 512 bytes or 5 of 2048, which is 10240
    // both times. The file goes into the root, so no directory cluster adds to it.
    EXPECT_EQ(before.freeBytes - after.freeBytes, (10000 + test.cluster - 1) / test.cluster * test.cluster);
    EXPECT_EQ(after.totalBytes, before.totalBytes);
    drive.reset();
    // mdir writes the free space in groups of digits; with the blanks taken out, "1 234 567 bytes
    // free" becomes "1234567bytesfree" and can be searched for.
    RunResult listing = Shell("mdir -i " + Quote(test.image.Target()) + " ::/ | tr -d ' '");
    EXPECT_NE(listing.output.find(std::to_string(after.freeBytes) + "bytesfree"), std::string::npos) << listing.output;
  }
}

std::string Hash(const fs::path& image) {
  RunResult result = Shell("sha256sum " + Quote(image));
  // sha256sum prints 64 hex digits before the file name; only the digits are kept.
  return result.output.substr(0, 64);
}

// Without write permission the image is a protected diskette: every change
// fails with 19 (root included), reading works, and not a byte changes.
TEST(ImageDrive, AnImageWithoutWritePermissionIsWriteProtected) {
  zktest::TempDir dir;
  fs::path image = MakeImage(dir.path(), "wp.img", 1440);
  {
    auto drive = MustOpen(image);
    ASSERT_TRUE(drive);
    ASSERT_EQ(drive->MakeDirectory(At("DIR")), kDosOk);
    Put(*drive, "FILE.TXT", "kept");
    Put(*drive, "OTHER.TXT", "other");
  }
  // Done after the first drive is closed, so that the next opening finds the image without write
  // permission.
  ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
  std::string before = Hash(image);
  {
    auto drive = MustOpen(image);
    ASSERT_TRUE(drive);
    std::unique_ptr<DriveFile> file, created;
    // The open for reading and writing succeeds even so, which gives the last three cases a handle
    // whose changes can be refused.
    ASSERT_EQ(drive->Open(At("FILE.TXT"), kOpenReadWrite, &file), kDosOk);
    // Starts at 7, so the later check for 0 shows that the refused write set the count itself.
    std::uint32_t done = 7;
    // The calls run while the array is being built, before the loop compares anything. OTHER.TXT
    // is not open and DIR is empty, so protection is the one reason to refuse the changes to them.
    struct Case {
      const char* name;
      int got;
    } cases[] = {
        {"create", drive->Create(At("NEW.TXT"), 0, &created)},
        {"create over a file", drive->Create(At("OTHER.TXT"), 0, &created)},
        {"delete", drive->Delete(At("OTHER.TXT"))},
        {"make a directory", drive->MakeDirectory(At("NEWDIR"))},
        {"remove a directory", drive->RemoveDirectory(At("DIR"))},
        {"rename", drive->Rename(At("OTHER.TXT"), At("RENAMED.TXT"))},
        {"replace", drive->Replace(At("OTHER.TXT"), At("FILE.TXT"))},
        {"set attributes", drive->SetAttributes(At("FILE.TXT"), kAttrHidden)},
        {"write", file->WriteAt(0, "x", 1, &done)},
        {"truncate", file->Truncate(0)},
        {"set the time", file->SetTime(0, 0x21)},
    };
    for (const Case& test : cases) EXPECT_EQ(test.got, kDosWriteProtect) << test.name;
    EXPECT_EQ(done, 0u);
    // Closing and flushing succeed, since the refused changes left nothing to be written.
    EXPECT_EQ(file->Close(), kDosOk);
    EXPECT_EQ(Get(*drive, "FILE.TXT"), "kept");
    EXPECT_EQ(drive->Flush(), kDosOk);
  }
  EXPECT_EQ(Hash(image), before);
  ExpectClean(image);
}

// Everything that is not a FAT12/FAT16 image we take is refused with its
// reason, and stays as it was.
TEST(ImageDrive, WhatIsNotAnImageIsRefusedByName) {
  zktest::TempDir dir;
  std::string floppy = zktest::ReadWhole(MakeImage(dir.path(), "base.img", 1440));
  std::string fat32 = zktest::ReadWhole(MakeImage(dir.path(), "fat32.img", 40000, "-F 32"));
  MustRun("gzip -c " + Quote(dir.path() / "base.img") + " > " + Quote(dir.path() / "base.gz"));
  // A whole, sound diskette with a VHD footer in a last sector of its own. The image must be
  // refused although its boot sector would pass.
  std::string vhd = floppy + std::string(512, '\0');
  vhd.replace(floppy.size(), 8, "conectix");
  // Exactly the size of a 1440K diskette, so the size alone does not give the noise away.
  std::string noise = Pattern(1474560, 9);
  std::string badFat = floppy;
  // Byte 16 of the boot sector is the number of FATs; the rest of the image stays valid.
  badFat.replace(16, 1, std::string(1, '\0'));
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"FAT32", fat32, "FAT32"},
      {"gzip", zktest::ReadWhole(dir.path() / "base.gz"), "gzip"},
      {"VHD", vhd, "VHD"},
      {"random bytes", noise, "no FAT or ISO 9660 volume recognised"},
      {"no FATs", badFat, "bad boot sector"},
      {"truncated", floppy.substr(0, 600000), "truncated"},
      {"empty", "", "too small"},
  };
  // Each case overwrites the same file. The bytes are compared after the refusal, so the try must
  // not have written to it.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    fs::path image = dir.path() / "refused.img";
    zktest::WriteWhole(image, test.bytes);
    std::string reason;
    EXPECT_EQ(TryOpen(image, &reason), ImageOpening::kRefused);
    EXPECT_NE(reason.find(test.reason), std::string::npos) << reason;
    EXPECT_EQ(zktest::ReadWhole(image), test.bytes);
  }
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so the refusal
  // has to come without such a wait.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  struct Named {
    fs::path path;
    const char* reason;
  } named[] = {
      {dir.path(), "a directory"},
      {dir.path() / "missing.img", "no such file"},
      {dir.path() / "fifo", "neither a regular file nor a block device"},
  };
  for (const Named& test : named) {
    std::string reason;
    EXPECT_EQ(TryOpen(test.path, &reason), ImageOpening::kRefused) << test.path;
    EXPECT_NE(reason.find(test.reason), std::string::npos) << reason;
  }
  // Root can read a file whatever its mode, so this case is left out for root.
  if (::geteuid() != 0) {
    fs::path locked = dir.path() / "unreadable.img";
    zktest::WriteWhole(locked, floppy);
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    std::string reason;
    EXPECT_EQ(TryOpen(locked, &reason), ImageOpening::kRefused);
    EXPECT_NE(reason.find("cannot be read"), std::string::npos) << reason;
  }
}

// Another program with a lock on the image, for as long as the object lives.
class LockHolder {
 public:
  // The child opens the image itself, so the lock is its own and not shared with the parent. It
  // reports over `ready` once it has tried the lock, which means the constructor does not return
  // before the lock is held. It then waits on `done` for the end of file that the destructor
  // causes.
  LockHolder(const fs::path& image, int kind) {
    int ready[2], done[2];
    // If this returns early, pid_ and done_ stay -1 and the destructor has nothing to close or
    // wait for.
    if (::pipe(ready) != 0 || ::pipe(done) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(done[1]);
      ::alarm(60);  // never outlives a test that lost its way
      int fd = ::open(image.c_str(), O_RDONLY);
      // LOCK_NB keeps the child from waiting for a lock it cannot get; it answers 'n' and the
      // parent's check fails.
      char byte = fd >= 0 && ::flock(fd, kind | LOCK_NB) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &byte, 1);
      (void)!::read(done[0], &byte, 1);  // until the parent closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    done_ = done[1];
    char byte = 'n';
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    ::close(ready[0]);
  }
  ~LockHolder() {
    // Closing the pipe must come before the wait, as it is what lets the child leave. Once waitpid
    // returns, the child is gone and its lock with it.
    if (done_ >= 0) ::close(done_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
};

// One writer at a time, readers together. The lock is flock's, so the
// flock(1) tool judges from outside that the lock is there.
TEST(ImageDrive, AWritableImageIsHeldByOneProgram) {
  zktest::TempDir dir;
  fs::path image = MakeImage(dir.path(), "locked.img", 1440);
  {
    auto first = MustOpen(image);
    ASSERT_TRUE(first);
    std::string reason;
    // flock ties a lock to the opening of the file, not to the process, so a second opening from
    // this same program is refused too.
    EXPECT_EQ(TryOpen(image, &reason), ImageOpening::kInUse);
    EXPECT_FALSE(reason.empty());
    // Even a shared lock fails here, so the drive of a writable image holds an exclusive one.
    EXPECT_NE(Shell("flock -n -s " + Quote(image) + " true").status, 0);
  }
  EXPECT_EQ(TryOpen(image), ImageOpening::kReady);  // the lock went with the drive

  // Another program holding the image: a reader's shared lock keeps a
  // writer out.
  {
    LockHolder holder(image, LOCK_SH);
    EXPECT_EQ(TryOpen(image), ImageOpening::kInUse);
  }
  EXPECT_EQ(TryOpen(image), ImageOpening::kReady);

  ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
  // Kept open to the end of the test, so that the next three checks meet its lock.
  auto reader = MustOpen(image);
  EXPECT_EQ(TryOpen(image), ImageOpening::kReady);  // read-only: shared
  EXPECT_EQ(Shell("flock -n -s " + Quote(image) + " true").status, 0);
  // The shared lock was granted and the exclusive one is not: together they show that the reader's
  // lock is there and is a shared one.
  EXPECT_NE(Shell("flock -n -x " + Quote(image) + " true").status, 0);
}

// Whether process `pid` has `device` open.
bool HasOpen(const std::string& pid, const std::string& device) {
  std::error_code error;
  // Looks through the links in /proc/<pid>/fd. For a process that is gone the error code is set
  // and the loop has no rounds, so the answer is false.
  for (const auto& entry : fs::directory_iterator("/proc/" + pid + "/fd", error)) {
    std::error_code ignored;
    // A descriptor closed in the meantime gives an empty path, which does not match the device.
    if (fs::read_symlink(entry.path(), ignored) == device) return true;
  }
  return false;
}

// A loop device stands in for a diskette in a USB drive. It is opened
// exclusively (O_EXCL), which mtools does for a drive marked "exclusive":
// each then sees the other holding the device.
TEST(ImageDrive, ABlockDeviceIsHeldExclusively) {
  if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root";
  zktest::TempDir dir;
  fs::path image = MakeImage(dir.path(), "device.img", 1440);
  RunResult attach = Shell("losetup -f --show " + Quote(image));
  if (attach.status != 0) GTEST_SKIP() << "no loop device: " << attach.output;
  std::string device = attach.output.substr(0, attach.output.find('\n'));
  // Detaches the loop device however the test ends, a failed ASSERT included. Locals are destroyed
  // in reverse order, so drives declared later are closed before the detach, and the directory
  // with the image is removed after it.
  struct Detach {
    std::string device;
    ~Detach() { Shell("losetup -d " + device); }
  } detach{device};
  fs::path rc = dir.path() / "mtoolsrc";
  // mtools is given a drive z: on the device through a configuration file of its own, named in
  // MTOOLSRC for each command.
  zktest::WriteWhole(rc, "drive z: file=\"" + device + "\" exclusive\n");
  const std::string mtools = "MTOOLSRC=" + Quote(rc) + " ";
  {
    auto drive = MustOpen(device);
    ASSERT_TRUE(drive);
    Put(*drive, "DEV.TXT", "on the device");
    std::string reason;
    EXPECT_EQ(TryOpen(device, &reason), ImageOpening::kInUse) << reason;
    // While the drive has the device, mtools' exclusive open must fail, so mdir ends with an
    // error.
    RunResult refused = Shell(mtools + "mdir z:");
    EXPECT_NE(refused.status, 0) << refused.output;
  }
  EXPECT_EQ(MtoolsRead(device, "DEV.TXT", dir.path()), "on the device");

  // mcopy holds the device while it waits for its source, a FIFO.
  fs::path fifo = dir.path() / "source";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // mcopy runs in the background with its input and output on /dev/null, so that Shell gets only
  // the process id from echo and does not wait for mcopy.
  RunResult started = Shell(mtools + "mcopy " + Quote(fifo) + " z:/FIFO.TXT </dev/null >/dev/null 2>&1 & echo $!");
  std::string pid = started.output.substr(0, started.output.find('\n'));
  ASSERT_FALSE(pid.empty());
  // Polls every 10 ms for up to 5 seconds, as mcopy needs a moment to open the device.
  for (int i = 0; i < 500 && !HasOpen(pid, device); i++) ::usleep(10000);
  EXPECT_TRUE(HasOpen(pid, device));
  EXPECT_EQ(TryOpen(device), ImageOpening::kInUse);
  // Opening the FIFO for writing waits until mcopy has it open for reading. The close after the
  // four bytes gives mcopy its end of file.
  int writer = ::open(fifo.c_str(), O_WRONLY);  // lets mcopy finish
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "fifo", 4), 4);
  ::close(writer);
  for (int i = 0; i < 500 && HasOpen(pid, device); i++) ::usleep(10000);
  // The device's exclusive claim goes with mcopy's last close, which may
  // come a moment after its descriptor is gone from /proc.
  for (int i = 0; i < 500 && TryOpen(device) == ImageOpening::kInUse; i++) ::usleep(10000);
  auto drive = MustOpen(device);
  ASSERT_TRUE(drive);
  EXPECT_EQ(Get(*drive, "FIFO.TXT"), "fifo");
}

// The image's one read and one write go through the table of host calls,
// where the fault plan sets its faults.
ssize_t FailingWrite(int, const void*, std::size_t, off_t) {
  // Fails as pwrite does, with -1 and errno set; the drive is expected to turn EIO into
  // kDosWriteFault.
  errno = EIO;
  return -1;
}

ssize_t g_reads = 0;
ssize_t CountingRead(int fd, void* buffer, std::size_t count, off_t offset) {
  g_reads++;
  // Goes to the library's table and not to Calls(), whose pread is this very function while the
  // test runs.
  return LibraryCalls().pread(fd, buffer, count, offset);
}

TEST(ImageDrive, TransfersGoThroughTheHostCalls) {
  zktest::TempDir dir;
  fs::path image = MakeImage(dir.path(), "seam.img", 1440);
  std::string before = zktest::ReadWhole(image);
  g_reads = 0;
  // Set before the image is opened, so that the reads of the opening itself are counted.
  Calls().pread = CountingRead;
  auto drive = MustOpen(image);
  // Swapped after the opening, which can therefore not be what fails. It also shows that the drive
  // takes the function from the table when it writes and not once at the start.
  Calls().pwrite = FailingWrite;
  ASSERT_TRUE(drive);
  EXPECT_GT(g_reads, 0);
  std::unique_ptr<DriveFile> file;
  EXPECT_EQ(drive->Create(At("A.TXT"), 0, &file), kDosWriteFault);
  // The table is shared by the whole program, so it is put back before the drive closes and other
  // tests run.
  Calls() = LibraryCalls();
  drive.reset();
  // Every write was refused, so the failed create must have left the image byte for byte as it
  // was.
  EXPECT_EQ(zktest::ReadWhole(image), before);
}

}  // namespace
