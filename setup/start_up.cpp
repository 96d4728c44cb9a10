// Start-up: the setup state's values from the string table, the command
// line and the system, and the decision between the three run modes.
#include "setup/start_up.h"

#include <cstdio>
#include <cstring>

#include "lib/path.h"
#include "setup/components.h"
#include "setup/install/path_helpers.h"
#include "setup/product_settings.h"
#include "setup/setup_state.h"
#include "setup/string_loader.h"

namespace {

// Copies at most cbDest - 1 bytes of pszSource and terminates.
void CopyText(char* pszDest, std::size_t cbDest, const char* pszSource) {
  std::size_t n = std::strlen(pszSource);
  if (n >= cbDest) n = cbDest - 1;
  std::memcpy(pszDest, pszSource, n);
  pszDest[n] = '\0';
}

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::int16_t ReadVariant(void) {
  int nValue = 0;
  // A text that does not begin with a number names no variant.
  if (std::sscanf(LoadResString(64), "%d", &nValue) != 1) return 0;
  return static_cast<std::int16_t>(nValue);
}

void InitSetupState(void) {
  SetupState& s = gSetupState;
  LoadString(s.hInstance, 22, szNotFoundText, sizeof szNotFoundText);
  LoadString(s.hInstance, 23, szTooLongText, sizeof szTooLongText);
  LoadString(s.hInstance, 24, s.szInstallCaption, sizeof s.szInstallCaption);
  LoadString(s.hInstance, 25, s.szSetupCaption, sizeof s.szSetupCaption);
  s.nRunMode = 0;
  s.idNetworkOption = 101;
  s.nVariant = ReadVariant();
  LoadResStringInto(68, s.szInfName, sizeof s.szInfName);
  s.szCdPath[0] = '\0';
  s.nCdCheck = 0;
  LoadResStringInto(42, s.szDestDir, sizeof s.szDestDir);
  s.idInstallOption = 106;
  s.idNetworkOption = 101;
  s.nAutoexecAnswer = 2;
  DWORD dwVersion = GetVersion();
  s.nWinMajor = LOBYTE(LOWORD(dwVersion));
  s.nWinMinor = HIBYTE(LOWORD(dwVersion));
  GetWindowsDirectory(s.szWindowsDir, sizeof s.szWindowsDir);
  SelectComponents();
}

int ParseSourceDir(const char* pszCmdLine) {
  SetupState& s = gSetupState;
  // The first word is the source directory. One that does not fit its
  // field is refused rather than cut, since a cut path names another place.
  std::size_t nWord = std::strcspn(pszCmdLine, " ");
  if (nWord >= sizeof s.szSourceDir) {
    s.szSourceDir[0] = '\0';
    return 77;
  }
  std::memcpy(s.szSourceDir, pszCmdLine, nWord);
  s.szSourceDir[nWord] = '\0';
  SetSearchPath(s.szSourceDir);

  if (s.nVariant == 11) {
    const char* pszColon = std::strchr(s.szSourceDir, ':');
    if (pszColon) {
      std::size_t n = static_cast<std::size_t>(pszColon - s.szSourceDir) + 1;
      std::memcpy(s.szCdPath, s.szSourceDir, n);
      s.szCdPath[n] = '\0';
    } else {
      s.szCdPath[0] = '\0';
    }
    if (FileReadable(JoinPath(s.szCdPath, LoadResString(69))) == 1)
      s.nCdCheck = 2;
    else
      s.szCdPath[0] = '\0';
  }
  return 0;
}

int TrimBlanks(const char* pszSource, char* pszDest, std::size_t cbDest) {
  while (*pszSource && IsTrimmed(*pszSource)) pszSource++;
  std::size_t n = std::strlen(pszSource);
  while (n > 1 && IsTrimmed(pszSource[n - 1])) n--;
  if (n == 1 && IsTrimmed(pszSource[0])) n = 0;
  if (n >= cbDest) {
    if (cbDest) pszDest[0] = '\0';
    return 1;
  }
  std::memcpy(pszDest, pszSource, n);
  pszDest[n] = '\0';
  return 0;
}

int CheckDestinationWord(const char* pszCmdLine) {
  // The trimmed rest may name the directory of an unattended copy; one too
  // long for its field is refused, since a cut path names another place
  // and an ignored one would start the wizard instead of the copy.
  const char* pszBlank = std::strchr(pszCmdLine, ' ');
  if (pszBlank == nullptr) return 0;
  char szRest[sizeof gSetupState.szDestDir];
  return TrimBlanks(pszBlank + 1, szRest, sizeof szRest) == 0 ? 0 : 78;
}

void DetectRunMode(const char* pszCmdLine) {
  SetupState& s = gSetupState;
  if (FileReadable(JoinPath(s.szSourceDir, LoadResString(43))) == 1) {
    CopyText(s.szDestDir, sizeof s.szDestDir, s.szSourceDir);
    s.nRunMode = 1;
    s.idInstallOption = 108;
    s.idNetworkOption = 102;
    s.szCdPath[0] = '\0';
    s.nCdCheck = 0;
    s.pszCaption = s.szSetupCaption;
    ReadCdPathFromSettings();
    return;
  }

  // The rest of the command line, trimmed, names the directory of an
  // unattended copy (CheckDestinationWord has refused one that is too long).
  const char* pszBlank = std::strchr(pszCmdLine, ' ');
  if (pszBlank) {
    char szRest[sizeof s.szDestDir];
    if (TrimBlanks(pszBlank + 1, szRest, sizeof szRest) == 0 && DirectoryExists(szRest) == 1) {
      s.nRunMode = 2;
      CopyText(s.szDestDir, sizeof s.szDestDir, szRest);
      s.idInstallOption = 108;
      s.idNetworkOption = 102;
      s.pszCaption = s.szInstallCaption;
      return;
    }
  }
  s.nRunMode = 0;
  s.idNetworkOption = 101;
  s.pszCaption = s.szInstallCaption;
}
