// The allocation faults of a plan (host/dos/faults/faults.h), on the memory
// seam: a decorator that passes every call to `inner` and refuses the
// plan's Nth allocation of any kind.
#pragma once

#include <memory>

#include "host/dos/faults/faults.h"
#include "host/dos/memory.h"

namespace host::dos {

std::unique_ptr<Memory> CreateFaultyMemory(Memory& inner, const FaultPlan& plan);

}  // namespace host::dos
