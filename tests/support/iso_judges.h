// CD images for the tests, made by the established tools (genisoimage,
// xorriso) from trees of host files, and the bytes of an image read and
// patched in place to damage it.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace isotest {

namespace fs = std::filesystem;

inline void PutFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline void SetMtime(const fs::path& path, time_t when) {
  struct utimbuf times {when, when};
  ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

// Runs one of the tools (genisoimage or "xorriso -as mkisofs") with
// `options` over `tree` into `image`; the test fails when it fails.
inline void MakeIso(const std::string& tool, const std::string& options, const fs::path& tree, const fs::path& image) {
  const std::string program = tool == "xorriso" ? "xorriso -as mkisofs" : tool;
  const std::string command = program + " -quiet " + options + " -o '" + image.string() + "' '" + tree.string() +
                              "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

inline std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  return std::uint32_t{static_cast<unsigned char>(bytes[at])} |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 8 |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 16 |
         std::uint32_t{static_cast<unsigned char>(bytes[at + 3])} << 24;
}

// Both-endian 32-bit field, as ISO 9660 stores extents and sizes.
inline void Put32Both(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; i++) {
    bytes[at + i] = static_cast<char>(value >> (8 * i));
    bytes[at + 7 - i] = static_cast<char>(value >> (8 * i));
  }
}

constexpr std::size_t kPvd = 16 * 2048;
constexpr std::size_t kRootRecord = kPvd + 156;

// The offset of the first directory record whose identifier is `id` (as
// recorded, e.g. "SUB" or "FILE.TXT;1"), searched after the descriptors.
inline std::size_t FindRecord(const std::string& bytes, const std::string& id, std::size_t from = kPvd + 2048) {
  for (std::size_t at = bytes.find(id, from); at != std::string::npos; at = bytes.find(id, at + 1)) {
    if (at < 33) continue;
    std::size_t start = at - 33;
    if (static_cast<unsigned char>(bytes[start + 32]) == id.size() &&
        static_cast<unsigned char>(bytes[start]) >= 33 + id.size())
      return start;
  }
  ADD_FAILURE() << "no record " << id;
  return 0;
}

}  // namespace isotest
