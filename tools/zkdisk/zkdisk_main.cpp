// zkdisk: makes and fills FAT diskette and hard-disk images over the same
// drive code the programs run on, and checks them.
//
// Exit status: 0 done (check: clean), 1 failed (check: problems found),
// 2 bad arguments or an image that cannot be used at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/dir_entry.h"
#include "host/dos/kinds/fat_image/fat/format.h"
#include "host/dos/kinds/fat_image/fat/volume.h"
#include "host/dos/kinds/fat_image/fat/volume_check.h"
#include "host/dos/kinds/image/image_open.h"
#include "host/dos/drive/quoted_text.h"
#include "host/dos/calls/unique_fd.h"
#include "tools/zkdisk/image_check.h"
#include "zkmedia/version.h"

namespace fs = std::filesystem;
using host::dos::fat::EntryInfo;
using host::dos::fat::File;
using host::dos::fat::Volume;
using host::dos::ImageAccess;
using host::dos::ImageOpenStatus;
using host::dos::OpenedImage;
using host::dos::UniqueFd;

namespace {

// Zero has to stay the success value: the functions below hand back these statuses and their
// callers stop on anything nonzero, as in `if (int status = ...) return status`.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUnusable = 2;

const char kUsage[] =
    "usage: zkdisk format FILE SIZE [--label NAME] [--whole]\n"
    "       zkdisk put FILE HOSTDIR [DOSDIR]\n"
    "       zkdisk ls FILE [DOSDIR] [-r]\n"
    "       zkdisk get FILE DOSPATH HOSTDIR [--overwrite]\n"
    "       zkdisk check FILE\n"
    "SIZE: 160K 180K 320K 360K 720K 1.2M 1.44M 1.68M 2.88M (diskettes),\n"
    "      5M to 2047M (a FAT16 hard disk; an MBR with one partition unless --whole)\n"
    "put writes each file as ~ZKPUT.TMP in its directory and then puts it in place:\n"
    "  replacing a file needs room for both, or it is refused before anything is written.\n"
    "get creates files below HOSTDIR only, never following a link there; names on the\n"
    "  image that are not DOS 8.3 names are skipped, and so are files that exist unless\n"
    "  --overwrite (which removes the file or link first).\n"
    "An image is locked while zkdisk works on it: exclusively to write (format, put),\n"
    "  shared to read (ls, get, check). An image another program holds is refused\n"
    "  (exit 1); one without any write bit is never written (exit 2).\n";

// --help adds these to the usage text above, which stays the one place the
// command line is described.
const char kHelpTail[] =
    "\n"
    "Makes, fills, lists, reads and checks FAT12/FAT16 disk images.\n"
    "  --help      this text\n"
    "  --version   the program's version\n"
    "\n"
    "Exit status: 0 done (check: clean); 1 failed (a bad name, a missing file or\n"
    "directory, a full image, an image in use, a name or file get skipped; check:\n"
    "findings, damage or not); 2 bad arguments, an unknown size, or an image that\n"
    "is not a usable FAT12/FAT16 volume, cannot be written, or (put) is damaged.\n"
    "More: man zkdisk.\n";

// Returns the status as well as printing, so that a caller can end with `return Usage()`.
int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUnusable;
}

int Help() {
  std::fputs(kUsage, stdout);
  std::fputs(kHelpTail, stdout);
  return kExitOk;
}

int Version() {
  std::printf("zkdisk (zkmedia) %s\n", ZK_PROJECT_VERSION);
  return kExitOk;
}

// Messages go to stderr, which keeps stdout for listings and the lines of a check.
void Fail(const std::string& subject, const std::string& text) {
  std::fprintf(stderr, "zkdisk: %s: %s\n", subject.c_str(), text.c_str());
}

// Turns an error of the drive code into words; a code without a case here still gives a printable
// text.
const char* ErrorText(int error) {
  switch (error) {
    case host::dos::kDosFileNotFound: return "not found";
    case host::dos::kDosPathNotFound: return "directory not found";
    case host::dos::kDosAccessDenied: return "access denied";
    case host::dos::kDosWriteProtect: return "the image is read-only";
    case host::dos::kDosNotReady: return "not ready";
    case host::dos::kDosWriteFault: return "write fault";
    case host::dos::kDosReadFault: return "read fault";
    case host::dos::kDosDiskFull: return "the image is full";
    case host::dos::kDosGeneralFailure: return "general failure";
    default: return "failed";
  }
}

