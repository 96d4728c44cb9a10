// Global memory: 16-bit handles over host blocks, found again by address.
#include <cstring>

#include "host/dos/memory/host_memory_parts.h"

namespace host::dos {

// There are 65535 nonzero handles. Refusing when all are in use is also what guarantees that the
// search below ends.
std::uint16_t GlobalMemoryTable::NextFreeHandle() {
  if (blocks_.size() >= 0xFFFF) return 0;
  // Handles are handed out in turn and skip those still in use, so a
  // released handle is not reused at once.
  do {
    // After 65535 the cast wraps to 0, which the loop condition skips, so the next candidate is 1.
    lastHandle_ = static_cast<std::uint16_t>(lastHandle_ + 1);
  } while (lastHandle_ == 0 || blocks_.count(lastHandle_) != 0);
  return lastHandle_;
}

std::uint16_t GlobalMemoryTable::Alloc(std::uint16_t /*flags*/, std::uint32_t size) {
  // The total is 64 bits wide, so adding a 32-bit size cannot wrap past the cap.
  if (size == 0 || size > kMaxBlockBytes || totalBytes_ + size > kMaxTotalBytes) return 0;
  const std::uint16_t handle = NextFreeHandle();
  if (handle == 0) return 0;
  Block block;
  // Every block starts zero-filled, asked for or not: contents never
  // depend on what the host left there.
  block.bytes.reset(new std::uint8_t[size]());
  block.size = size;
  // The address has to be read before the block is moved into the table. Moving the owner leaves
  // the bytes where they are, so this key stays right.
  byAddress_.emplace(reinterpret_cast<std::uintptr_t>(block.bytes.get()), handle);
  blocks_.emplace(handle, std::move(block));
  totalBytes_ += size;
  return handle;
}

// The handle and its lock count survive, but the bytes always move, even for a locked block or an
// unchanged size: addresses from an earlier Lock are stale afterwards. A refusal leaves the old
// block as it was.
std::uint16_t GlobalMemoryTable::ReAlloc(std::uint16_t handle, std::uint32_t size, std::uint16_t /*flags*/) {
  auto found = blocks_.find(handle);
  if (found == blocks_.end() || size == 0 || size > kMaxBlockBytes) return 0;
  Block& block = found->second;
  if (totalBytes_ - block.size + size > kMaxTotalBytes) return 0;
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]());
  // Growing from 100 to 300 bytes copies 100 and leaves the other 200 zero; shrinking copies just
  // what fits.
  std::memcpy(bytes.get(), block.bytes.get(), size < block.size ? size : block.size);
  byAddress_.erase(reinterpret_cast<std::uintptr_t>(block.bytes.get()));
  byAddress_.emplace(reinterpret_cast<std::uintptr_t>(bytes.get()), handle);
  totalBytes_ = totalBytes_ - block.size + size;
  block.bytes = std::move(bytes);
  block.size = size;
  return handle;
}

void* GlobalMemoryTable::Lock(std::uint16_t handle) {
  auto found = blocks_.find(handle);
  if (found == blocks_.end()) return nullptr;
  ++found->second.locks;
  return found->second.bytes.get();
}

bool GlobalMemoryTable::Unlock(std::uint16_t handle) {
  auto found = blocks_.find(handle);
  if (found == blocks_.end() || found->second.locks == 0) return false;
  --found->second.locks;
  return true;
}

std::uint16_t GlobalMemoryTable::Free(std::uint16_t handle) {
  auto found = blocks_.find(handle);
  // A failed release returns the handle itself, but for handle 0 that would read as success, hence
  // 0xFFFF.
  if (found == blocks_.end()) return handle == 0 ? 0xFFFF : handle;
  byAddress_.erase(reinterpret_cast<std::uintptr_t>(found->second.bytes.get()));
  totalBytes_ -= found->second.size;
  blocks_.erase(found);
  return 0;
}

std::uint32_t GlobalMemoryTable::Size(std::uint16_t handle) const {
  auto found = blocks_.find(handle);
  return found == blocks_.end() ? 0 : found->second.size;
}

std::uint16_t GlobalMemoryTable::HandleOf(const void* address) const {
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  // Steps back to the last block starting at or below the address. With a block of 100 bytes at
  // 1000, address 1099 is inside and 1100 gives 0.
  auto after = byAddress_.upper_bound(where);
  if (after == byAddress_.begin()) return 0;
  --after;
  const Block& block = blocks_.at(after->second);
  return where - after->first < block.size ? after->second : 0;
}

}  // namespace host::dos
