// Console output of the diskette checker: every text goes to standard
// output through the host at once, so the progress display and the
// verdicts appear as they are written.
#pragma once

#include <cstddef>

// Writes a zero-terminated text unchanged.
void ConsolePrint(const char* text);
// Writes `length` bytes unchanged.
void ConsolePrintBytes(const char* bytes, std::size_t length);
// printf-style output, formatted into a bounded buffer of 256 bytes (every
// text of the program fits; a longer one is cut).
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
