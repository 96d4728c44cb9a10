// The contract every kind of drive keeps under the DOS rules: one table of
// operations and refusals with the DOS result a program gets, run through
// the DOS services over the same small tree as a host directory, a FAT
// image, a CD image and a FAT image without write permission. A read-only
// kind answers every change with its own error, stated once in the list
// of kinds; where kinds rightly differ, the row says so and why. Every row
// starts from a fresh copy of the medium; a refusal, and anything at all
// on a read-only kind, leaves the medium as it was, and a FAT image stays
// clean to fsck.fat whatever the row did.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "tests/support/files.h"
#include "tests/support/judges/fat_tools.h"
#include "tests/support/find_helpers.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

using namespace host::dos;
namespace fs = std::filesystem;
using fattest::MustRun;
using fattest::Quote;
using zktest::ReadWhole;
using zktest::WriteWhole;

enum class Kind { kHostDirectory, kFatImage, kCdImage, kProtectedFat };

struct KindInfo {
  Kind kind;
  const char* name;
  // What every change gets on a read-only kind; kDosOk on a writable one.
  int changeError;
};

const KindInfo kKinds[] = {
    {Kind::kHostDirectory, "HostDirectory", kDosOk},
    {Kind::kFatImage, "FatImage", kDosOk},
    {Kind::kCdImage, "CdImage", kDosWriteProtect},
    {Kind::kProtectedFat, "WriteProtectedFatImage", kDosWriteProtect},
};

bool IsFat(Kind kind) { return kind == Kind::kFatImage || kind == Kind::kProtectedFat; }

// 2000-06-15 13:45:30 UTC: even seconds, which a DOS stamp can hold.
constexpr time_t kWhen = 961076730;

// The tree every kind holds:
//   DIR\            empty
//   FULL\X.TXT      "x"
//   FILE.TXT        "hello world", dated kWhen
//   RO.TXT          "read only", read-only
//   longfilename.text  "long name": reached by its short name
void MakeTree(const fs::path& root) {
  fs::create_directories(root / "DIR");
  fs::create_directories(root / "FULL");
  WriteWhole(root / "FULL" / "X.TXT", "x");
  WriteWhole(root / "FILE.TXT", "hello world");
  WriteWhole(root / "RO.TXT", "read only");
  WriteWhole(root / "longfilename.text", "long name");
  struct utimbuf times {kWhen, kWhen};
  ASSERT_EQ(::utime((root / "FILE.TXT").c_str(), &times), 0);
  ASSERT_EQ(::chmod((root / "RO.TXT").c_str(), 0444), 0);
}

// A DOS stamp as text, "2000-06-15 13:45:30".
std::string StampText(std::uint16_t time, std::uint16_t date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return text;
}

// kWhen as every kind shows it: in the host's local time.
std::string WhenText() {
  std::tm local{};
  time_t when = kWhen;
  localtime_r(&when, &local);
  return StampText(static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2)),
                   static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday));
}

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// Everything of a medium that a change could touch: an image's bytes, or
// every entry below a host directory with its mode and bytes.
std::string Snapshot(const fs::path& medium) {
  if (!fs::is_directory(medium)) return ReadWhole(medium);
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(medium)) {
    std::string line = fs::relative(entry.path(), medium).generic_string() + " " +
                       Hex(static_cast<unsigned>(entry.status().permissions()) & 0777);
    if (entry.is_regular_file()) line += " " + ReadWhole(entry.path());
    entries.insert(line);
  }
  std::string all;
  for (const std::string& line : entries) all += line + "\n";
  return all;
}

// The steps of a row, through the DOS services of drive A:.

int OpenClose(Dos& dos, const char* path, int access) {
  int handle = 0;
  int rc = dos.Open(path, access, &handle);
  if (rc == kDosOk) dos.Close(handle);
  return rc;
}

