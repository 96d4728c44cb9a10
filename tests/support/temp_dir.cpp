// Temporary directories for tests.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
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

void Remove(const std::filesystem::path& dir) {
  std::error_code ec;
  MakeRemovable(dir);
  std::filesystem::remove_all(dir, ec);
}

// The directories still standing, with the process that made each. A
// process that ends by exit() before their destructors run (a death test's
// child ending as the program under test does) removes its own at exit;
// one forked from the maker leaves the maker's alone.
struct Standing {
  std::mutex lock;
  std::map<const TempDir*, std::pair<std::filesystem::path, pid_t>> dirs;
};

Standing& StandingDirs() {
  static Standing* standing = [] {
    auto* s = new Standing;  // never destroyed: exit handlers may still use it
    std::atexit([] {
      Standing& all = StandingDirs();
      std::lock_guard<std::mutex> hold(all.lock);
      for (const auto& [dir, made] : all.dirs)
        if (made.second == ::getpid()) Remove(made.first);
      all.dirs.clear();
    });
    return s;
  }();
  return *standing;
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zkmedia-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
  Standing& standing = StandingDirs();
  std::lock_guard<std::mutex> hold(standing.lock);
  standing.dirs[this] = {path_, ::getpid()};
}

TempDir::~TempDir() {
  {
    Standing& standing = StandingDirs();
    std::lock_guard<std::mutex> hold(standing.lock);
    standing.dirs.erase(this);
  }
  Remove(path_);
}

}  // namespace zktest
