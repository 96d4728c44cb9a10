// Putting the stand-in's text on the curses screen: each byte of code page
// 1252 is one cell, drawn as the terminal's locale writes its character.
#pragma once

#include <curses.h>

namespace host::ui::tui {

// Draws the 1252 byte `byte` at a cell ('?' where the locale cannot show it).
void PutCharacter(int row, int col, char byte, attr_t attr);

}  // namespace host::ui::tui