// Opens `path` for reading and writing and hands the handle to `step`,
// whose status is the row's; the file is closed after.
int WithOpen(Dos& dos, const char* path, const std::function<int(int)>& step) {
  int handle = 0;
  int rc = dos.Open(path, kOpenReadWrite, &handle);
  if (rc != kDosOk) return rc;
  rc = step(handle);
  int closed = dos.Close(handle);
  return rc != kDosOk ? rc : closed;
}

std::string Attributes(Dos& dos, const char* path) {
  std::uint8_t attrib = 0;
  int rc = dos.GetAttributes(path, &attrib);
  return rc == kDosOk ? Hex(attrib) : "<error " + std::to_string(rc) + ">";
}

// The names a search finds, sorted: the kinds give them in their own
// directory order, which their own tests hold. Names holding `skip` are
// left out.
std::string FoundNames(Dos& dos, const char* pattern, std::uint16_t attrib, int* rc, const char* skip = nullptr) {
  std::vector<std::string> names = Names(FindAll(dos, pattern, attrib, rc));
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names)
    if (!skip || name.find(skip) == std::string::npos) text += (text.empty() ? "" : " ") + name;
  return text;
}

void PrintTo(const KindInfo& info, std::ostream* out) { *out << info.name; }

// A batch copy's watcher that lets every job go on.
class GoOnWatch : public CopyWatch {
 public:
  bool Starting(std::size_t) override { return true; }
  bool Copied(std::size_t, std::uint32_t) override { return true; }
};

using Step = std::function<int(Dos&, std::string* seen)>;

// Where a kind's answer rightly differs from the row's.
struct Differ {
  std::vector<Kind> kinds;
  int result;
  std::string seen;
  const char* reason;
};

struct Row {
  const char* what;
  // A change: a read-only kind answers its change error, and nothing seen.
  bool change;
  int result;
  // What the step saw or left behind, as it reports it ("" when it failed,
  // unless it found something wrong on the way).
  std::string seen;
  Step step;
  std::vector<Differ> differs = {};
};

