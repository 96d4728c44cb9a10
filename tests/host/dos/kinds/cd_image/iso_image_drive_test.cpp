// CD images as drives: images made by genisoimage and xorriso read through
// the CD kind's operations as the DOS rules call them (names, aliases,
// dates, the label, directories, file data), every change refused with the
// write-protect error, a hybrid image taken as the CD, and damaged images
// refused at start or failing with a clear error later.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_time.h"
#include "host/dos/drive/drive_kind.h"
#include "host/dos/kinds/image_drive.h"
#include "tests/support/drive_path_text.h"
#include "tests/support/judges/iso_images.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace host::dos;
using namespace isotest;

using zktest::At;

std::vector<std::string> Dir(const std::string& text) {
  DrivePath path = At(text);
  if (!path.name.empty()) path.directory.push_back(path.name);
  return path.directory;
}

std::unique_ptr<DriveKind> MustOpen(const fs::path& image) {
  std::unique_ptr<DriveKind> drive;
  std::string reason;
  EXPECT_EQ(OpenImageDrive(image.string(), &drive, &reason), ImageOpening::kReady) << reason;
  return drive;
}

std::string Refusal(const fs::path& image) {
  std::unique_ptr<DriveKind> drive;
  std::string reason;
  EXPECT_EQ(OpenImageDrive(image.string(), &drive, &reason), ImageOpening::kRefused) << image;
  return reason;
}

std::string Get(DriveKind& drive, const std::string& path, int* error = nullptr) {
  std::unique_ptr<DriveFile> file;
  int status = drive.Open(At(path), kOpenRead, &file);
  if (error) *error = status;
  if (status) {
    if (!error) ADD_FAILURE() << path << ": " << status;
    return {};
  }
  std::uint64_t size = 0;
  file->Size(&size);
  std::string bytes(size, '\0');
  std::uint32_t done = 0;
  status = file->ReadAt(0, bytes.data(), static_cast<std::uint32_t>(size), &done);
  if (error) *error = status;
  bytes.resize(done);
  return bytes;
}

std::vector<FoundEntry> List(DriveKind& drive, const std::string& directory, int* error = nullptr) {
  std::vector<FoundEntry> found;
  int status = drive.List(Dir(directory), nullptr, &found);
  if (error)
    *error = status;
  else
    EXPECT_EQ(status, kDosOk) << directory;
  return found;
}

std::string Names(const std::vector<FoundEntry>& found) {
  std::string names;
  for (const FoundEntry& entry : found) names += (names.empty() ? "" : " ") + entry.name;
  return names;
}

const FoundEntry* Entry(const std::vector<FoundEntry>& found, const std::string& name) {
  for (const FoundEntry& entry : found) {
    if (entry.name == name) return &entry;
  }
  ADD_FAILURE() << "no entry " << name;
  return nullptr;
}

// 2000-06-15 13:45:30 UTC, a moment DOS can show (even seconds).
constexpr time_t kWhen = 961076730;

struct Maker {
  const char* tool;
  const char* options;
  bool longNames;  // level 2: names past 8.3 kept
};

class IsoDrive : public ::testing::TestWithParam<Maker> {
 protected:
  fs::path Tree() const { return dir_.path() / "tree"; }
  fs::path Image() const { return dir_.path() / "cd.iso"; }
  zktest::TempDir dir_;
};

