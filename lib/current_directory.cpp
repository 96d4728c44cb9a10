// The current directory of the current drive, and whether that drive is
// ready.
#include "lib/path.h"
#include "lib/status.h"

int CurrentDriveValid(void) {
  host::dos::Dos& dos = host::dos::System();
  host::dos::DriveInfo info{};
  return dos.GetDriveInfo(dos.CurrentDrive(), &info) == 0 ? 0 : ERR_BAD_DRIVE;
}

int CurrentDirectory(char* out, std::uint16_t size) {
  if (out == nullptr || size == 0) return ERR_BAD_ARGUMENT;
  out[0] = '\0';
  if (CurrentDriveValid() != 0) return ERR_BAD_DRIVE;
  if (size < 4) return ERR_NO_CWD;  // "X:\" and the terminator
  host::dos::Dos& dos = host::dos::System();
  const int drive = dos.CurrentDrive();
  if (dos.GetCurrentDirectory(drive, out + 3, size - 3u) != 0) {
    out[0] = '\0';
    return ERR_NO_CWD;
  }
  out[0] = static_cast<char>('A' + drive);
  out[1] = ':';
  out[2] = '\\';
  return 0;
}
