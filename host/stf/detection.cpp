/*
 * Answers whether a DOS path is a directory in two ways: a root or a bare drive is judged by
 * whether the drive answers, any other path by its attributes.
 */
#include "host/stf/detection.h"

#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_paths.h"

namespace host::stf {

namespace {

bool IsDriveRoot(const std::string& path) {
  if (path == "\\" || path == "/") return true;
  return path.size() == 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

}  // namespace

bool DirectoryIsPresent(const std::string& path) {
  if (path.empty()) return false;
  dos::Dos& dos = dos::System();
  const std::string trimmed = dos::WithoutTrailingSeparator(path);
  // A root, or "C:" (the drive's current directory), exists when the drive is ready.
  if (IsDriveRoot(trimmed) || (trimmed.size() == 2 && trimmed[1] == ':')) {
    int drive = dos::DosDriveOf(trimmed);
    // A root written without a letter, such as "\", means the current drive.
    if (drive < 0) drive = dos.CurrentDrive();
    dos::DriveInfo info{};
    return dos.GetDriveInfo(drive, &info) == dos::kDosOk;
  }
  std::uint8_t attrib = 0;
  // An ordinary file of that name fails on the directory bit.
  return dos.GetAttributes(trimmed.c_str(), &attrib) == dos::kDosOk && (attrib & dos::kAttrDirectory) != 0;
}

}  // namespace host::stf
