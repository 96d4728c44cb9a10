// KERNEL: version, Windows directory and procedure instances.
#include <cstring>

#include "host/win16/session_state.h"

namespace {
constexpr DWORD kDosVersion = 0x0500;  // DOS 5.0, major in the high byte
}

DWORD GetVersion() {
  const auto& config = host::win16::Current().config;
  DWORD windows = static_cast<DWORD>(config.major & 0xFF) | (static_cast<DWORD>(config.minor & 0xFF) << 8);
  return windows | (kDosVersion << 16);
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
  const std::string& dir = host::win16::Current().config.windowsDir;
  if (!buffer || size <= dir.size()) return static_cast<UINT>(dir.size() + 1);  // the size it needs
  std::memcpy(buffer, dir.c_str(), dir.size() + 1);
  return static_cast<UINT>(dir.size());
}

// One module, one data segment: a procedure is its own instance.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
DialogProcFn MakeProcInstance(DialogProcFn proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}
void FreeProcInstance(DialogProcFn) {}