// The same tree through each tool and level, with and without Joliet and
// Rock Ridge (which the drive ignores): names as the ISO names are, the
// README's separator dot and every ";1" gone, aliases for level 2's long
// names, directories, dates, attributes and the label.
TEST_P(IsoDrive, NamesDatesAndLabelAsDosSeesThem) {
  const Maker maker = GetParam();
  zktest::WriteWhole(Tree() / "README", "no extension\n");
  zktest::WriteWhole(Tree() / "setup.inf", "[setup]\n");
  zktest::WriteWhole(Tree() / "SUB" / "DEEP" / "FILE.TXT", "deep file");
  if (maker.longNames) zktest::WriteWhole(Tree() / "LONGFILENAME.TEXT", "long name");
  SetMtime(Tree() / "setup.inf", kWhen);
  MakeIso(maker.tool, std::string(maker.options) + " -V 'ZELKON CD VOLUME ONE'", Tree(), Image());
  auto drive = MustOpen(Image());
  ASSERT_TRUE(drive);

  std::string label;
  ASSERT_EQ(drive->Label(&label), kDosOk);
  EXPECT_EQ(label, "ZELKON CD V");

  std::vector<FoundEntry> root = List(*drive, "");
  const std::string alias = AliasCandidate("LONGFILENAME.TEXT", 0);
  // The label first, then the records in their order (sorted by the tool).
  EXPECT_EQ(Names(root), maker.longNames ? "ZELKON CD V " + alias + " README SETUP.INF SUB"
                                         : std::string("ZELKON CD V README SETUP.INF SUB"));
  EXPECT_EQ(root[0].attrib, kAttrVolume);
  if (const FoundEntry* inf = Entry(root, "SETUP.INF")) {
    std::uint16_t time = 0, date = 0;
    PackTime(kWhen, &time, &date);
    EXPECT_EQ(inf->time, time);
    EXPECT_EQ(inf->date, date);
    EXPECT_EQ(inf->attrib, kAttrReadOnly);
    EXPECT_EQ(inf->size, 8u);
  }
  if (const FoundEntry* sub = Entry(root, "SUB")) {
    EXPECT_EQ(sub->attrib, kAttrDirectory | kAttrReadOnly);
  }

  EXPECT_EQ(Get(*drive, "README"), "no extension\n");
  EXPECT_EQ(Get(*drive, "SUB\\DEEP\\FILE.TXT"), "deep file");
  if (maker.longNames) {
    EXPECT_EQ(Get(*drive, alias), "long name");
  }
  EXPECT_EQ(Names(List(*drive, "SUB")), ". .. DEEP");
  EXPECT_EQ(Names(List(*drive, "SUB\\DEEP")), ". .. FILE.TXT");

  std::vector<std::string> spelled;
  EXPECT_EQ(drive->FindDirectory(Dir("SUB\\DEEP"), &spelled), kDosOk);
  EXPECT_EQ(drive->FindDirectory(Dir("SUB\\NONE"), &spelled), kDosPathNotFound);
  EXPECT_EQ(drive->FindDirectory(Dir("README"), &spelled), kDosPathNotFound);
  std::unique_ptr<DriveFile> file;
  EXPECT_EQ(drive->Open(At("SUB\\NONE.TXT"), kOpenRead, &file), kDosFileNotFound);
  EXPECT_EQ(drive->Open(At("NONE\\FILE.TXT"), kOpenRead, &file), kDosPathNotFound);
  EXPECT_EQ(drive->Open(At("SUB"), kOpenRead, &file), kDosAccessDenied);

  DirectoryIdentity top, sub, deep, again;
  ASSERT_EQ(drive->GetDirectoryIdentity({}, &top), kDosOk);
  ASSERT_EQ(drive->GetDirectoryIdentity(Dir("SUB"), &sub), kDosOk);
  ASSERT_EQ(drive->GetDirectoryIdentity(Dir("SUB\\DEEP"), &deep), kDosOk);
  ASSERT_EQ(drive->GetDirectoryIdentity(Dir("SUB"), &again), kDosOk);
  EXPECT_EQ(sub, again);
  EXPECT_NE(top, sub);
  EXPECT_NE(sub, deep);
  struct stat st {};
  ASSERT_EQ(::stat(Image().c_str(), &st), 0);
  EXPECT_EQ(top.device, static_cast<std::uint64_t>(st.st_dev) | (std::uint64_t{1} << 62));

  DriveInfo info{};
  ASSERT_EQ(drive->Info(&info), kDosOk);
  EXPECT_EQ(info.bytesPerCluster, 2048u);
  EXPECT_EQ(info.freeBytes, 0u);
  EXPECT_EQ(info.totalBytes, static_cast<std::uint64_t>(st.st_size));
}