// The name a put writes each file under before it takes the file's own
// name, in the file's directory; a kill may leave it there.
constexpr char kPutTemporary[] = "~ZKPUT.TMP";

// The image opened and locked as `access` needs it; false (the error told,
// *status the exit status) when it is in use or cannot be used.
bool OpenLocked(const std::string& image, ImageAccess access, OpenedImage* out, int* status) {
  std::string reason;
  switch (host::dos::OpenImage(image, access, out, &reason)) {
    case ImageOpenStatus::kOpened:
      return true;
    case ImageOpenStatus::kInUse:
      Fail(image, reason);
      *status = kExitFailed;
      return false;
    case ImageOpenStatus::kMissing:
      Fail(image, "no such file");
      break;
    case ImageOpenStatus::kReadOnly:
      Fail(image, "cannot be written");
      break;
    case ImageOpenStatus::kFailed:
      Fail(image, reason);
      break;
  }
  *status = kExitUnusable;
  return false;
}

// The volume in an image, locked for the run; null (the error told, *status
// the exit status) when it is in use or unusable.
std::unique_ptr<Volume> OpenVolume(const std::string& image, bool writable, int* status) {
  OpenedImage opened;
  if (!OpenLocked(image, writable ? ImageAccess::kWrite : ImageAccess::kRead, &opened, status)) return nullptr;
  auto io = host::dos::fat::MakeImageIo(std::move(opened.fd), opened.size, opened.writable);
  std::unique_ptr<Volume> volume;
  std::string reason;
  if (Volume::Open(std::move(io), &volume, &reason) != host::dos::kDosOk) {
    Fail(image, "not a usable FAT image: " + reason);
    *status = kExitUnusable;
    return nullptr;
  }
  // Written to, a damaged volume would spread its damage to other files.
  if (writable && volume->DamageFound()) {
    std::string found = host::dos::fat::DamageSummary(
        *volume->DamageFound(), [](const std::string& name) { return host::dos::EscapeName(name); });
    Fail(image, "is damaged (" + found + "); not written: run fsck.fat");
    *status = kExitUnusable;
    return nullptr;
  }
  return volume;
}

// A DOS path as listings and messages show it: from the root, its names'
// terminal controls escaped.
std::string Shown(const std::string& dosPath) { return "\\" + host::dos::EscapeName(dosPath); }

// A DOS path as the volume takes it: '\' between components, none leading.
std::string DosPath(std::string path) {
  // Slashes are turned first so that the trimming has one separator to look for: "/a/b/" becomes
  // "\a\b\" and then "a\b". A path of separators alone ends up empty, which is how the root is
  // written in the rest of this code.
  std::replace(path.begin(), path.end(), '/', '\\');
  while (!path.empty() && path.front() == '\\') path.erase(0, 1);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// An empty `dir` is the root, and adding the separator there would give the leading '\' that
// DosPath takes off.
std::string Join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "\\" + name; }

