// A file descriptor that closes itself, through the table of host calls.
#pragma once

#include <utility>

#include "host/dos/calls/host_calls.h"

namespace host::dos {

// Owns one descriptor and closes it on destruction, reset or move assignment; a move leaves the
// source at -1, so two objects never close the same one.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    // Without this test, a self-move would close the descriptor it should keep.
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // The caller must close the returned descriptor, since the destructor now sees -1.
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) Calls().close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace host::dos
