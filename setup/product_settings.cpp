// The product's settings files and WIN.INI entries.
#include "setup/product_settings.h"

#include <cstring>

#include "host/dos/dos.h"
#include "host/win16/windows.h"
#include "lib/path.h"
#include "lib/stream.h"
#include "setup/components.h"
#include "setup/install/path_helpers.h"
#include "setup/install/profile.h"
#include "setup/install/stream_close.h"
#include "setup/program_group.h"
#include "setup/setup_state.h"

namespace {

const char kSettingsName[] = "plq.set";

// Deletes the file when the path names one. False when a file is there
// and stays (a read-only one, say); a missing file is no error.
bool DeleteFile(const char* path) {
  if (path == nullptr || *path == '\0') return true;
  int error = host::dos::System().Delete(path);
  return error == host::dos::kDosOk || error == host::dos::kDosFileNotFound || error == host::dos::kDosPathNotFound;
}

// Copies a profile value into a buffer when it fits whole.
bool CopyWhole(char* out, std::size_t size, const char* value) {
  std::size_t length = std::strlen(value);
  if (length >= size) return false;
  std::memcpy(out, value, length + 1);
  return true;
}

bool ReadCdPathFrom(const char* directory) {
  ProfileDocument* document = ProfileCreate();
  if (document == nullptr) return false;
  bool found = false;
  if (ProfileLoad(document, JoinPath(directory, kSettingsName)) == 0) {
    const char* value = ProfileGet(document, "DBTPATH");
    if (value != nullptr) found = CopyWhole(gSetupState.szCdPath, sizeof gSetupState.szCdPath, value);
  }
  ProfileDestroy(document);
  return found;
}

// 0, or -1 when a copy of the settings could not be written (an old copy
// then stays as it was). Without a readable settings file in the
// destination there is nothing to write, which is no failure.
int InstallNovxSettings(void) {
  ProfileDocument* document = ProfileCreate();
  if (document == nullptr) return -1;
  if (ProfileLoad(document, JoinPath(gSetupState.szDestDir, kSettingsName)) != 0) {
    ProfileDestroy(document);
    return 0;
  }

  std::size_t length = std::strlen(gSetupState.szCdPath);
  if (length > 0 && gSetupState.szCdPath[length - 1] != '\\' && length + 1 < sizeof gSetupState.szCdPath) {
    gSetupState.szCdPath[length] = '\\';
    gSetupState.szCdPath[length + 1] = '\0';
  }
  bool fSet = ProfileSet(document, "DBTPATH", gSetupState.szCdPath) == 0;

  // The system's place for temporary files, as the product wants it: the
  // directory of a temporary name the system makes (its file stays). When
  // no name can be had the system's own fallback, the root of C:, is
  // written, so the CD's value never stays behind.
  char tempName[TEMP_NAME_SIZE] = "";
  char directory[SPLIT_DIRECTORY_SIZE] = "C:\\";
  if (GetTempFileName(0, "xxx", 0, tempName) != 0) {
    char name[SPLIT_NAME_SIZE];
    char extension[SPLIT_EXTENSION_SIZE];
    SplitPath(tempName, directory, name, extension);
  }
  if (ProfileSet(document, "CPATH", directory) != 0) fSet = false;

  // A document without the new values would write the CD's old ones.
  int result = fSet ? 0 : -1;
  if (fSet && ProfileSave(document, JoinPath(gSetupState.szWindowsDir, kSettingsName)) != 0) result = -1;
  if (fSet && gSetupState.nRunMode == 0 &&
      ProfileSave(document, JoinPath(gSetupState.szDestDir, kSettingsName)) != 0) {
    result = -1;
  }
  ProfileDestroy(document);
  return result;
}

}  // namespace

int WriteWinDirFile(void) {
  const char* path = JoinPath(gSetupState.szDestDir, "win.dir");
  if (*path == '\0') return -1;
  char fileName[JOIN_BUFFER_SIZE];
  std::memcpy(fileName, path, std::strlen(path) + 1);

  // Written whole beside itself: a cut Windows directory would send the
  // product to the wrong place, so a failed write leaves the old file.
  Stream* stream = nullptr;
  if (StreamOpen(&stream, fileName, OPEN_CREATE | OPEN_WRITE | OPEN_REPLACE) != 0) return -1;
  std::uint16_t length = static_cast<std::uint16_t>(std::strlen(gSetupState.szWindowsDir));
  static const char kLineFeed = '\n';
  bool written = stream->WriteBlock(stream, gSetupState.szWindowsDir, length) == length;
  if (stream->WriteBlock(stream, &kLineFeed, 1) != 1) written = false;
  if (CloseStream(stream) != 0) written = false;
  return written ? 0 : -1;
}

int ConfigureProduct(int fInstall) {
  if (gSetupState.nVariant == VARIANT_NOVX) {
    if (fInstall) return InstallNovxSettings();
    return DeleteFile(JoinPath(gSetupState.szWindowsDir, kSettingsName)) ? 0 : -1;
  }

  if (fInstall) {
    if (ProbeQtvwin() == 1 && WriteWinDirFile() != 0) return -1;
    return 0;
  }
  // Every part of the removal is tried, whatever failed before it.
  int result = 0;
  if (!WriteProfileString("Zelkon", nullptr, nullptr)) result = -1;
  if (!WriteProfileString("embedding", "ZKWIN1.0", nullptr)) result = -1;
  if (!DeleteFile(JoinPath(gSetupState.szWindowsDir, "zkwin.set"))) result = -1;
  return result;
}

void ReadCdPathFromSettings(void) {
  if (gSetupState.nVariant != VARIANT_NOVX) return;
  if (ReadCdPathFrom(gSetupState.szWindowsDir)) return;
  ReadCdPathFrom(gSetupState.szDestDir);
}
