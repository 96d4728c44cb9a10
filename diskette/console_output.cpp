/*
 * Sends plain, counted and formatted text straight to the host's console, keeping no buffer
 * between calls.
 */
#include "diskette/console_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/dos/dos.h"

void ConsolePrint(const char* text) {
  host::dos::System().ConsoleWrite(text, std::strlen(text));
}

void ConsolePrintBytes(const char* bytes, std::size_t length) {
  if (length != 0) host::dos::System().ConsoleWrite(bytes, length);
}

void ConsolePrintf(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  std::size_t length = static_cast<std::size_t>(n);
  // vsnprintf returns the uncut length: for 300 characters `n` is 300, but `text` holds 255.
  if (length >= sizeof text) length = sizeof text - 1;
  ConsolePrintBytes(text, length);
}
