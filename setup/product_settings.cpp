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

// Deletes the file when the path names one; a missing file is no error.
void DeleteFile(const char* path) {
  if (path != nullptr && *path != '\0') host::dos::System().Delete(path);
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

void InstallNovxSettings(void) {
  ProfileDocument* document = ProfileCreate();
  if (document == nullptr) return;
  if (ProfileLoad(document, JoinPath(gSetupState.szDestDir, kSettingsName)) != 0) {
    ProfileDestroy(document);
    return;
  }

  std::size_t length = std::strlen(gSetupState.szCdPath);
  if (length > 0 && gSetupState.szCdPath[length - 1] != '\\' && length + 1 < sizeof gSetupState.szCdPath) {
    gSetupState.szCdPath[length] = '\\';
    gSetupState.szCdPath[length + 1] = '\0';
  }
  ProfileSet(document, "DBTPATH", gSetupState.szCdPath);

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
  ProfileSet(document, "CPATH", directory);

  ProfileSave(document, JoinPath(gSetupState.szWindowsDir, kSettingsName));
  if (gSetupState.nRunMode == 0) ProfileSave(document, JoinPath(gSetupState.szDestDir, kSettingsName));
  ProfileDestroy(document);
}

}  // namespace

int WriteWinDirFile(void) {
  const char* path = JoinPath(gSetupState.szDestDir, "win.dir");
  if (*path == '\0') return -1;
  char fileName[JOIN_BUFFER_SIZE];
  std::memcpy(fileName, path, std::strlen(path) + 1);

  Stream* stream = nullptr;
  if (StreamOpen(&stream, fileName, OPEN_CREATE | OPEN_WRITE) != 0) return -1;
  std::uint16_t length = static_cast<std::uint16_t>(std::strlen(gSetupState.szWindowsDir));
  static const char kLineFeed = '\n';
  bool written = stream->WriteBlock(stream, gSetupState.szWindowsDir, length) == length;
  if (stream->WriteBlock(stream, &kLineFeed, 1) != 1) written = false;
  if (CloseStream(stream) != 0) written = false;
  if (!written) {
    // A cut Windows directory would send the product to the wrong place.
    DeleteFile(fileName);
    return -1;
  }
  return 0;
}

int ConfigureProduct(int fInstall) {
  if (gSetupState.nVariant == VARIANT_NOVX) {
    if (fInstall) InstallNovxSettings();
    else DeleteFile(JoinPath(gSetupState.szWindowsDir, kSettingsName));
    return 0;
  }

  if (fInstall) {
    if (ProbeQtvwin() == 1) WriteWinDirFile();
    return 0;
  }
  WriteProfileString("Zelkon", nullptr, nullptr);
  WriteProfileString("embedding", "ZKWIN1.0", nullptr);
  DeleteFile(JoinPath(gSetupState.szWindowsDir, "zkwin.set"));
  return 0;
}

void ReadCdPathFromSettings(void) {
  if (gSetupState.nVariant != VARIANT_NOVX) return;
  if (ReadCdPathFrom(gSetupState.szWindowsDir)) return;
  ReadCdPathFrom(gSetupState.szDestDir);
}
