/*
 * Hands out fixed-size pages from a table of slots, where a handle is the slot's index plus one. A
 * slot without bytes is free, and lock, unlock, release and count all go through Find, which turns
 * such handles away. Releasing empties the slot but keeps it in the table, so its handle can be
 * given out again.
 */
#include "host/dos/memory/pages.h"

#include <limits>

namespace host::dos {

// Capped at 65535 so that index plus one always fits a 16-bit handle.
PageStore::PageStore(std::size_t pageLimit)
    : limit_(pageLimit < std::numeric_limits<std::uint16_t>::max()
                 ? pageLimit
                 : std::numeric_limits<std::uint16_t>::max()) {}

std::uint16_t PageStore::Allocate(std::uint16_t /*flags*/, std::uint32_t size) {
  if (size == 0 || size > kPageSize || inUse_ >= limit_) return 0;
  std::size_t index = 0;
  while (index < pages_.size() && pages_[index].bytes) ++index;
  // Growing the table may move the Page records, but not the bytes they own, so locked addresses
  // stay valid.
  if (index == pages_.size()) pages_.emplace_back();
  pages_[index].bytes = std::make_unique<std::uint8_t[]>(kPageSize);  // zero-filled
  pages_[index].locks = 0;
  ++inUse_;
  return static_cast<std::uint16_t>(index + 1);
}

PageStore::Page* PageStore::Find(std::uint16_t page) {
  if (page == 0 || page > pages_.size() || !pages_[page - 1].bytes) return nullptr;
  return &pages_[page - 1];
}

const PageStore::Page* PageStore::Find(std::uint16_t page) const {
  if (page == 0 || page > pages_.size() || !pages_[page - 1].bytes) return nullptr;
  return &pages_[page - 1];
}

void* PageStore::Lock(std::uint16_t page) {
  Page* found = Find(page);
  if (found == nullptr) return nullptr;
  ++found->locks;
  return found->bytes.get();
}

bool PageStore::Unlock(std::uint16_t page) {
  Page* found = Find(page);
  if (found == nullptr || found->locks == 0) return false;
  --found->locks;
  return true;
}

// Outstanding locks do not hold a page back; its addresses die here.
bool PageStore::Release(std::uint16_t page) {
  Page* found = Find(page);
  if (found == nullptr) return false;
  found->bytes.reset();
  found->locks = 0;
  --inUse_;
  return true;
}

std::size_t PageStore::LockCount(std::uint16_t page) const {
  const Page* found = Find(page);
  return found == nullptr ? 0 : found->locks;
}

PageStore& SystemPages() {
  static PageStore store;
  return store;
}

}  // namespace host::dos
