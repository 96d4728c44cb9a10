/*
 * Settles how many hashing threads a run uses, from the environment or else from the processor
 * count. TakeHashThreads must run before the first HashThreads call whose answer should reflect
 * the variable.
 */
#include "diskette/hash_threads.h"

#include <cstdio>
#include <string>
#include <thread>

#include "host/dos/drive/quoted_text.h"
#include "host/dos/pc/virtual_pc.h"

enum : unsigned { DEFAULT_HASH_THREADS_MAX = 16 };

// Keeps a chosen 0 apart from no choice at all.
static bool g_fSet;
static unsigned g_threads;

int ParseHashThreads(const char* value, unsigned* threads) {
  if (!value || value[0] < '0' || value[0] > '9') return 0;
  unsigned n = 0;
  std::size_t digits = 0;
  for (const char* p = value; *p; p++, digits++) {
    // A third digit is refused before it is added, so n stays at 99 or less and cannot overflow.
    if (*p < '0' || *p > '9' || digits == 2) return 0;
    n = n * 10 + static_cast<unsigned>(*p - '0');
  }
  // "0" passes, but "08" and "65" do not.
  if ((digits == 2 && value[0] == '0') || n > HASH_THREADS_MAX) return 0;
  *threads = n;
  return 1;
}

unsigned DefaultHashThreads(void) {
  unsigned processors = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown; that also means no threads.
  if (processors <= 1) return 0;
  unsigned threads = processors - 1;
  // 8 processors give 7 threads, 32 give 16.
  return threads > DEFAULT_HASH_THREADS_MAX ? unsigned{DEFAULT_HASH_THREADS_MAX} : threads;
}

void SetHashThreads(unsigned threads) {
  g_threads = threads;
  g_fSet = true;
}

unsigned HashThreads(void) { return g_fSet ? g_threads : DefaultHashThreads(); }

int TakeHashThreads(char** envp) {
  const char* value = host::dos::FindVariable(envp, "ZKMEDIA_HASH_THREADS");
  if (!value) return 0;
  unsigned threads = 0;
  if (!ParseHashThreads(value, &threads)) {
    std::fprintf(stderr, "zkmedia: ZKMEDIA_HASH_THREADS: %s is not a number of threads from 0 to %u\n",
                 host::dos::QuoteText(value).c_str(), unsigned{HASH_THREADS_MAX});
    std::fflush(stderr);
    return host::dos::kExitBadHostConfig;
  }
  SetHashThreads(threads);
  return 0;
}
