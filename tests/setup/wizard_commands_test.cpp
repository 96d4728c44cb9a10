// Numbers that are not wizard commands are left to the default window
// procedure: RunSetupCommand does nothing with them and says so.
#include <gtest/gtest.h>

#include "setup/setup_commands.h"
#include "setup/setup_state.h"

namespace {

TEST(WizardCommands, UnknownNumbersAreNotHandled) {
  // 182 and 188 lie inside the commands' range but are none of them.
  for (std::uint16_t number : {0, 171, 182, 188, 193, 0xFFFF}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(RunSetupCommand(0, number), 0);
  }
}

}  // namespace