INSTANTIATE_TEST_SUITE_P(Tools, IsoDrive,
                         ::testing::Values(Maker{"genisoimage", "-iso-level 1", false},
                                           Maker{"genisoimage", "-iso-level 2", true},
                                           Maker{"genisoimage", "-iso-level 2 -J -R", true},
                                           Maker{"xorriso", "-iso-level 1 -J -R", false},
                                           Maker{"xorriso", "-iso-level 2", true}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

class IsoImage : public ::testing::Test {
 protected:
  fs::path Tree() const { return dir_.path() / "tree"; }
  fs::path Image() const { return dir_.path() / "cd.iso"; }
  void Make(const std::string& options = "-iso-level 2") { MakeIso("genisoimage", options, Tree(), Image()); }
  zktest::TempDir dir_;
};

// A directory of many sectors lists every file in record order and opens
// each; a large file read at random offsets gives the source's bytes; the
// existence bit is the hidden attribute.
TEST_F(IsoImage, ManySectorsAndRandomReads) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; i++) {
    char name[16];
    std::snprintf(name, sizeof name, "F%05d.DAT", i);
    names.push_back(name);
    zktest::WriteWhole(Tree() / "MANY" / name, name);
  }
  std::mt19937 random(12);
  std::string large(5 * 1024 * 1024 + 123, '\0');
  for (char& c : large) c = static_cast<char>(random());
  zktest::WriteWhole(Tree() / "LARGE.BIN", large);
  zktest::WriteWhole(Tree() / "SECRET.TXT", "hidden");
  Make("-iso-level 2 -hidden SECRET.TXT");
  auto drive = MustOpen(Image());
  ASSERT_TRUE(drive);

  std::vector<FoundEntry> many = List(*drive, "MANY");
  ASSERT_EQ(many.size(), 302u);
  for (std::size_t i = 0; i < names.size(); i++) {
    EXPECT_EQ(many[i + 2].name, names[i]);
    EXPECT_EQ(many[i + 2].size, 10u);
  }
  EXPECT_EQ(Get(*drive, "MANY\\F00299.DAT"), "F00299.DAT");
  EXPECT_EQ(Entry(List(*drive, ""), "SECRET.TXT")->attrib, kAttrReadOnly | kAttrHidden);

  std::unique_ptr<DriveFile> file;
  ASSERT_EQ(drive->Open(At("LARGE.BIN"), kOpenRead, &file), kDosOk);
  std::uint64_t size = 0;
  ASSERT_EQ(file->Size(&size), kDosOk);
  EXPECT_EQ(size, large.size());
  for (int i = 0; i < 300; i++) {
    std::uint64_t offset = random() % (large.size() + 100);
    std::uint32_t count = random() % 70000;
    std::string got(count, '\0');
    std::uint32_t done = 0;
    ASSERT_EQ(file->ReadAt(offset, got.data(), count, &done), kDosOk);
    std::string want = offset < large.size() ? large.substr(offset, count) : std::string();
    ASSERT_EQ(done, want.size()) << offset << " " << count;
    ASSERT_EQ(got.substr(0, done), want) << offset;
  }
  EXPECT_EQ(file->Close(), kDosOk);
}

// A CD cannot be written: every change, and opening a file for writing,
// gives the write-protect error, and the image is left as it was.
TEST_F(IsoImage, EveryChangeIsWriteProtected) {
  zktest::WriteWhole(Tree() / "A.TXT", "a");
  zktest::WriteWhole(Tree() / "SUB" / "B.TXT", "b");
  Make();
  ::chmod(Image().c_str(), 0644);  // writable to the host: the CD still is not
  const std::string before = zktest::ReadWhole(Image());
  auto drive = MustOpen(Image());
  ASSERT_TRUE(drive);
  std::unique_ptr<DriveFile> file;
  EXPECT_EQ(drive->Create(At("NEW.TXT"), 0, &file), kDosWriteProtect);
  EXPECT_EQ(drive->Create(At("A.TXT"), 0, &file), kDosWriteProtect);
  EXPECT_EQ(drive->Delete(At("A.TXT")), kDosWriteProtect);
  EXPECT_EQ(drive->Rename(At("A.TXT"), At("C.TXT")), kDosWriteProtect);
  EXPECT_EQ(drive->Replace(At("A.TXT"), At("SUB\\B.TXT")), kDosWriteProtect);
  EXPECT_EQ(drive->MakeDirectory(At("NEWDIR")), kDosWriteProtect);
  EXPECT_EQ(drive->RemoveDirectory(At("SUB")), kDosWriteProtect);
  EXPECT_EQ(drive->SetAttributes(At("A.TXT"), 0), kDosWriteProtect);
  EXPECT_EQ(drive->Open(At("A.TXT"), kOpenWrite, &file), kDosWriteProtect);
  EXPECT_EQ(drive->Open(At("A.TXT"), kOpenReadWrite, &file), kDosWriteProtect);
  ASSERT_EQ(drive->Open(At("A.TXT"), kOpenRead, &file), kDosOk);
  std::uint32_t done = 9;
  EXPECT_EQ(file->WriteAt(0, "x", 1, &done), kDosWriteProtect);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file->Truncate(0), kDosWriteProtect);
  EXPECT_EQ(file->SetTime(0, 0x21), kDosWriteProtect);
  std::uint8_t attrib = 0;
  EXPECT_EQ(drive->GetAttributes(At("A.TXT"), &attrib), kDosOk);
  EXPECT_EQ(attrib, kAttrReadOnly);
  EXPECT_EQ(drive->Flush(), kDosOk);
  file.reset();
  drive.reset();
  EXPECT_EQ(zktest::ReadWhole(Image()), before);
}

