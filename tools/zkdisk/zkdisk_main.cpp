// zkdisk: makes and fills FAT diskette and hard-disk images over the same
// drive code the programs run on, and checks them.
//
// Exit status: 0 done (check: clean), 1 failed (check: problems found),
// 2 bad arguments or an image that cannot be used at all.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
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
#include "host/dos/fat/dir_entry.h"
#include "host/dos/fat/format.h"
#include "host/dos/fat/volume.h"
#include "tools/zkdisk/image_check.h"
#include "zkmedia/version.h"

namespace fs = std::filesystem;
using host::dos::fat::EntryInfo;
using host::dos::fat::File;
using host::dos::fat::Volume;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUnusable = 2;

const char kUsage[] =
    "usage: zkdisk format FILE SIZE [--label NAME] [--whole]\n"
    "       zkdisk put FILE HOSTDIR [DOSDIR]\n"
    "       zkdisk ls FILE [DOSDIR] [-r]\n"
    "       zkdisk get FILE DOSPATH HOSTDIR\n"
    "       zkdisk check FILE\n"
    "SIZE: 160K 180K 320K 360K 720K 1.2M 1.44M 1.68M 2.88M (diskettes),\n"
    "      5M to 2047M (a FAT16 hard disk; an MBR with one partition unless --whole)\n";

// --help adds these to the usage text above, which stays the one place the
// command line is described.
const char kHelpTail[] =
    "\n"
    "Makes, fills, lists, reads and checks FAT12/FAT16 disk images.\n"
    "  --help      this text\n"
    "  --version   the program's version\n"
    "\n"
    "Exit status: 0 done (check: clean); 1 failed (a bad name, a missing file or\n"
    "directory, a full image; check: problems found); 2 bad arguments, an unknown\n"
    "size, or an image that is not a usable FAT12/FAT16 volume. More: man zkdisk.\n";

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
  std::printf("zkdisk (zkmedia) %s\n", ZKMEDIA_VERSION);
  return kExitOk;
}

void Fail(const std::string& subject, const std::string& text) {
  std::fprintf(stderr, "zkdisk: %s: %s\n", subject.c_str(), text.c_str());
}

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

// The volume in an image; null (and the error told) when it is unusable.
std::unique_ptr<Volume> OpenVolume(const std::string& image, bool writable) {
  int error = 0;
  auto io = host::dos::fat::OpenImageFile(image.c_str(), writable, &error);
  if (!io) {
    Fail(image, error == host::dos::kDosFileNotFound ? "no such file" : "cannot be opened");
    return nullptr;
  }
  if (writable && !io->Writable()) {
    Fail(image, "cannot be written");
    return nullptr;
  }
  std::unique_ptr<Volume> volume;
  std::string reason;
  if (Volume::Open(std::move(io), &volume, &reason) != host::dos::kDosOk) {
    Fail(image, "not a usable FAT image: " + reason);
    return nullptr;
  }
  return volume;
}

// A DOS path as the volume takes it: '\' between components, none leading.
std::string DosPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  while (!path.empty() && path.front() == '\\') path.erase(0, 1);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

std::string Join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "\\" + name; }

void DosStamp(std::time_t when, std::uint16_t* time, std::uint16_t* date) {
  std::tm local{};
  localtime_r(&when, &local);
  int year = local.tm_year + 1900;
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

std::time_t HostTime(std::uint16_t time, std::uint16_t date) {
  std::tm local{};
  local.tm_year = (date >> 9) + 80;
  local.tm_mon = ((date >> 5) & 15) - 1;
  local.tm_mday = date & 31;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 63;
  local.tm_sec = (time & 31) * 2;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// Makes every missing directory of a DOS path.
int MakeDirectories(Volume& volume, const std::string& path, std::string* failed) {
  std::string sofar;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    sofar = Join(sofar, path.substr(start, end - start));
    start = end + 1;
    EntryInfo info;
    int error = volume.Stat(sofar, &info);
    if (error == host::dos::kDosOk) {
      if (!(info.attrib & 0x10)) {
        *failed = sofar;
        return host::dos::kDosAccessDenied;
      }
      continue;
    }
    if (error != host::dos::kDosFileNotFound && error != host::dos::kDosPathNotFound) {
      *failed = sofar;
      return error;
    }
    if ((error = volume.MakeDirectory(sofar))) {
      *failed = sofar;
      return error;
    }
  }
  return host::dos::kDosOk;
}

// One host file or directory to go in, by its DOS path.
struct Item {
  fs::path host;
  std::string dos;
  bool directory;
};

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
    items->push_back({entry.path(), Join(dosDir, dosName), isDir});
    if (isDir && !Gather(entry.path(), Join(dosDir, dosName), items)) return false;
  }
  return true;
}