// Packs local time into the two DOS words: hour, minute and half seconds in 5, 6 and 5 bits, then
// years since 1980, month and day in 7, 4 and 5. For 2024-03-15 13:45:30 the time is 13<<11 |
// 45<<5 | 15 = 28079 and the date 44<<9 | 3<<5 | 15 = 22639.
void DosStamp(std::time_t when, std::uint16_t* time, std::uint16_t* date) {
  std::tm local{};
  localtime_r(&when, &local);
  int year = local.tm_year + 1900;
  // Seven bits of year reach from 1980 to 2107. A time outside is clamped to the first or last
  // moment the format can hold, because a year such as 1979 would give a negative offset and spoil
  // the other fields.
  if (year < 1980) {
    *time = 0;
    *date = (1 << 5) | 1;
    return;
  }
  if (year > 2107) {
    *time = (23 << 11) | (59 << 5) | 29;
    *date = (127 << 9) | (12 << 5) | 31;
    return;
  }
  *time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  *date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

// The reverse of DosStamp, also in local time. Odd seconds do not survive the round trip, since 31
// is stored as 15 and comes back as 30. A date of zero gives month -1 and day 0, which mktime
// normalizes to 30 November 1979.
std::time_t HostTime(std::uint16_t time, std::uint16_t date) {
  std::tm local{};
  local.tm_year = (date >> 9) + 80;
  local.tm_mon = ((date >> 5) & 15) - 1;
  local.tm_mday = date & 31;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 63;
  local.tm_sec = (time & 31) * 2;
  // Leaves it to mktime to find out whether daylight saving applied on that date; a fixed 0 would
  // shift summer times by an hour.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// The directory part of a DOS path ("" for the root).
std::string Parent(const std::string& path) {
  std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Why a new entry at `path` could not be made. The DOS layer
// gives a full root directory, which cannot grow, as access denied, as DOS
// does; a directory needs a free cluster too.
std::string CreateFailure(Volume& volume, const std::string& path, int error, bool directory) {
  EntryInfo there;
  if (error == host::dos::kDosAccessDenied && Parent(path).empty() && volume.Stat(path, &there) != host::dos::kDosOk) {
    if (directory && volume.FreeBytes() < volume.ClusterBytes()) return ErrorText(host::dos::kDosDiskFull);
    return "the root directory is full";
  }
  return ErrorText(error);
}

// Makes every missing directory of a DOS path.
int MakeDirectories(Volume& volume, const std::string& path, std::string* failed, std::string* why) {
  std::string sofar;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    sofar = Join(sofar, path.substr(start, end - start));
    start = end + 1;
    EntryInfo info;
    *failed = sofar;
    int error = volume.Stat(sofar, &info);
    if (error == host::dos::kDosOk) {
      if (!(info.attrib & 0x10)) {
        *why = ErrorText(host::dos::kDosAccessDenied);
        return host::dos::kDosAccessDenied;
      }
      continue;
    }
    if (error != host::dos::kDosFileNotFound && error != host::dos::kDosPathNotFound) {
      *why = ErrorText(error);
      return error;
    }
    if ((error = volume.MakeDirectory(sofar))) {
      *why = CreateFailure(volume, sofar, error, true);
      return error;
    }
  }
  return host::dos::kDosOk;
}

// One host file or directory to go in, by its DOS path.
struct Item {
  fs::path host;
  // The full path from the image's root, in the form DosPath gives.
  std::string dos;
  bool directory;
};

// The deepest directory, in levels below the root, that a tree put on an
// image may hold: as deep as the listing and the check walk.
constexpr std::size_t kDeepestDirectory = 64;

std::size_t Levels(const std::string& dosPath) {
  return dosPath.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(dosPath.begin(), dosPath.end(), '\\'));
}

// The host tree below `dir` in name order, every name checked as an 8.3
// name and against the names already taken in its directory.
bool Gather(const fs::path& dir, const std::string& dosDir, std::vector<Item>* items) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) {
    Fail(dir.string(), "cannot be read: " + ec.message());
    return false;
  }
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  std::map<std::string, fs::path> taken;
  for (const fs::directory_entry& entry : entries) {
    std::string name = entry.path().filename().string();
    std::array<char, 11> stored;
    if (!host::dos::fat::ToShortName(name, &stored) || name == "." || name == "..") {
      Fail(entry.path().string(), "not a valid DOS 8.3 name");
      return false;
    }
    host::dos::fat::DirEntry probe;
    probe.SetShortName(stored);
    std::string dosName = probe.NameText();
    if (dosName == kPutTemporary) {
      Fail(entry.path().string(), std::string("the name put writes through (") + kPutTemporary + ")");
      return false;
    }
    auto [at, fresh] = taken.emplace(dosName, entry.path());
    if (!fresh) {
      Fail(entry.path().string(), "same DOS name " + dosName + " as " + at->second.string());
      return false;
    }
    bool isDir = entry.is_directory(ec);
    if (!isDir && !entry.is_regular_file(ec)) {
      Fail(entry.path().string(), "neither a regular file nor a directory");
      return false;
    }
    if (isDir && Levels(Join(dosDir, dosName)) > kDeepestDirectory) {
      Fail(entry.path().string(), "more than " + std::to_string(kDeepestDirectory) +
                                      " directories deep below the root");
      return false;
    }
    items->push_back({entry.path(), Join(dosDir, dosName), isDir});
    if (isDir && !Gather(entry.path(), Join(dosDir, dosName), items)) return false;
  }
  return true;
}

// Clusters a file of `bytes` takes.
std::uint64_t ClustersFor(const Volume& volume, std::uint64_t bytes) {
  return (bytes + volume.ClusterBytes() - 1) / volume.ClusterBytes();
}

