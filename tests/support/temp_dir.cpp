// Temporary directories for tests.
#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

// Gives every entry below `dir` its owner's write and search bits back so
// that the removal can go through read-only parts of a tree.
void MakeRemovable(const std::filesystem::path& dir) {
  std::error_code ec;
  ::chmod(dir.c_str(), 0700);
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zkmedia-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  MakeRemovable(path_);
  std::filesystem::remove_all(path_, ec);
}

}  // namespace zktest
