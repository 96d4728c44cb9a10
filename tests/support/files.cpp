/*
 * Moves whole files between memory and the host disk; both writers make the parent directory, then
 * replace the old contents, and report failure only through their result.
 */
#include "tests/support/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace zktest {

namespace fs = std::filesystem;

namespace {

// An error is dropped here because the caller's open then fails and reports it.
void MakeParent(const fs::path& path) {
  std::error_code ignored;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);
}

}  // namespace

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // Room for a regular file at its size first: images of tens of megabytes
  // pass here. Then read to the end, whatever the size said.
  std::string bytes;
  std::error_code error;
  if (fs::is_regular_file(path, error)) {
    auto size = fs::file_size(path, error);
    if (!error) bytes.reserve(static_cast<std::size_t>(size));
  }
  // The last, short read fails yet still delivers bytes, so gcount keeps the tail: 70000 bytes
  // arrive as 65536 and then 4464.
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool WriteWhole(const fs::path& path, const std::string& bytes) {
  MakeParent(path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error still reaches the state tested below.
  out.close();
  return static_cast<bool>(out);
}

bool WriteSparse(const fs::path& path, const std::string& bytes) {
  MakeParent(path);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  static const char kZeros[4096] = {};
  bool written = true;
  for (std::size_t at = 0; written && at < bytes.size(); at += sizeof kZeros) {
    std::size_t length = std::min(sizeof kZeros, bytes.size() - at);
    // A skipped block reads back as zeros because O_TRUNC dropped the old contents.
    if (std::memcmp(bytes.data() + at, kZeros, length) == 0) continue;
    written = ::pwrite(fd, bytes.data() + at, length, static_cast<off_t>(at)) == static_cast<ssize_t>(length);
  }
  // Sets the full length when the final blocks were skipped.
  written = written && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
  // Close comes first so the descriptor is released even after a failed write.
  return ::close(fd) == 0 && written;
}

}  // namespace zktest