// One host file in, under the temporary name in its directory and then put
// in place of the file of its name, so that file stays whole, old or new,
// and a failed write leaves no part of the new one.
int PutFile(Volume& volume, const Item& item, std::vector<char>& buffer) {
  std::ifstream in(item.host, std::ios::binary);
  struct stat info {};
  if (!in || ::stat(item.host.c_str(), &info) != 0) {
    Fail(item.host.string(), "cannot be read");
    return kExitFailed;
  }
  EntryInfo old;
  bool replacing = volume.Stat(item.dos, &old) == host::dos::kDosOk;
  if (replacing && (old.attrib & 0x11)) {
    Fail(item.dos, std::string("cannot be created: ") + ErrorText(host::dos::kDosAccessDenied));
    return kExitFailed;
  }
  const std::string temporary = Join(Parent(item.dos), kPutTemporary);
  volume.Delete(temporary);  // a killed run's, whose clusters count as free below
  if (replacing && ClustersFor(volume, static_cast<std::uint64_t>(info.st_size)) >
                       volume.FreeBytes() / volume.ClusterBytes()) {
    Fail(item.dos, ErrorText(host::dos::kDosDiskFull));
    return kExitFailed;
  }
  std::unique_ptr<File> file;
  if (int error = volume.CreateFile(temporary, 0x20, &file)) {
    Fail(item.dos, "cannot be created: " + CreateFailure(volume, temporary, error, false));
    return kExitFailed;
  }
  auto discard = [&](const std::string& text) {
    file.reset();
    volume.Delete(temporary);
    Fail(item.dos, text);
    return kExitFailed;
  };
  std::uint32_t offset = 0;
  for (;;) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::uint32_t got = static_cast<std::uint32_t>(in.gcount());
    if (got == 0) break;
    std::uint32_t done = 0;
    int error = file->WriteAt(offset, buffer.data(), got, &done);
    if (error || done < got) {
      return discard(error ? std::string("cannot be written: ") + ErrorText(error) : ErrorText(host::dos::kDosDiskFull));
    }
    offset += got;
  }
  if (in.bad()) {
    file.reset();
    volume.Delete(temporary);
    Fail(item.host.string(), "read error");
    return kExitFailed;
  }
  std::uint16_t time, date;
  DosStamp(info.st_mtime, &time, &date);
  int error = file->SetTime(time, date);
  if (!error) error = file->Close();
  if (error) return discard(std::string("cannot be written: ") + ErrorText(error));
  file.reset();
  if ((error = volume.Replace(temporary, item.dos))) {
    return discard(std::string("cannot be put in place: ") + ErrorText(error));
  }
  // As a file put anew: the archive bit alone, whatever the old one had.
  if (replacing && old.attrib != 0x20 && (error = volume.SetAttributes(item.dos, 0x20))) {
    Fail(item.dos, std::string("cannot be written: ") + ErrorText(error));
    return kExitFailed;
  }
  return kExitOk;
}

int Put(const std::string& image, const fs::path& hostDir, const std::string& dosDirArg) {
  std::error_code ec;
  if (!fs::is_directory(hostDir, ec)) {
    Fail(hostDir.string(), "not a directory");
    return kExitFailed;
  }
  std::string dosDir = DosPath(dosDirArg);
  std::vector<Item> items;
  if (!Gather(hostDir, dosDir, &items)) return kExitFailed;
  int status = kExitOk;
  auto volume = OpenVolume(image, true, &status);
  if (!volume) return status;
  std::string failed, why;
  if (!dosDir.empty()) {
    if (MakeDirectories(*volume, dosDir, &failed, &why)) {
      Fail(failed, "cannot be made: " + why);
      return kExitFailed;
    }
  }
  // One buffer for every file, small enough to stay in the processor's
  // cache between the read and the write.
  std::vector<char> buffer(std::size_t{1} << 16);
  for (const Item& item : items) {
    if (item.directory) {
      if (MakeDirectories(*volume, item.dos, &failed, &why)) {
        Fail(failed, "cannot be made: " + why);
        return kExitFailed;
      }
    } else if (int status = PutFile(*volume, item, buffer)) {
      return status;
    }
  }
  if (volume->Flush()) {
    Fail(image, "cannot be flushed");
    return kExitFailed;
  }
  return kExitOk;
}

