/*
 * Gathers console text in one static buffer and passes it to the host's console write.
 * ConsolePrintf and ConsolePrint both end in ConsolePrintBytes, which appends and decides when to
 * flush. Two counts shared with the signal path mark which gathered bytes are still unwritten.
 */
#include "diskette/console_output.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/dos/dos.h"

enum : std::size_t { CONSOLE_PENDING_SIZE = 1024 };

// What is gathered: the bytes first, then the count, so that a signal
// arriving in between finds only whole texts counted; and how many of them
// a write under way has been handed, which a signal must not write again.
static char g_pending[CONSOLE_PENDING_SIZE];
static std::atomic<std::size_t> g_pendingLength{0};
static std::atomic<std::size_t> g_handedLength{0};

void ConsoleFlush(void) {
  std::size_t length = g_pendingLength.load(std::memory_order_relaxed);
  if (length == 0) return;
  g_handedLength.store(length, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  host::dos::System().ConsoleWrite(g_pending, length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // Cleared before the handed count: a signal between the stores sees 0 against, say, 80 handed
  // and writes nothing; the other order would print those 80 again.
  g_pendingLength.store(0, std::memory_order_relaxed);
  g_handedLength.store(0, std::memory_order_relaxed);
}

void ConsoleFlushOnSignal(void) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::size_t length = g_pendingLength.load(std::memory_order_relaxed);
  std::size_t handed = g_handedLength.load(std::memory_order_relaxed);
  if (length > handed) host::dos::System().ConsoleWrite(g_pending + handed, length - handed);
}

void ConsolePrintBytes(const char* bytes, std::size_t length) {
  if (length == 0) return;
  std::size_t used = g_pendingLength.load(std::memory_order_relaxed);
  // With 1000 bytes gathered, 24 more still fit; 25 send the 1000 out first.
  if (used + length > sizeof g_pending) {
    ConsoleFlush();
    used = 0;
  }
  // Such a text has already forced the flush above, so writing it directly keeps the order.
  if (length > sizeof g_pending) {
    host::dos::System().ConsoleWrite(bytes, length);
    return;
  }
  std::memcpy(g_pending + used, bytes, length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_pendingLength.store(used + length, std::memory_order_relaxed);
  if (std::memchr(bytes, '\n', length) != nullptr) ConsoleFlush();
}

void ConsolePrint(const char* text) { ConsolePrintBytes(text, std::strlen(text)); }

void ConsolePrintf(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  std::size_t length = static_cast<std::size_t>(n);
  // vsnprintf returns the untruncated length, so 300 becomes 255, leaving out the terminator.
  if (length >= sizeof text) length = sizeof text - 1;
  ConsolePrintBytes(text, length);
}
