// The host's memory services: a 19,000-byte local heap, global memory and
// the run-time heaps.
#pragma once

#include <memory>

#include "host/dos/memory.h"

namespace host::dos {

std::unique_ptr<Memory> CreateHostMemory();

}  // namespace host::dos
