// Test support: host files read and written whole, as tests prepare a
// volume's files and read back what a run left.
#pragma once

#include <filesystem>
#include <string>

namespace zktest {

// A host file's bytes; empty when it cannot be read.
std::string ReadWhole(const std::filesystem::path& path);

// Makes `bytes` the whole of a host file, making its directory first when
// there is none. False when the file could not be written.
bool WriteWhole(const std::filesystem::path& path, const std::string& bytes);

// As WriteWhole, leaving holes where 4 KiB blocks are zero: disk images are
// mostly empty, and tests write many.
bool WriteSparse(const std::filesystem::path& path, const std::string& bytes);

}  // namespace zktest
