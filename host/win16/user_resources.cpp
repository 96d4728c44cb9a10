// USER: strings, icons and cursors from the program's resources.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/win16/session_state.h"

namespace {

constexpr std::uintptr_t kStockFirst = 32512;
constexpr std::uintptr_t kStockLast = 32516;
constexpr HICON kStockIconBase = 0x7F00;
constexpr HCURSOR kStockCursorBase = 0x7E00;

std::string ResourceName(LPCSTR name) {
  // A number cannot be read as a pointer to text, so 5 becomes the name "#5" and FindIcon can
  // compare it like any other.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  return name;
}

}  // namespace

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  const host::win16::StringResource* s = host::win16::FindString(*host::win16::Current().resources, id);
  if (!s) return 0;
  // One byte is held back for the terminator: with size 4, "HELLO" is stored as "HEL" and 3 is
  // returned.
  std::size_t n = std::min(std::strlen(s->text), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, s->text, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!name) return 0;
  std::uintptr_t number = reinterpret_cast<std::uintptr_t>(name);
  if (instance == 0) {  // the system's own icons
    // Stock icons keep their offset from the first number, so 32513 gives 0x7F01. They are not
    // entered in `icons`, the set DestroyIcon erases from.
    if (IS_INTRESOURCE(name) && number >= kStockFirst && number <= kStockLast)
      return static_cast<HICON>(kStockIconBase + (number - kStockFirst));
    return 0;
  }
  auto& s = host::win16::Current();
  if (!host::win16::FindIcon(*s.resources, ResourceName(name).c_str())) return 0;
  // Loading the same name twice gives two handles, and each needs its own DestroyIcon.
  HICON h = s.nextIcon++;
  s.icons.insert(h);
  return h;
}

BOOL DestroyIcon(HICON icon) {
  auto& icons = host::win16::Current().icons;
  return icons.erase(icon) ? TRUE : FALSE;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  std::uintptr_t number = reinterpret_cast<std::uintptr_t>(name);
  // The mapping is as for stock icons, from another base: 32514 gives 0x7E02.
  if (instance == 0 && IS_INTRESOURCE(name) && number >= kStockFirst && number <= kStockLast)
    return static_cast<HCURSOR>(kStockCursorBase + (number - kStockFirst));
  return 0;  // the programs have no cursor resources
}
