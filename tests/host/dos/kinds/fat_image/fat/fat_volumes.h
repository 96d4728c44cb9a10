// The FAT engine's volumes opened over test images, and a file of one read
// whole through the engine; the images themselves are made and judged by
// the established tools (tests/support/judges/fat_tools.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/dos/kinds/fat_image/fat/volume.h"
#include "tests/support/judges/fat_tools.h"

namespace fattest {

inline std::unique_ptr<host::dos::fat::Volume> OpenVolume(const std::filesystem::path& image, bool writable = true,
                                                          int* status = nullptr, std::string* reason = nullptr) {
  int error = 0;
  auto io = host::dos::fat::OpenImageFile(image.c_str(), writable, &error);
  std::unique_ptr<host::dos::fat::Volume> volume;
  std::string why;
  if (io) error = host::dos::fat::Volume::Open(std::move(io), &volume, &why);
  if (status) *status = error;
  if (reason) *reason = why;
  return volume;
}

inline std::string Slurp(host::dos::fat::File& file) {
  std::string bytes(file.Size(), '\0');
  std::uint32_t done = 0;
  EXPECT_EQ(file.ReadAt(0, bytes.data(), file.Size(), &done), 0);
  EXPECT_EQ(done, file.Size());
  return bytes;
}

}  // namespace fattest