std::vector<Row> Rows() {
  const std::vector<Kind> kCd = {Kind::kCdImage};
  const std::vector<Kind> kFats = {Kind::kFatImage, Kind::kProtectedFat};
  return {
      // Opening and reading.
      {"open a missing file", false, kDosFileNotFound, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "A:\\NONE.TXT", kOpenRead); }},
      {"open in a missing directory", false, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "A:\\NODIR\\A.TXT", kOpenRead); }},
      {"open through a file", false, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "A:\\FILE.TXT\\A.TXT", kOpenRead); }},
      {"open a directory", false, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "A:\\DIR", kOpenRead); }},
      {"open the root", false, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "A:\\", kOpenRead); }},
      {"open a wildcard name", false, kDosFileNotFound, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "A:\\A*B", kOpenRead); }},
      {"open on an unmapped drive", false, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "Q:\\FILE.TXT", kOpenRead); }},
      {"open an empty path", false, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "", kOpenRead); }},
      {"open with access 3", false, kDosInvalidFunction, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "A:\\FILE.TXT", 3); }},
      {"read a file whole, in any case of its name", false, kDosOk, "hello world",
       [](Dos& dos, std::string* seen) -> int {
         *seen = ReadDos(dos, "a:/file.txt");
         return kDosOk;
       }},
      {"seek from the end, then read, length and time", false, kDosOk, "world 11 " + WhenText(),
       [](Dos& dos, std::string* seen) -> int {
         int handle = 0;
         int rc = dos.Open("A:\\FILE.TXT", kOpenRead, &handle);
         if (rc != kDosOk) return rc;
         std::int32_t position = 0, length = 0;
         char bytes[16] = {};
         std::uint32_t done = 0;
         std::uint16_t time = 0, date = 0;
         if ((rc = dos.Seek(handle, -5, kSeekEnd, &position)) == kDosOk &&
             (rc = dos.Read(handle, bytes, 16, &done)) == kDosOk && (rc = dos.FileLength(handle, &length)) == kDosOk &&
             (rc = dos.GetFileTime(handle, &time, &date)) == kDosOk)
           *seen = std::string(bytes, done) + " " + std::to_string(length) + " " + StampText(time, date);
         dos.Close(handle);
         return rc;
       }},
      {"seek before the start", false, kDosInvalidFunction, "",
       [](Dos& dos, std::string*) -> int {
         int handle = 0;
         int rc = dos.Open("A:\\FILE.TXT", kOpenRead, &handle);
         if (rc != kDosOk) return rc;
         std::int32_t position = 0;
         rc = dos.Seek(handle, -1, kSeekSet, &position);
         dos.Close(handle);
         return rc;
       }},
      {"read past the end", false, kDosOk, "0",
       [](Dos& dos, std::string* seen) -> int {
         int handle = 0;
         int rc = dos.Open("A:\\FILE.TXT", kOpenRead, &handle);
         if (rc != kDosOk) return rc;
         std::int32_t position = 0;
         char bytes[4];
         std::uint32_t done = 99;
         if ((rc = dos.Seek(handle, 100, kSeekSet, &position)) == kDosOk &&
             (rc = dos.Read(handle, bytes, 4, &done)) == kDosOk)
           *seen = std::to_string(done);
         dos.Close(handle);
         return rc;
       }},
      {"close a handle twice", false, kDosInvalidHandle, "",
       [](Dos& dos, std::string*) -> int {
         int handle = 0;
         int rc = dos.Open("A:\\FILE.TXT", kOpenRead, &handle);
         if (rc != kDosOk) return rc;
         if ((rc = dos.Close(handle)) != kDosOk) return rc;
         return dos.Close(handle);
       }},
      {"write through a handle opened to read", false, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int {
         int handle = 0;
         int rc = dos.Open("A:\\FILE.TXT", kOpenRead, &handle);
         if (rc != kDosOk) return rc;
         std::uint32_t done = 0;
         rc = dos.Write(handle, "x", 1, &done);
         dos.Close(handle);
         return rc;
       }},
      {"a long name is reached by its short name", false, kDosOk, "1 long name",
       [](Dos& dos, std::string* seen) -> int {
         int rc = kDosOk;
         std::vector<Found> found = FindAll(dos, "A:\\*.TEX", 0, &rc);
         if (rc != kDosOk) return rc;
         *seen = std::to_string(found.size()) + " " + ReadDos(dos, ("A:\\" + found[0].name).c_str());
         return kDosOk;
       }},

      // Searching.
      {"find the files", false, kDosOk, "FILE.TXT RO.TXT",
       [](Dos& dos, std::string* seen) -> int {
         int rc = kDosOk;
         *seen = FoundNames(dos, "A:\\*.TXT", 0, &rc);
         return rc;
       }},
      {"find files and directories", false, kDosOk, "DIR FILE.TXT FULL RO.TXT",
       [](Dos& dos, std::string* seen) -> int {
         int rc = kDosOk;
         // The long name's short name is each kind's own: a row of its own has it.
         *seen = FoundNames(dos, "A:\\*.*", kAttrDirectory, &rc, ".TEX");
         return rc;
       }},
      {"find below a directory, dots first", false, kDosOk, ". .. X.TXT",
       [](Dos& dos, std::string* seen) -> int {
         int rc = kDosOk;
         for (const std::string& name : Names(FindAll(dos, "A:\\FULL\\*.*", kAttrDirectory, &rc)))
           *seen += (seen->empty() ? "" : " ") + name;
         return rc;
       }},
      {"find in a missing directory", false, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int {
         int rc = kDosOk;
         FindAll(dos, "A:\\NODIR\\*.*", 0, &rc);
         return rc;
       }},
      {"find what is not there", false, kDosFileNotFound, "",
       [](Dos& dos, std::string*) -> int {
         int rc = kDosOk;
         FindAll(dos, "A:\\*.NO", 0, &rc);
         return rc;
       }},
      {"find next after the last", false, kDosNoMoreFiles, "",
       [](Dos& dos, std::string*) -> int {
         FindData data{};
         int rc = dos.FindFirst("A:\\FILE.TXT", 0, &data);
         return rc != kDosOk ? rc : dos.FindNext(&data);
       }},
      {"find the label", false, kDosOk, "ZKLABEL",
       [](Dos& dos, std::string* seen) -> int {
         int rc = kDosOk;
         *seen = FoundNames(dos, "A:\\*.*", kAttrVolume, &rc);
         return rc;
       },
       {{{Kind::kHostDirectory}, kDosFileNotFound, "", "a host directory has no volume label"}}},
      {"the label of the disk in the drive", false, kDosOk, "ZKLABEL",
       [](Dos& dos, std::string* seen) -> int {
         DiskMember member{};
         int rc = dos.GetDiskMember(0, 1, &member);
         if (rc == kDosOk) *seen = member.label;
         return rc;
       },
       {{{Kind::kHostDirectory}, kDosOk, "", "a host directory has no volume label"}}},

      // Attributes, directories and the drive.
      {"attributes of the root", false, kDosOk, Hex(kAttrDirectory),
       [](Dos& dos, std::string* seen) -> int {
         *seen = Attributes(dos, "A:\\");
         return kDosOk;
       },
       {{kCd, kDosOk, Hex(kAttrDirectory | kAttrReadOnly), "everything on a CD is read-only"}}},
      {"attributes of a directory", false, kDosOk, Hex(kAttrDirectory),
       [](Dos& dos, std::string* seen) -> int {
         *seen = Attributes(dos, "A:\\DIR");
         return kDosOk;
       },
       {{kCd, kDosOk, Hex(kAttrDirectory | kAttrReadOnly), "everything on a CD is read-only"}}},
      {"attributes of a plain and a read-only file", false, kDosOk, Hex(0) + " " + Hex(kAttrReadOnly),
       [](Dos& dos, std::string* seen) -> int {
         *seen = Attributes(dos, "A:\\FILE.TXT") + " " + Attributes(dos, "A:\\RO.TXT");
         return kDosOk;
       },
       {{kFats, kDosOk, Hex(kAttrArchive) + " " + Hex(kAttrReadOnly | kAttrArchive),
         "a FAT volume keeps the archive bit its writer set"},
        {kCd, kDosOk, Hex(kAttrReadOnly) + " " + Hex(kAttrReadOnly), "everything on a CD is read-only"}}},
      {"attributes of a missing file", false, kDosFileNotFound, "",
       [](Dos& dos, std::string*) -> int {
         std::uint8_t attrib = 0;
         return dos.GetAttributes("A:\\NONE.TXT", &attrib);
       }},
      {"change into a directory", false, kDosOk, "DIR hello world",
       [](Dos& dos, std::string* seen) -> int {
         int rc = dos.ChangeDirectory("a:\\dir");
         char current[65] = {};
         if (rc == kDosOk && (rc = dos.GetCurrentDirectory(0, current, sizeof current)) == kDosOk)
           *seen = std::string(current) + " " + ReadDos(dos, "A:..\\FILE.TXT");
         return rc;
       }},
      {"change into a file", false, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int { return dos.ChangeDirectory("A:\\FILE.TXT"); }},
      {"change into a missing directory", false, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int { return dos.ChangeDirectory("A:\\DIR\\NONE"); }},
      {"identity of a file", false, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int {
         DirectoryIdentity identity;
         return dos.GetDirectoryIdentity("A:\\FILE.TXT", &identity);
       }},
      {"free space", false, kDosOk, "some free",
       [](Dos& dos, std::string* seen) -> int {
         DriveInfo info{};
         int rc = dos.GetDriveInfo(0, &info);
         if (rc != kDosOk) return rc;
         const std::uint32_t cluster = info.bytesPerCluster;
         *seen = info.freeBytes ? "some free" : "none free";
         if (cluster < 512 || (cluster & (cluster - 1)) != 0) *seen += ", an odd cluster " + std::to_string(cluster);
         if (info.freeBytes > info.totalBytes) *seen += ", more free than the total";
         return kDosOk;
       },
       {{kCd, kDosOk, "none free", "a CD has no room to write in"}}},
      {"copy a file to another drive", false, kDosOk, "1 hello world",
       [](Dos& dos, std::string* seen) -> int {
         const CopyJob job{"A:\\FILE.TXT", "C:\\COPY.TXT"};
         GoOnWatch watch;
         CopyOutcome outcome = dos.CopyFiles(&job, 1, watch);
         if (outcome.error != kDosOk) return outcome.error;
         *seen = std::to_string(outcome.done) + " " + ReadDos(dos, "C:\\COPY.TXT");
         return kDosOk;
       }},

      // Changes the rules refuse before any kind is asked: the same on
      // every kind.
      {"create a label", false, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int {
         int handle = 0;
         return dos.Create("A:\\LABEL", kAttrVolume, &handle);
       }},
      {"create the root", false, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int {
         int handle = 0;
         return dos.Create("A:\\", 0, &handle);
       }},
      {"delete the root", false, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.Delete("A:\\"); }},
      {"remove the root", false, kDosCurrentDirectory, "",
       [](Dos& dos, std::string*) -> int { return dos.RemoveDirectory("A:\\"); }},
      {"remove the current directory", false, kDosCurrentDirectory, "",
       [](Dos& dos, std::string*) -> int {
         int rc = dos.ChangeDirectory("A:\\DIR");
         return rc != kDosOk ? rc : dos.RemoveDirectory("A:\\DIR");
       }},
      {"attributes of the root set", false, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.SetAttributes("A:\\", 0); }},
      {"rename to another drive", false, kDosNotSameDevice, "",
       [](Dos& dos, std::string*) -> int { return dos.Rename("A:\\FILE.TXT", "C:\\FILE.TXT"); }},

      // Changes.
      {"create a file and write it", true, kDosOk, "3 new",
       [](Dos& dos, std::string* seen) -> int {
         int handle = 0;
         int rc = dos.Create("a:\\new.txt", 0, &handle);
         if (rc != kDosOk) return rc;
         std::uint32_t done = 0;
         rc = dos.Write(handle, "new", 3, &done);
         int closed = dos.Close(handle);
         if (rc == kDosOk && closed == kDosOk) *seen = std::to_string(done) + " " + ReadDos(dos, "A:\\NEW.TXT");
         return rc != kDosOk ? rc : closed;
       }},
      {"create over a file empties it", true, kDosOk, "0",
       [](Dos& dos, std::string* seen) -> int {
         int handle = 0;
         int rc = dos.Create("A:\\FILE.TXT", 0, &handle);
         if (rc != kDosOk) return rc;
         std::int32_t length = -1;
         rc = dos.FileLength(handle, &length);
         dos.Close(handle);
         *seen = std::to_string(length);
         return rc;
       }},
      {"create over a read-only file", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int {
         int handle = 0;
         return dos.Create("A:\\RO.TXT", 0, &handle);
       }},
      {"create over a directory", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int {
         int handle = 0;
         return dos.Create("A:\\DIR", 0, &handle);
       }},
      {"create in a missing directory", true, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int {
         int handle = 0;
         return dos.Create("A:\\NODIR\\A.TXT", 0, &handle);
       }},
      {"open a file to write", true, kDosOk, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "A:\\FILE.TXT", kOpenWrite); },
       {{{Kind::kProtectedFat}, kDosOk, "", "DOS opens a file to write on a protected diskette; its writes fail"}}},
      {"open a read-only file to write", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return OpenClose(dos, "A:\\RO.TXT", kOpenWrite); },
       {{{Kind::kProtectedFat}, kDosAccessDenied, "",
         "a protected diskette opens files to write, so the file's own read-only bit answers"}}},
      {"write over the start of a file", true, kDosOk, "Jello world",
       [](Dos& dos, std::string* seen) -> int {
         std::uint32_t done = 0;
         int rc = WithOpen(dos, "A:\\FILE.TXT", [&](int handle) { return dos.Write(handle, "J", 1, &done); });
         if (rc == kDosOk) *seen = ReadDos(dos, "A:\\FILE.TXT");
         if (rc != kDosOk && done != 0) *seen = "refused, yet " + std::to_string(done) + " written";
         return rc;
       }},
      {"write past the end: the gap reads as zeros", true, kDosOk, std::string("hello world\0\0!", 14),
       [](Dos& dos, std::string* seen) -> int {
         int rc = WithOpen(dos, "A:\\FILE.TXT", [&](int handle) {
           std::int32_t position = 0;
           std::uint32_t done = 0;
           int sought = dos.Seek(handle, 13, kSeekSet, &position);
           return sought != kDosOk ? sought : dos.Write(handle, "!", 1, &done);
         });
         if (rc == kDosOk) *seen = ReadDos(dos, "A:\\FILE.TXT");
         return rc;
       }},
      {"set a file's date and time", true, kDosOk, "1994-06-15 13:45:30",
       [](Dos& dos, std::string* seen) -> int {
         const std::uint16_t time = (13 << 11) | (45 << 5) | 15, date = ((1994 - 1980) << 9) | (6 << 5) | 15;
         int rc = WithOpen(dos, "A:\\FILE.TXT", [&](int handle) { return dos.SetFileTime(handle, time, date); });
         if (rc != kDosOk) return rc;
         int handle = 0;
         std::uint16_t t = 0, d = 0;
         if ((rc = dos.Open("A:\\FILE.TXT", kOpenRead, &handle)) != kDosOk) return rc;
         rc = dos.GetFileTime(handle, &t, &d);
         dos.Close(handle);
         *seen = StampText(t, d);
         return rc;
       }},
      {"commit what was written", true, kDosOk, "Jello world",
       [](Dos& dos, std::string* seen) -> int {
         int rc = WithOpen(dos, "A:\\FILE.TXT", [&](int handle) {
           std::uint32_t done = 0;
           int wrote = dos.Write(handle, "J", 1, &done);
           return wrote != kDosOk ? wrote : dos.Commit(handle);
         });
         if (rc == kDosOk) *seen = ReadDos(dos, "A:\\FILE.TXT");
         return rc;
       }},
      {"delete a file", true, kDosOk, "<error 2>",
       [](Dos& dos, std::string* seen) -> int {
         int rc = dos.Delete("A:\\FILE.TXT");
         if (rc == kDosOk) *seen = ReadDos(dos, "A:\\FILE.TXT");
         return rc;
       }},
      {"delete a missing file", true, kDosFileNotFound, "",
       [](Dos& dos, std::string*) -> int { return dos.Delete("A:\\NONE.TXT"); }},
      {"delete a directory", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.Delete("A:\\DIR"); }},
      {"delete a read-only file", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.Delete("A:\\RO.TXT"); }},
      {"rename a file into another directory", true, kDosOk, "<error 2> hello world",
       [](Dos& dos, std::string* seen) -> int {
         int rc = dos.Rename("A:\\FILE.TXT", "a:\\full\\moved.txt");
         if (rc == kDosOk) *seen = ReadDos(dos, "A:\\FILE.TXT") + " " + ReadDos(dos, "A:\\FULL\\MOVED.TXT");
         return rc;
       }},
      {"rename a directory", true, kDosOk, "x",
       [](Dos& dos, std::string* seen) -> int {
         int rc = dos.Rename("A:\\FULL", "A:\\DIR\\INNER");
         if (rc == kDosOk) *seen = ReadDos(dos, "A:\\DIR\\INNER\\X.TXT");
         return rc;
       }},
      {"rename onto a file", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.Rename("A:\\FILE.TXT", "A:\\RO.TXT"); }},
      {"rename a missing file", true, kDosFileNotFound, "",
       [](Dos& dos, std::string*) -> int { return dos.Rename("A:\\NONE.TXT", "A:\\B.TXT"); }},
      {"rename into a missing directory", true, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int { return dos.Rename("A:\\FILE.TXT", "A:\\NODIR\\B.TXT"); }},
      {"rename a directory into itself", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.Rename("A:\\DIR", "A:\\DIR\\IN"); }},
      {"replace a file", true, kDosOk, "<error 2> x",
       [](Dos& dos, std::string* seen) -> int {
         int rc = dos.Replace("A:\\FULL\\X.TXT", "A:\\FILE.TXT");
         if (rc == kDosOk) *seen = ReadDos(dos, "A:\\FULL\\X.TXT") + " " + ReadDos(dos, "A:\\FILE.TXT");
         return rc;
       }},
      {"replace a read-only file", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.Replace("A:\\FILE.TXT", "A:\\RO.TXT"); }},
      {"make a directory", true, kDosOk, "0x10",
       [](Dos& dos, std::string* seen) -> int {
         int rc = dos.MakeDirectory("a:\\dir\\new");
         if (rc == kDosOk) *seen = Attributes(dos, "A:\\DIR\\NEW");
         return rc;
       }},
      {"make an existing directory", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.MakeDirectory("A:\\DIR"); }},
      {"make a directory over a file", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.MakeDirectory("A:\\FILE.TXT"); }},
      {"make a directory in a missing one", true, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int { return dos.MakeDirectory("A:\\NODIR\\NEW"); }},
      {"remove an empty directory", true, kDosOk, "<error 2>",
       [](Dos& dos, std::string* seen) -> int {
         int rc = dos.RemoveDirectory("A:\\DIR");
         if (rc == kDosOk) *seen = Attributes(dos, "A:\\DIR");
         return rc;
       }},
      {"remove a full directory", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.RemoveDirectory("A:\\FULL"); }},
      {"remove a file as a directory", true, kDosPathNotFound, "",
       [](Dos& dos, std::string*) -> int { return dos.RemoveDirectory("A:\\FILE.TXT"); }},
      {"make a file read-only", true, kDosOk, "0x01 5",
       [](Dos& dos, std::string* seen) -> int {
         int rc = dos.SetAttributes("A:\\FILE.TXT", kAttrReadOnly);
         if (rc == kDosOk)
           *seen = Attributes(dos, "A:\\FILE.TXT") + " " + std::to_string(OpenClose(dos, "A:\\FILE.TXT", kOpenWrite));
         return rc;
       }},
      {"attributes of a missing file set", true, kDosFileNotFound, "",
       [](Dos& dos, std::string*) -> int { return dos.SetAttributes("A:\\NONE.TXT", 0); }},
      {"a file made a directory", true, kDosAccessDenied, "",
       [](Dos& dos, std::string*) -> int { return dos.SetAttributes("A:\\FILE.TXT", kAttrDirectory); }},
      {"copy a file within the drive", true, kDosOk, "1 hello world",
       [](Dos& dos, std::string* seen) -> int {
         const CopyJob job{"A:\\FILE.TXT", "A:\\DIR\\COPY.TXT"};
         GoOnWatch watch;
         CopyOutcome outcome = dos.CopyFiles(&job, 1, watch);
         if (!outcome.leftBehind.empty()) *seen = "left behind " + outcome.leftBehind;
         if (outcome.error != kDosOk) return outcome.error;
         *seen = std::to_string(outcome.done) + " " + ReadDos(dos, "A:\\DIR\\COPY.TXT");
         return kDosOk;
       }},
  };
}

