// How many threads hash the files of a run: ZKMEDIA_HASH_THREADS, as the
// batch copy has ZKMEDIA_COPY_THREADS. 0: the walk reads and hashes every
// file itself.
#pragma once

enum : unsigned { HASH_THREADS_MAX = 64 };

// The threads that `value` asks for (0 to 64, decimal, no sign or blank):
// 1 with *threads set, or 0 for anything else.
int ParseHashThreads(const char* value, unsigned* threads);
// Unset: as many as the machine has processors, less the walk's own, up
// to 16 (none on one processor).
unsigned DefaultHashThreads(void);

// The setting of the run (the default until set).
void SetHashThreads(unsigned threads);
unsigned HashThreads(void);

// Reads ZKMEDIA_HASH_THREADS from the program's environment into the
// setting: 0 when it is unset or good, else the exit status of a bad host
// setting with its message on standard error.
int TakeHashThreads(char** envp);
