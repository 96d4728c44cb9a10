// The failure hooks of the setup program's build, and its refusal beep.
#include "lib/memory_internal.h"

namespace {
// Keeps one process-wide hook for each kind of failure; without a hook a failed allocation is
// silent and a refused release beeps.
MemoryHook nearAllocHook = nullptr;
MemoryHook nearFreeHook = nullptr;
MemoryHook farAllocHook = nullptr;
MemoryHook farFreeHook = nullptr;

void RefusalBeep() { Beep(2000, 100); }
}  // namespace

// Like the other setters, this returns the hook just set, not the previous one, so a caller cannot
// use the result to restore it. Null removes the hook.
MemoryHook SetNearAllocHook(MemoryHook hook) { return nearAllocHook = hook; }
MemoryHook SetNearFreeHook(MemoryHook hook) { return nearFreeHook = hook; }
MemoryHook SetFarAllocHook(MemoryHook hook) { return farAllocHook = hook; }
MemoryHook SetFarFreeHook(MemoryHook hook) { return farFreeHook = hook; }

void MemNearAllocFailed(void) {
  if (nearAllocHook != nullptr) nearAllocHook();
}

void MemFarAllocFailed(void) {
  if (farAllocHook != nullptr) farAllocHook();
}

void MemNearFreeRefused(void) {
  if (nearFreeHook != nullptr) {
    nearFreeHook();
  } else {
    RefusalBeep();
  }
}

void MemFarFreeRefused(void) {
  if (farFreeHook != nullptr) {
    farFreeHook();
  } else {
    RefusalBeep();
  }
}

void MemResetHooks(void) {
  nearAllocHook = nearFreeHook = farAllocHook = farFreeHook = nullptr;
}
