// The diskette checker's build has no failure hooks: the setters keep
// nothing, and a refused release always sounds the low beep.
#include "lib/memory_internal.h"

namespace {
void RefusalBeep() { Beep(200, 100); }
}  // namespace

MemoryHook SetNearAllocHook(MemoryHook hook) { return hook; }
MemoryHook SetNearFreeHook(MemoryHook hook) { return hook; }
MemoryHook SetFarAllocHook(MemoryHook hook) { return hook; }
MemoryHook SetFarFreeHook(MemoryHook hook) { return hook; }

void MemNearAllocFailed(void) {}
void MemFarAllocFailed(void) {}
void MemNearFreeRefused(void) { RefusalBeep(); }
void MemFarFreeRefused(void) { RefusalBeep(); }
void MemResetHooks(void) {}
