#include "host/ui/tui_text.h"

#include "host/ui/code_page.h"

namespace host::ui::tui {

void PutCharacter(int row, int col, char byte, attr_t attr) {
  const unsigned char b = static_cast<unsigned char>(byte);
  // ASCII goes as it always went; the rest as a wide character, which
  // curses writes in the locale's encoding.
  if (b >= 0x20 && b < 0x7F) {
    mvaddch(row, col, b | attr);
    return;
  }
  const wchar_t text[2] = {code_page::ShownInLocale(b), L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attr, PAIR_NUMBER(attr), nullptr);
  mvadd_wch(row, col, &cell);
}

}  // namespace host::ui::tui
