// Start-up of the setup program: the setup state's values from the string
// table, the command line and the system, and the hidden main window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/win16/windows.h"

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
void InitSetupState(void);
// Returns 0, or the string id of the message (77) when the first word does
// not fit its field; the start-up then ends.
int ParseSourceDir(const char* pszCmdLine);
// Returns 0, or the string id of the message (78) when the trimmed rest of
// the command line does not fit the destination's field, whether or not it
// names a directory; the start-up then ends.
int CheckDestinationWord(const char* pszCmdLine);
void DetectRunMode(const char* pszCmdLine);
int CreateMainWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
LRESULT WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
std::int16_t ReadVariant(void);
// Copies pszSource into pszDest (cbDest bytes) without leading and
// trailing blanks, tabs and line feeds. Returns 0, or non-zero when the
// trimmed text does not fit (pszDest is then empty).
int TrimBlanks(const char* pszSource, char* pszDest, std::size_t cbDest);