class DriveKindContract : public ::testing::TestWithParam<KindInfo> {
 protected:
  void SetUp() override {
    tree_ = dir_.path() / "tree";
    MakeTree(tree_);
    const Kind kind = GetParam().kind;
    if (IsFat(kind)) {
      master_ = fattest::MakeImage(dir_.path(), "master.img", 720, "-n ZKLABEL");
      const std::string image = Quote(master_);
      MustRun("mmd -i " + image + " ::/DIR ::/FULL");
      for (const char* name : {"FILE.TXT", "RO.TXT", "longfilename.text"})
        MustRun("mcopy -m -i " + image + " " + Quote(tree_ / name) + " ::/");
      MustRun("mcopy -m -i " + image + " " + Quote(tree_ / "FULL" / "X.TXT") + " ::/FULL/");
      MustRun("mattrib -i " + image + " +r ::/RO.TXT");
    } else if (kind == Kind::kCdImage) {
      master_ = dir_.path() / "master.iso";
      MustRun("genisoimage -quiet -iso-level 2 -V ZKLABEL -o " + Quote(master_) + " " + Quote(tree_));
    }
  }

  // A fresh copy of the medium for row `n`.
  fs::path Fresh(std::size_t n) {
    const Kind kind = GetParam().kind;
    fs::path medium = dir_.path() / ("row" + std::to_string(n));
    if (kind == Kind::kHostDirectory) {
      MakeTree(medium);
      return medium;
    }
    fs::copy_file(master_, medium);
    fs::permissions(medium, kind == Kind::kProtectedFat ? fs::perms(0444) : fs::perms(0644));
    return medium;
  }

