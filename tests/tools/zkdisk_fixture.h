// The zkdisk tests' common ground: a scratch directory of the test's own
// and the real binary run in a shell over it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "tests/support/fat_judges.h"

namespace zkdisktest {

inline const std::string kZkdisk = std::string(ZK_BINARY_DIR) + "/bin/zkdisk";

class ZkdiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zk-zkdisk-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  fattest::RunResult Zkdisk(const std::string& args) { return fattest::Shell(fattest::Quote(kZkdisk) + " " + args); }

  void WriteStamped(const std::filesystem::path& path, const std::string& bytes, std::time_t when) {
    std::filesystem::create_directories(path.parent_path());
    fattest::WriteHostFile(path, bytes);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  std::filesystem::path dir_;
};

}  // namespace zkdisktest
