// Test support for the FAT engine: images made by mkfs.fat and filled by
// mtools, and those tools run again as judges of what the engine wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "host/dos/fat/volume.h"

namespace fattest {

struct RunResult {
  int status = -1;
  std::string output;
};

// Runs a shell command with mtools' geometry check off; stdout and stderr
// together.
inline RunResult Shell(const std::string& command) {
  RunResult result;
  std::string full = "MTOOLS_SKIP_CHECK=1 " + command + " 2>&1";
  FILE* pipe = ::popen(full.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), got);
  int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

inline void MustRun(const std::string& command) {
  RunResult result = Shell(command);
  ASSERT_EQ(result.status, 0) << command << "\n" << result.output;
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  std::string bytes(error ? 0 : size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that differ from offset to offset, so a misplaced piece shows.
inline std::string Pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; i++) {
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(x >> 16);
  }
  return bytes;
}

// A fresh image of `kib` KiB by mkfs.fat with `options`.
inline std::filesystem::path MakeImage(const std::filesystem::path& dir, const std::string& name, unsigned kib,
                                       const std::string& options = "") {
  std::filesystem::path image = dir / name;
  std::filesystem::remove(image);
  RunResult result = Shell("mkfs.fat " + options + " -C " + Quote(image) + " " + std::to_string(kib));
  EXPECT_EQ(result.status, 0) << result.output;
  return image;
}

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

// fsck.fat -n must find nothing to say.
inline void ExpectClean(const std::filesystem::path& image) {
  RunResult result = Shell("fsck.fat -n " + Quote(image));
  EXPECT_EQ(result.status, 0) << result.output;
  // fsck.fat prints only its banner and the summary line on a clean volume.
  std::size_t lines = 0;
  for (char c : result.output) lines += c == '\n';
  EXPECT_LE(lines, 2u) << result.output;
}

// A file's bytes as mtools reads them.
inline std::string MtoolsRead(const std::filesystem::path& image, const std::string& dosPath,
                              const std::filesystem::path& scratch) {
  std::filesystem::path out = scratch / "mtools-read.out";
  std::filesystem::remove(out);
  RunResult result = Shell("mcopy -n -m -i " + Quote(image) + " '::/" + dosPath + "' " + Quote(out));
  EXPECT_EQ(result.status, 0) << dosPath << ": " << result.output;
  return ReadHostFile(out);
}

// The attribute letters mattrib shows for a file ("AHR", "" for none).
inline std::set<char> MtoolsAttributes(const std::filesystem::path& image, const std::string& dosPath) {
  RunResult result = Shell("mattrib -i " + Quote(image) + " '::/" + dosPath + "'");
  std::set<char> letters;
  std::size_t end = result.output.find("::");
  for (std::size_t i = 0; i < end && i < result.output.size(); i++)
    if (result.output[i] != ' ') letters.insert(result.output[i]);
  return letters;
}

inline std::set<char> AttributeLetters(std::uint8_t attrib) {
  std::set<char> letters;
  if (attrib & 0x20) letters.insert('A');
  if (attrib & 0x04) letters.insert('S');
  if (attrib & 0x02) letters.insert('H');
  if (attrib & 0x01) letters.insert('R');
  return letters;
}

// The modification time mtools gives a file copied out with -m, as a DOS
// packed stamp (local time, two-second steps).
inline void MtoolsStamp(const std::filesystem::path& image, const std::string& dosPath,
                        const std::filesystem::path& scratch, std::uint16_t* time, std::uint16_t* date) {
  MtoolsRead(image, dosPath, scratch);
  struct stat info {};
  ::stat((scratch / "mtools-read.out").c_str(), &info);
  std::tm local{};
  localtime_r(&info.st_mtime, &local);
  *time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  *date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

inline std::string Slurp(host::dos::fat::File& file) {
  std::string bytes(file.Size(), '\0');
  std::uint32_t done = 0;
  EXPECT_EQ(file.ReadAt(0, bytes.data(), file.Size(), &done), 0);
  EXPECT_EQ(done, file.Size());
  return bytes;
}

}  // namespace fattest
