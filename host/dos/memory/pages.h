// The page store behind the library's paged streams: fixed 32768-byte
// pages named by 16-bit handles.
//
// Pages are plain host memory, zero-filled when they are handed out and
// never discarded; the allocation flags the library passes (0x4102) are
// accepted as they are and ask for nothing more. Handles run from 1; 0 is
// never a handle, and the lowest free handle is always given out first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace host::dos {

inline constexpr std::uint32_t kPageSize = 32768;
inline constexpr std::size_t kDefaultPageLimit = 1024;  // 32 MB

class PageStore {
 public:
  explicit PageStore(std::size_t pageLimit = kDefaultPageLimit);
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  // A new page, or 0 when size is 0 or more than a page or the store is
  // full.
  std::uint16_t Allocate(std::uint16_t flags, std::uint32_t size);
  // The page's memory, null for a handle not handed out.
  void* Lock(std::uint16_t page);
  // False for a handle not handed out or not locked.
  bool Unlock(std::uint16_t page);
  // False for a handle not handed out (also a second release).
  bool Release(std::uint16_t page);

  std::size_t PagesInUse() const { return inUse_; }
  std::size_t LockCount(std::uint16_t page) const;

 private:
  struct Page {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t locks = 0;
  };
  Page* Find(std::uint16_t page);
  const Page* Find(std::uint16_t page) const;

  std::size_t limit_;
  std::size_t inUse_ = 0;
  std::vector<Page> pages_;  // index = handle - 1
};

// The process's page store.
PageStore& SystemPages();

}  // namespace host::dos
