#include "host/dos/drive/quoted_text.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeName, OnlyTerminalControlsAndUndefinedBytesAreEscaped) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"README.TXT", "README.TXT"},
      {"A\x1b[2JB", "A\\033[2JB"},                 // an escape sequence never reaches the terminal
      {std::string("X\nY\0Z", 5), "X\\012Y\\000Z"},  // nor a line break that would forge a line
      {"\x7f\x81\x8d\x8f\x90\x9d", "\\177\\201\\215\\217\\220\\235"},
      {"\xe9T\xc9.\x80\x9f", "\xe9T\xc9.\x80\x9f"},  // defined 1252 letters print as stored
      {"A\"B\\C", "A\"B\\C"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::dos::EscapeName(c.name), c.shown);
}

}  // namespace