// Bit 0 is the leftmost letter, so 0x21 gives "R----A".
std::string Attributes(std::uint8_t attrib) {
  std::string text = "------";
  const char letters[] = "RHSVDA";
  for (int bit = 0; bit < 6; bit++)
    if (attrib & (1 << bit)) text[bit] = letters[bit];
  return text;
}

// The entries of a directory a walk has reached at `depth`; a walk deeper
// than DOS could make one (a directory cycle) stops there.
int ReadDirectory(Volume& volume, const std::string& dosDir, std::size_t depth, std::vector<EntryInfo>* entries) {
  if (depth > 64) {
    Fail(Shown(dosDir), "directories nested too deep");
    return kExitFailed;
  }
  if (int error = volume.List(dosDir, entries)) {
    Fail(Shown(dosDir), ErrorText(error));
    return kExitFailed;
  }
  return kExitOk;
}

// One directory's entries, then (recursive) each subdirectory's after a
// line naming it, as `ls -R` does.
int ListTree(Volume& volume, const std::string& dosDir, bool recursive, std::size_t depth) {
  std::vector<EntryInfo> entries;
  if (int status = ReadDirectory(volume, dosDir, depth, &entries)) return status;
  for (const EntryInfo& e : entries) {
    char size[16];
    if (e.attrib & 0x18) std::snprintf(size, sizeof size, "%10s", e.attrib & 0x10 ? "<DIR>" : "<LABEL>");
    else std::snprintf(size, sizeof size, "%10u", e.size);
    std::printf("%-12s %s %s %04u-%02u-%02u %02u:%02u:%02u\n", host::dos::EscapeName(e.name).c_str(), Attributes(e.attrib).c_str(), size,
                (e.date >> 9) + 1980u, (e.date >> 5) & 15u, e.date & 31u, e.time >> 11, (e.time >> 5) & 63u,
                (e.time & 31u) * 2);
  }
  if (!recursive) return kExitOk;
  for (const EntryInfo& e : entries) {
    if (!(e.attrib & 0x10) || (e.attrib & 0x08) || e.name == "." || e.name == "..") continue;
    std::string path = Join(dosDir, e.name);
    std::printf("\n%s:\n", Shown(path).c_str());
    if (int status = ListTree(volume, path, true, depth + 1)) return status;
  }
  return kExitOk;
}

int List(const std::string& image, const std::vector<std::string>& args) {
  bool recursive = false;
  std::string dosDirArg;
  for (const std::string& arg : args) {
    if (arg == "-r") recursive = true;
    else dosDirArg = arg;
  }
  int status = kExitOk;
  auto volume = OpenVolume(image, false, &status);
  if (!volume) return status;
  return ListTree(*volume, DosPath(dosDirArg), recursive, 0);
}

// A run of get: files are made only below the target directory, each by
// its parent's descriptor, so no name on the image and no link on the host
// takes one elsewhere. What is skipped is told and makes the run fail at
// its end; the rest still comes out.
struct Extraction {
  Volume& volume;
  bool overwrite;
  bool skipped = false;
  std::vector<char> buffer = std::vector<char>(64 * 1024);
};

// Whether a name read from the image may name a host file: an 8.3 name as
// DOS makes them, so none holds a '/', a '\\', a control byte, or is "." or "..".
bool HostSafe(const std::string& name) {
  std::array<char, 11> stored;
  return host::dos::fat::ToShortName(name, &stored) && name.find('\x7F') == std::string::npos;
}

void Skip(Extraction& run, const std::string& subject, const std::string& text) {
  Fail(subject, text);
  run.skipped = true;
}

// The directory `name` below `parent`, made when missing; a link or a file
// in its place is not followed but skipped, or removed with --overwrite.
// An invalid *out (and no failure) when skipped.
int OpenChildDirectory(Extraction& run, int parent, const std::string& name, const fs::path& host, UniqueFd* out) {
  for (bool removed = false;; removed = true) {
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) {
      Fail(host.string(), std::string("cannot be made: ") + std::strerror(errno));
      return kExitFailed;
    }
    out->Reset(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (out->valid()) return kExitOk;
    if ((errno != ELOOP && errno != ENOTDIR) || removed) {
      Fail(host.string(), std::string("cannot be opened: ") + std::strerror(errno));
      return kExitFailed;
    }
    if (!run.overwrite) {
      Skip(run, host.string(), "exists (use --overwrite)");
      return kExitOk;
    }
    if (::unlinkat(parent, name.c_str(), 0) != 0) {
      Fail(host.string(), std::string("cannot be removed: ") + std::strerror(errno));
      return kExitFailed;
    }
  }
}