// A hybrid image carries a FAT boot sector (or an MBR) in its system area
// as well as the ISO descriptors: it is the CD.
TEST_F(IsoImage, HybridOpensAsTheCd) {
  zktest::WriteWhole(Tree() / "CD.TXT", "on the cd");
  Make("-iso-level 2 -V HYBRID");
  const fs::path floppy = dir_.path() / "floppy.img";
  zktest::ChildResult made = zktest::RunChild({.argv = {"mkfs.fat", "-C", floppy.string(), "1440"}});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  std::string bytes = zktest::ReadWhole(Image());
  bytes.replace(0, 512, zktest::ReadWhole(floppy).substr(0, 512));
  zktest::WriteWhole(Image(), bytes);
  auto drive = MustOpen(Image());
  ASSERT_TRUE(drive);
  std::string label;
  drive->Label(&label);
  EXPECT_EQ(label, "HYBRID");
  EXPECT_EQ(Get(*drive, "CD.TXT"), "on the cd");

  // An MBR with a FAT16 partition, as isohybrid writes one.
  std::string mbr(512, '\0');
  mbr[446] = static_cast<char>(0x80);
  mbr[446 + 4] = 0x06;
  mbr[446 + 8] = 0;  // starts at sector 0, as isohybrid's does
  mbr[446 + 12] = static_cast<char>(bytes.size() / 512 & 0xFF);
  mbr[446 + 13] = static_cast<char>(bytes.size() / 512 >> 8 & 0xFF);
  mbr[510] = 0x55;
  mbr[511] = static_cast<char>(0xAA);
  bytes.replace(0, 512, mbr);
  zktest::WriteWhole(Image(), bytes);
  drive = MustOpen(Image());
  ASSERT_TRUE(drive);
  EXPECT_EQ(Get(*drive, "CD.TXT"), "on the cd");
}

// Damage found at start refuses the image with its reason.
TEST_F(IsoImage, DamagedDescriptorsAndRootAreRefused) {
  zktest::WriteWhole(Tree() / "A.TXT", "a");
  Make();
  const std::string good = zktest::ReadWhole(Image());
  struct Damage {
    const char* what;
    void (*apply)(std::string&);
    const char* reason;
  };
  const Damage damages[] = {
      {"block size", [](std::string& b) { b[kPvd + 128] = 0; b[kPvd + 129] = 2; },
       "logical block size 512 is not supported"},
      {"no primary", [](std::string& b) { b[kPvd] = 2; }, "no primary volume descriptor"},
      {"second descriptor", [](std::string& b) { b[kPvd] = 2; b[kPvd + 2048 + 1] = 'X'; },
       "bad volume descriptor at sector 17"},
      {"volume size", [](std::string& b) { Put32Both(b, kPvd + 80, 0x7FFFFFFF); }, "the image is truncated"},
      {"root length", [](std::string& b) { b[kRootRecord] = 0; }, "bad root directory record"},
      {"root outside", [](std::string& b) { Put32Both(b, kRootRecord + 2, 0x00FFFFFF); },
       "bad root directory record: its extent lies outside the volume"},
      {"root size", [](std::string& b) { Put32Both(b, kRootRecord + 10, 0); }, "bad root directory record: size 0"},
      {"root a file", [](std::string& b) { b[kRootRecord + 25] = 0; }, "bad root directory record: not a directory"},
      {"root elsewhere", [](std::string& b) { Put32Both(b, kRootRecord + 2, 17); },
       "bad root directory: it does not begin with its own record"},
      {"truncated", [](std::string& b) { b.resize(kPvd + 2048 * 3); }, "the image is truncated"},
      {"cut in the descriptors", [](std::string& b) { b.resize(kPvd + 100); }, nullptr},
  };
  for (const Damage& damage : damages) {
    std::string bytes = good;
    damage.apply(bytes);
    zktest::WriteWhole(Image(), bytes);
    const std::string reason = Refusal(Image());
    if (damage.reason) {
      EXPECT_EQ(reason.rfind(std::string("a damaged CD image (ISO 9660): ") + damage.reason, 0), 0u)
          << damage.what << ": " << reason;
    } else {
      EXPECT_FALSE(reason.empty()) << damage.what;
    }
  }
}

