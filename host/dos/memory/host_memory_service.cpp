// The memory service the running program uses, and its installation.
#include <algorithm>
#include <vector>

#include "host/dos/memory.h"
#include "host/dos/memory/host_memory.h"

namespace host::dos {
namespace {

struct Installation {
  const ScopedMemory* scope;
  Memory* memory;
  std::uint64_t token;
};

// Installations in force, the newest last.
std::vector<Installation>& Installations() {
  static std::vector<Installation> installations;
  return installations;
}

std::uint64_t& LastToken() {
  static std::uint64_t last = 0;
  return last;
}

}  // namespace

Memory& SystemMemory() {
  const auto& installations = Installations();
  if (!installations.empty()) return *installations.back().memory;
  // Nothing installed: a service of our own for the rest of the process.
  static Memory* fallback = CreateHostMemory().release();
  return *fallback;
}

std::uint64_t MemoryServiceToken() {
  const auto& installations = Installations();
  return installations.empty() ? 0 : installations.front().token;
}

ScopedMemory::ScopedMemory(Memory& memory) : previous_(&SystemMemory()) {
  Installations().push_back(Installation{this, &memory, ++LastToken()});
}

ScopedMemory::~ScopedMemory() {
  auto& installations = Installations();
  installations.erase(std::remove_if(installations.begin(), installations.end(),
                                     [this](const Installation& i) { return i.scope == this; }),
                      installations.end());
}

}  // namespace host::dos