  TempDir dir_;
  fs::path tree_;
  fs::path master_;
};

TEST_P(DriveKindContract, EveryOperationGivesTheDosResult) {
  const KindInfo info = GetParam();
  const std::vector<Row> rows = Rows();
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const Row& row = rows[n];
    SCOPED_TRACE(row.what);
    int result = row.result;
    std::string seen = row.seen;
    if (row.change && info.changeError != kDosOk) {
      result = info.changeError;
      seen.clear();
    }
    for (const Differ& differ : row.differs) {
      if (std::find(differ.kinds.begin(), differ.kinds.end(), info.kind) == differ.kinds.end()) continue;
      result = differ.result;
      seen = differ.seen;
    }
    const fs::path medium = Fresh(n);
    const std::string before = Snapshot(medium);
    {
      VirtualPc pc;
      pc.MapDrive('A', medium);
      pc.Boot();
      std::string got;
      EXPECT_EQ(row.step(pc.dos(), &got), result);
      EXPECT_EQ(got, seen);
    }
    // A refusal changes nothing, and a read-only kind never changes.
    if (!row.change || result != kDosOk || info.changeError != kDosOk) {
      EXPECT_EQ(Snapshot(medium), before);
    }
    if (IsFat(info.kind)) fattest::ExpectClean(medium);
  }
}