// Damage found later gives a read fault or a general failure for what it
// touches, and the rest of the CD reads on.
TEST_F(IsoImage, DamageFoundLaterIsAClearError) {
  zktest::WriteWhole(Tree() / "GOOD.TXT", "good");
  zktest::WriteWhole(Tree() / "LOOP" / "X.TXT", "x");
  zktest::WriteWhole(Tree() / "OUT" / "Y.TXT", "y");
  zktest::WriteWhole(Tree() / "PAST.TXT", "past the end");
  zktest::WriteWhole(Tree() / "SHORT" / "Z.TXT", "z");
  Make();
  std::string bytes = zktest::ReadWhole(Image());
  const std::uint32_t root = Get32(bytes, kRootRecord + 2);
  // LOOP points back at the root; OUT lies past the image's end; PAST.TXT's
  // data too; SHORT's first record after ".." is shorter than a record can be.
  Put32Both(bytes, FindRecord(bytes, "LOOP") + 2, root);
  Put32Both(bytes, FindRecord(bytes, "OUT") + 2, 0x00F00000);
  Put32Both(bytes, FindRecord(bytes, "PAST.TXT;1") + 2, 0x00F00000);
  const std::size_t z = FindRecord(bytes, "Z.TXT;1");
  bytes[z] = 20;
  zktest::WriteWhole(Image(), bytes);

  auto drive = MustOpen(Image());
  ASSERT_TRUE(drive);
  int error = 0;
  List(*drive, "LOOP", &error);
  EXPECT_EQ(error, kDosGeneralFailure);
  DirectoryIdentity identity;
  EXPECT_EQ(drive->GetDirectoryIdentity(Dir("LOOP\\LOOP"), &identity), kDosGeneralFailure);
  List(*drive, "OUT", &error);
  EXPECT_EQ(error, kDosReadFault);
  std::unique_ptr<DriveFile> file;
  EXPECT_EQ(drive->Open(At("OUT\\Y.TXT"), kOpenRead, &file), kDosReadFault);
  Get(*drive, "PAST.TXT", &error);
  EXPECT_EQ(error, kDosReadFault);
  List(*drive, "SHORT", &error);
  EXPECT_EQ(error, kDosGeneralFailure);
  EXPECT_EQ(Get(*drive, "GOOD.TXT"), "good");
}

// The parts of a multi-extent file are read as one file.
TEST_F(IsoImage, MultiExtentFilesAreJoined) {
  zktest::WriteWhole(Tree() / "P1.BIN", std::string(3000, 'a'));
  zktest::WriteWhole(Tree() / "P2.BIN", std::string(1000, 'b'));
  Make();
  std::string bytes = zktest::ReadWhole(Image());
  // P1's record says another part follows; P2's record becomes that part.
  const std::size_t first = FindRecord(bytes, "P1.BIN;1");
  bytes[first + 25] = static_cast<char>(bytes[first + 25] | 0x80);
  bytes[FindRecord(bytes, "P2.BIN;1") + 33 + 1] = '1';
  zktest::WriteWhole(Image(), bytes);
  auto drive = MustOpen(Image());
  ASSERT_TRUE(drive);
  EXPECT_EQ(Names(List(*drive, "")), "CDROM P1.BIN");
  EXPECT_EQ(List(*drive, "")[1].size, 4000u);
  EXPECT_EQ(Get(*drive, "P1.BIN"), std::string(3000, 'a') + std::string(1000, 'b'));
}

}  // namespace