int PutFile(Volume& volume, const Item& item, std::vector<char>& buffer) {
  std::ifstream in(item.host, std::ios::binary);
  if (!in) {
    Fail(item.host.string(), "cannot be read");
    return kExitFailed;
  }
  struct stat info {};
  if (::stat(item.host.c_str(), &info) != 0) {
    Fail(item.host.string(), "cannot be read");
    return kExitFailed;
  }
  std::unique_ptr<File> file;
  if (int error = volume.CreateFile(item.dos, 0x20, &file)) {
    Fail(item.dos, std::string("cannot be created: ") + ErrorText(error));
    return kExitFailed;
  }
  std::uint32_t offset = 0;
  for (;;) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::uint32_t got = static_cast<std::uint32_t>(in.gcount());
    if (got == 0) break;
    std::uint32_t done = 0;
    int error = file->WriteAt(offset, buffer.data(), got, &done);
    if (error || done < got) {
      Fail(item.dos, error ? std::string("cannot be written: ") + ErrorText(error) : "the image is full");
      return kExitFailed;
    }
    offset += got;
  }
  if (in.bad()) {
    Fail(item.host.string(), "read error");
    return kExitFailed;
  }
  std::uint16_t time, date;
  DosStamp(info.st_mtime, &time, &date);
  int error = file->SetTime(time, date);
  if (!error) error = file->Close();
  if (error) {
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
  auto volume = OpenVolume(image, true);
  if (!volume) return kExitUnusable;
  std::string failed;
  if (!dosDir.empty()) {
    if (int error = MakeDirectories(*volume, dosDir, &failed)) {
      Fail(failed, std::string("cannot be made: ") + ErrorText(error));
      return kExitFailed;
    }
  }
  // One buffer for every file, small enough to stay in the processor's
  // cache between the read and the write.
  std::vector<char> buffer(std::size_t{1} << 16);
  for (const Item& item : items) {
    if (item.directory) {
      if (int error = MakeDirectories(*volume, item.dos, &failed)) {
        Fail(failed, std::string("cannot be made: ") + ErrorText(error));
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
    Fail(dosDir, "directories nested too deep");
    return kExitFailed;
  }
  if (int error = volume.List(dosDir, entries)) {
    Fail(dosDir.empty() ? "\\" : dosDir, ErrorText(error));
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
    std::printf("%-12s %s %s %04u-%02u-%02u %02u:%02u:%02u\n", e.name.c_str(), Attributes(e.attrib).c_str(), size,
                (e.date >> 9) + 1980u, (e.date >> 5) & 15u, e.date & 31u, e.time >> 11, (e.time >> 5) & 63u,
                (e.time & 31u) * 2);
  }
  if (!recursive) return kExitOk;
  for (const EntryInfo& e : entries) {
    if (!(e.attrib & 0x10) || (e.attrib & 0x08) || e.name == "." || e.name == "..") continue;
    std::string path = Join(dosDir, e.name);
    std::printf("\n\\%s:\n", path.c_str());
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
  auto volume = OpenVolume(image, false);
  if (!volume) return kExitUnusable;
  return ListTree(*volume, DosPath(dosDirArg), recursive, 0);
}

int GetFile(Volume& volume, const std::string& dosPath, const EntryInfo& info, const fs::path& target) {
  std::unique_ptr<File> file;
  if (int error = volume.OpenFile(dosPath, false, &file)) {
    Fail(dosPath, ErrorText(error));
    return kExitFailed;
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) {
    Fail(target.string(), "cannot be created");
    return kExitFailed;
  }
  std::vector<char> buffer(64 * 1024);
  for (std::uint32_t offset = 0; offset < file->Size();) {
    std::uint32_t done = 0;
    if (int error = file->ReadAt(offset, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &done)) {
      Fail(dosPath, ErrorText(error));
      return kExitFailed;
    }
    if (done == 0) break;
    out.write(buffer.data(), done);
    offset += done;
  }
  out.close();
  if (!out) {
    Fail(target.string(), "cannot be written");
    return kExitFailed;
  }
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = HostTime(info.time, info.date);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, target.c_str(), times, 0);
  return kExitOk;
}

int GetTree(Volume& volume, const std::string& dosDir, const fs::path& target, std::size_t depth) {
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) {
    Fail(target.string(), "cannot be made: " + ec.message());
    return kExitFailed;
  }
  std::vector<EntryInfo> entries;
  if (int status = ReadDirectory(volume, dosDir, depth, &entries)) return status;
  for (const EntryInfo& e : entries) {
    if (e.name == "." || e.name == ".." || (e.attrib & 0x08)) continue;
    std::string path = Join(dosDir, e.name);
    int status = e.attrib & 0x10 ? GetTree(volume, path, target / e.name, depth + 1)
                                 : GetFile(volume, path, e, target / e.name);
    if (status) return status;
  }
  return kExitOk;
}

int Get(const std::string& image, const std::string& dosPathArg, const fs::path& hostDir) {
  auto volume = OpenVolume(image, false);
  if (!volume) return kExitUnusable;
  std::string dosPath = DosPath(dosPathArg);
  EntryInfo info;
  if (int error = volume->Stat(dosPath, &info)) {
    Fail(dosPathArg, ErrorText(error));
    return kExitFailed;
  }
  if (dosPath.empty()) return GetTree(*volume, dosPath, hostDir, 0);
  if (info.attrib & 0x10) return GetTree(*volume, dosPath, hostDir / info.name, 0);
  std::error_code ec;
  fs::create_directories(hostDir, ec);
  if (ec) {
    Fail(hostDir.string(), "cannot be made: " + ec.message());
    return kExitFailed;
  }
  return GetFile(*volume, dosPath, info, hostDir / info.name);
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
  if (host::dos::fat::FormatImageFile(plain[0].c_str(), plan, label, &reason)) {
    Fail(plain[0], reason);
    return kExitFailed;
  }
  return kExitOk;
}

int Check(const std::string& image) {
  std::vector<std::string> report;
  zkdisk::CheckResult result = zkdisk::CheckImage(image.c_str(), &report);
  for (const std::string& line : report) std::printf("%s: %s\n", image.c_str(), line.c_str());
  switch (result) {
    case zkdisk::CheckResult::kClean:
      std::printf("%s: clean\n", image.c_str());
      return kExitOk;
    case zkdisk::CheckResult::kProblems:
      return kExitFailed;
    case zkdisk::CheckResult::kUnusable:
      return kExitUnusable;
  }
  return kExitUnusable;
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
  if (command == "get" && args.size() == 3) return Get(args[0], args[1], args[2]);
  if (command == "check" && args.size() == 1) return Check(args[0]);
  return Usage();
}
