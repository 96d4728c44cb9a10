/*
 * Reads string-table texts into a caller's buffer or one shared buffer, and reports a missing or
 * buffer-filling text in a message box with a prefix loaded at start-up.
 */
#include "setup/string_loader.h"

#include <cstdio>

#include "host/win16/windows.h"
#include "setup/setup_state.h"

char szNotFoundText[128];
char szTooLongText[128];

namespace {

char szLoadBuffer[256];
char szLoaderMessage[256];

void ShowLoaderMessage(const char* pszText, std::uint16_t id) {
  std::snprintf(szLoaderMessage, sizeof szLoaderMessage, "%s %d", pszText, id);
  MessageBox(0, szLoaderMessage, gSetupState.pszCaption, MB_ICONEXCLAMATION);
}

}  // namespace

void LoadResStringInto(std::uint16_t id, char* pszDest, std::uint16_t cbDest) {
  if (cbDest == 0) return;
  pszDest[0] = 0;
  int nCopied = LoadString(gSetupState.hInstance, id, pszDest, cbDest);
  if (nCopied == 0) ShowLoaderMessage(szNotFoundText, id);
  // With a 13-byte buffer 12 characters already warn, since an exact fit looks like a cut.
  if (nCopied >= cbDest - 1) ShowLoaderMessage(szTooLongText, id);
}

char* LoadResString(std::uint16_t id) {
  LoadResStringInto(id, szLoadBuffer, sizeof szLoadBuffer);
  return szLoadBuffer;
}
