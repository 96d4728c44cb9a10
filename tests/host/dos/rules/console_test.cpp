// Console line input: one line at a time, cut to the buffer, never more.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

// Standard input replaced by a pipe holding `text` for the test's life.
class StdinFrom {
 public:
  explicit StdinFrom(const std::string& text) : saved_(::dup(STDIN_FILENO)) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds[1]);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
  }
  ~StdinFrom() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

TEST(Console, ReadLineCutsDropsAndEnds) {
  VirtualPc pc;
  StdinFrom input("first\r\nthis line is too long\nlast");
  char line[8];
  ASSERT_TRUE(pc.dos().ConsoleReadLine(line, sizeof line));
  EXPECT_STREQ(line, "first");
  ASSERT_TRUE(pc.dos().ConsoleReadLine(line, sizeof line));
  EXPECT_STREQ(line, "this li");  // the rest of the line is dropped, not carried over
  ASSERT_TRUE(pc.dos().ConsoleReadLine(line, sizeof line));
  EXPECT_STREQ(line, "last");
  EXPECT_FALSE(pc.dos().ConsoleReadLine(line, sizeof line));
  EXPECT_STREQ(line, "");
}

TEST(Console, ReadLineTakesNothingBeyondItsLine) {
  VirtualPc pc;
  StdinFrom input("label\nafter\n");
  char line[80];
  ASSERT_TRUE(pc.dos().ConsoleReadLine(line, sizeof line));
  char rest[16] = {};
  EXPECT_EQ(::read(STDIN_FILENO, rest, sizeof rest - 1), 6);
  EXPECT_STREQ(rest, "after\n");
}

}  // namespace
}  // namespace zktest