// One identity per directory, the same each time it is asked; an image's
// are never a host directory's, a host directory's are the host's own.
TEST_P(DriveKindContract, EachDirectoryHasOneIdentity) {
  const KindInfo info = GetParam();
  const fs::path medium = Fresh(0);
  VirtualPc pc;
  pc.MapDrive('A', medium);
  pc.Boot();
  DirectoryIdentity root, sub, again;
  ASSERT_EQ(pc.dos().GetDirectoryIdentity("A:\\", &root), kDosOk);
  ASSERT_EQ(pc.dos().GetDirectoryIdentity("A:\\DIR", &sub), kDosOk);
  ASSERT_EQ(pc.dos().GetDirectoryIdentity("a:\\full\\..\\dir", &again), kDosOk);
  EXPECT_EQ(sub, again);
  EXPECT_FALSE(root == sub);
  struct stat host {};
  ASSERT_EQ(::stat(dir_.path().c_str(), &host), 0);
  if (info.kind == Kind::kHostDirectory) {
    struct stat dir {};
    ASSERT_EQ(::stat((medium / "DIR").c_str(), &dir), 0);
    EXPECT_EQ(sub, (DirectoryIdentity{static_cast<std::uint64_t>(dir.st_dev), static_cast<std::uint64_t>(dir.st_ino)}));
  } else {
    EXPECT_NE(root.device, static_cast<std::uint64_t>(host.st_dev));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DriveKindContract, ::testing::ValuesIn(kKinds),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zktest
