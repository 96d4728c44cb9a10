// Console output of the diskette checker. Texts are gathered and go to
// standard output through the host a line at a time: a text that ends a
// line writes out everything gathered, and so does ConsoleFlush, which
// the progress display calls at every value it shows and the program
// calls before it waits (for input, for a worker) and before it ends.
#pragma once

#include <cstddef>

// Writes a zero-terminated text unchanged.
void ConsolePrint(const char* text);
// Writes `length` bytes unchanged.
void ConsolePrintBytes(const char* bytes, std::size_t length);
// printf-style output, formatted into a bounded buffer of 256 bytes (every
// text of the program fits; a longer one is cut).
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes out what is gathered.
void ConsoleFlush(void);
// The same from a signal handler that ends the program (async-signal-safe
// as long as the host's console write is): what was gathered but not yet
// handed to a write reaches the console before the end.
void ConsoleFlushOnSignal(void);
