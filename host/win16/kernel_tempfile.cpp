// KERNEL: GetTempFileName, an empty unique file in the TEMP directory of
// the DOS environment, else in the root of C:.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_paths.h"
#include "host/dos/drive/path_limits.h"
#include "host/win16/session_state.h"

namespace {

constexpr std::size_t kTempPathSize = 144;
// TEMP with its backslash at most this long; with a temporary name (12
// characters) within the DOS layer's limit for a file's full path.
constexpr std::size_t kMaxDirectoryWithSeparator = 64;
constexpr std::size_t kTempNameLength = 12;
const char kFallbackDirectory[] = "C:\\";

// True when the directory (given with its final separator) exists; a root
// exists when its drive is ready.
bool IsDirectory(host::dos::Dos& dos, std::string path) {
  while (!path.empty() && host::dos::IsDosSeparator(path.back())) path.pop_back();
  if (path.empty() || (path.size() == 2 && path[1] == ':')) {
    int drive = dos.CurrentDrive();
    if (!path.empty()) {
      const char letter = host::dos::FoldLetter(path[0]);
      if (letter < 'A' || letter > 'Z') return false;
      drive = letter - 'A';
    }
    host::dos::DriveInfo info{};
    return dos.GetDriveInfo(drive, &info) == host::dos::kDosOk;
  }
  std::uint8_t attrib = 0;
  return dos.GetAttributes(path.c_str(), &attrib) == host::dos::kDosOk && (attrib & host::dos::kAttrDirectory) != 0;
}

// TEMP with its backslash when it names a directory whose temporary names
// the DOS layer can reach; otherwise the root of C:, so the name (and what
// a program derives from its directory) is never cut or stale.
std::string TempDirectory() {
  host::dos::Dos& dos = host::dos::System();
  const char* temp = dos.GetEnvironment("TEMP");
  if (temp == nullptr || *temp == '\0') return kFallbackDirectory;
  std::string dir = temp;
  if (!host::dos::IsDosSeparator(dir.back())) dir += '\\';
  if (dir.size() > kMaxDirectoryWithSeparator || dir.size() + kTempNameLength > host::dos::kMaxFilePath) {
    return kFallbackDirectory;
  }
  if (!IsDirectory(dos, dir)) return kFallbackDirectory;
  return dir;
}

std::string NameFor(const std::string& dir, const std::string& prefix, unsigned number) {
  char name[16];
  std::snprintf(name, sizeof name, "~%s%04X.TMP", prefix.c_str(), number & 0xFFFF);
  return dir + name;
}

void CopyOut(const std::string& path, LPSTR out) {
  std::size_t n = std::min(path.size(), kTempPathSize - 1);
  std::memcpy(out, path.data(), n);
  out[n] = 0;
}

unsigned gNextNumber = 1;

}  // namespace

int GetTempFileName(BYTE, LPCSTR prefix, UINT unique, LPSTR out) {
  if (!out) return 0;
  out[0] = 0;
  std::string pre;
  for (const char* p = prefix; p && *p && pre.size() < 3; ++p) {
    char c = *p;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    pre += c;
  }
  std::string dir = TempDirectory();
  if (unique != 0) {  // the caller's number: named, not created
    std::string path = NameFor(dir, pre, unique);
    if (path.size() >= kTempPathSize) return 0;
    CopyOut(path, out);
    return unique;
  }
  host::dos::Dos& dos = host::dos::System();
  for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
    unsigned number = gNextNumber;
    gNextNumber = gNextNumber % 0xFFFF + 1;  // 1 ... 0xFFFF
    std::string path = NameFor(dir, pre, number);
    if (path.size() >= kTempPathSize) return 0;
    std::uint8_t attrib;
    int rc = dos.GetAttributes(path.c_str(), &attrib);
    if (rc == 0) continue;  // taken
    if (rc != host::dos::kDosFileNotFound) return 0;  // no such directory, drive not ready
    int handle;
    if (dos.Create(path.c_str(), 0, &handle) != 0) return 0;
    if (dos.Close(handle) != 0) return 0;
    CopyOut(path, out);
    return static_cast<int>(number);
  }
  return 0;
}