int GetFile(Extraction& run, int parent, const std::string& dosPath, const EntryInfo& info, const fs::path& host) {
  std::unique_ptr<File> file;
  if (int error = run.volume.OpenFile(dosPath, false, &file)) {
    Fail(Shown(dosPath), ErrorText(error));
    return kExitFailed;
  }
  const char* name = info.name.c_str();
  if (run.overwrite && ::unlinkat(parent, name, 0) != 0 && errno != ENOENT) {
    if (errno == EISDIR || errno == EPERM) {
      Skip(run, host.string(), "a directory, not replaced");
      return kExitOk;
    }
    Fail(host.string(), std::string("cannot be removed: ") + std::strerror(errno));
    return kExitFailed;
  }
  UniqueFd out(::openat(parent, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out.valid()) {
    if (errno == EEXIST) {
      Skip(run, host.string(), "exists (use --overwrite)");
      return kExitOk;
    }
    Fail(host.string(), std::string("cannot be created: ") + std::strerror(errno));
    return kExitFailed;
  }
  // A file cut short is not left behind.
  auto abandon = [&](const std::string& subject, const std::string& text) {
    ::unlinkat(parent, name, 0);
    Fail(subject, text);
    return kExitFailed;
  };
  for (std::uint32_t offset = 0; offset < file->Size();) {
    std::uint32_t done = 0;
    if (int error = file->ReadAt(offset, run.buffer.data(), static_cast<std::uint32_t>(run.buffer.size()), &done)) {
      return abandon(Shown(dosPath), ErrorText(error));
    }
    if (done == 0) break;
    for (std::uint32_t written = 0; written < done;) {
      ssize_t put = ::write(out.get(), run.buffer.data() + written, done - written);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return abandon(host.string(), std::string("cannot be written: ") + std::strerror(errno));
      written += static_cast<std::uint32_t>(put);
    }
    offset += done;
  }
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = HostTime(info.time, info.date);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ::futimens(out.get(), times);
  if (::close(out.Release()) != 0) return abandon(host.string(), std::string("cannot be written: ") + std::strerror(errno));
  return kExitOk;
}

// The entries of `dosDir` into the open host directory `dir`.
int GetTree(Extraction& run, const std::string& dosDir, int dir, const fs::path& host, std::size_t depth) {
  std::vector<EntryInfo> entries;
  if (int status = ReadDirectory(run.volume, dosDir, depth, &entries)) return status;
  bool dot = false, dotdot = false;
  for (const EntryInfo& e : entries) {
    if (e.attrib & 0x08) continue;  // the label
    // A subdirectory's own two dot entries; any other "." or ".." is bad.
    if (!dosDir.empty() && (e.attrib & 0x10)) {
      if (e.name == "." && !dot) {
        dot = true;
        continue;
      }
      if (e.name == ".." && !dotdot) {
        dotdot = true;
        continue;
      }
    }
    std::string path = Join(dosDir, e.name);
    if (!HostSafe(e.name)) {
      Skip(run, Shown(path), "not a valid DOS 8.3 name (skipped)");
      continue;
    }
    int status = kExitOk;
    if (e.attrib & 0x10) {
      UniqueFd child;
      status = OpenChildDirectory(run, dir, e.name, host / e.name, &child);
      if (!status && child.valid()) status = GetTree(run, path, child.get(), host / e.name, depth + 1);
    } else {
      status = GetFile(run, dir, path, e, host / e.name);
    }
    if (status) return status;
  }
  return kExitOk;
}

int Get(const std::string& image, const std::string& dosPathArg, const fs::path& hostDir, bool overwrite) {
  int status = kExitOk;
  auto volume = OpenVolume(image, false, &status);
  if (!volume) return status;
  std::string dosPath = DosPath(dosPathArg);
  EntryInfo info;
  if (int error = volume->Stat(dosPath, &info)) {
    Fail(dosPathArg, ErrorText(error));
    return kExitFailed;
  }
  if (!dosPath.empty() && !HostSafe(info.name)) {
    Fail(Shown(dosPath), "not a valid DOS 8.3 name");
    return kExitFailed;
  }
  // HOSTDIR as named, a link to a directory included; nothing below it.
  std::error_code ec;
  fs::create_directories(hostDir, ec);
  UniqueFd top(::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (ec || !top.valid()) {
    Fail(hostDir.string(), "cannot be made: " + (ec ? ec.message() : std::string(std::strerror(errno))));
    return kExitFailed;
  }
  Extraction run{*volume, overwrite};
  if (dosPath.empty()) {
    status = GetTree(run, dosPath, top.get(), hostDir, 0);
  } else if (info.attrib & 0x10) {
    UniqueFd child;
    status = OpenChildDirectory(run, top.get(), info.name, hostDir / info.name, &child);
    if (!status && child.valid()) status = GetTree(run, dosPath, child.get(), hostDir / info.name, 0);
  } else {
    status = GetFile(run, top.get(), dosPath, info, hostDir / info.name);
  }
  if (status) return status;
  return run.skipped ? kExitFailed : kExitOk;
}

int Format(const std::vector<std::string>& args) {
  std::string label;
  bool whole = false;
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < args.size(); i++) {
    if (args[i] == "--whole") {
      whole = true;
    } else if (args[i] == "--label") {
      if (++i == args.size()) return Usage();
      label = args[i];
    } else if (args[i].rfind("--", 0) == 0) {
      return Usage();
    } else {
      plain.push_back(args[i]);
    }
  }
  if (plain.size() != 2) return Usage();
  host::dos::fat::FormatPlan plan;
  std::string reason;
  if (!host::dos::fat::PlanFormat(plain[1], whole, &plan, &reason)) {
    Fail(plain[1], reason);
    return kExitUnusable;
  }
  if (!host::dos::fat::CheckLabel(label, &reason)) {
    Fail(plain[0], reason);
    return kExitFailed;
  }
  // Locked and its write bits checked before anything is cut or written;
  // the one descriptor and its lock are held until the label is on.
  OpenedImage opened;
  int status = kExitOk;
  if (!OpenLocked(plain[0], ImageAccess::kCreate, &opened, &status)) return status;
  if (host::dos::fat::FormatImage(std::move(opened.fd), plan, label, &reason)) {
    Fail(plain[0], reason);
    return kExitFailed;
  }
  return kExitOk;
}

// The report goes to standard output, one line a finding and a verdict;
// an image that cannot be checked is an error, on standard error.
int Check(const std::string& image) {
  // Read through the one opener, whose shared lock keeps writers out for
  // the whole walk.
  OpenedImage opened;
  int status = kExitOk;
  if (!OpenLocked(image, ImageAccess::kRead, &opened, &status)) return status;
  auto io = host::dos::fat::MakeImageIo(std::move(opened.fd), opened.size, false);
  std::vector<std::string> report;
  zkdisk::CheckResult result = zkdisk::CheckImage(*io, &report);
  if (result == zkdisk::CheckResult::kUnusable) {
    for (const std::string& line : report) Fail(image, line);
    return kExitUnusable;
  }
  for (const std::string& line : report) std::printf("%s: %s\n", image.c_str(), line.c_str());
  switch (result) {
    case zkdisk::CheckResult::kClean:
      std::printf("%s: clean\n", image.c_str());
      return kExitOk;
    case zkdisk::CheckResult::kProblems:
      std::printf("%s: not clean, no damage: the programs write it\n", image.c_str());
      return kExitFailed;
    default:
      std::printf("%s: damaged: the programs open it read-only; run fsck.fat\n", image.c_str());
      return kExitFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "--help") return Help();
  if (command == "--version") return Version();
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "format") return Format(args);
  if (command == "put" && (args.size() == 2 || args.size() == 3))
    return Put(args[0], args[1], args.size() == 3 ? args[2] : "");
  if (command == "ls" && !args.empty()) {
    std::vector<std::string> rest(args.begin() + 1, args.end());
    std::size_t flags = std::count(rest.begin(), rest.end(), std::string("-r"));
    if (flags <= 1 && rest.size() - flags <= 1) return List(args[0], rest);
  }
  if (command == "get") {
    auto flag = std::find(args.begin(), args.end(), std::string("--overwrite"));
    bool overwrite = flag != args.end();
    if (overwrite) args.erase(flag);
    if (args.size() == 3) return Get(args[0], args[1], args[2], overwrite);
  }
  if (command == "check" && args.size() == 1) return Check(args[0]);
  return Usage();
}
