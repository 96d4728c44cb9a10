// Start-up and shutdown of the toolkit: the frame, its title, and the
// failure paths that shut down and end the run with status 0.
#include "setup/install/setup_frame.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/stf/setup_toolkit.h"
#include "host/ui/session.h"
#include "tests/support/toolkit_fixture.h"

namespace {

// Drives the frame's start-up, titling and shutdown against a simulated toolkit and compares the
// calls that reach it, in order. The hooks append each call's name to a list and can force the
// result of opening the frame or attaching the installer; an empty optional forces nothing. They
// keep a pointer to this recorder, so each test declares it before the simulated PC, which is then
// destroyed first.
struct Calls {
  std::vector<std::string> names;
  host::stf::ToolkitHooks Hooks(std::optional<int> frameOpen = {}, std::optional<int> attach = {}) {
    host::stf::ToolkitHooks hooks;
    hooks.frameOpenResult = frameOpen;
    hooks.installerAttachResult = attach;
    hooks.onCall = [this](const char* op) { names.push_back(op); };
    return hooks;
  }
};

TEST(SetupFrame, OpensTitlesAndCloses) {
  Calls calls;
  zktest::ToolkitPc t(zktest::NoResources(), calls.Hooks());
  EXPECT_EQ(OpenSetupFrame("A:\\ D:\\ZKWIN"), 0);  // the command line never reaches FrameOpen
  SetFrameTitle("Zelkon Installation");
  EXPECT_EQ(t.front.frames, std::vector<std::string>{"Zelkon Installation"});
  CloseSetupFrame();
  EXPECT_EQ(calls.names, (std::vector<std::string>{"FrameOpen", "FrameToken", "FrameWindow", "InstallerAttach",
                                                   "FrameWindow", "FrameClose", "InstallerDetach"}));
  EXPECT_EQ(t.Transcript(), "frame \"Zelkon Installation\"\n");
}

TEST(SetupFrame, FailedStartUpShutsDownAndEndsAsAFailedRun) {
  struct Case {
    const char* name;
    std::optional<int> frameOpen;
    std::optional<int> attach;
    std::vector<std::string> calls;  // nullopt: runs for real
  };
  const std::vector<std::string> openFails = {"FrameOpen", "FrameClose", "InstallerDetach"};
  const std::vector<std::string> attachFails = {"FrameOpen",  "FrameToken", "FrameWindow", "InstallerAttach",
                                                "FrameClose", "InstallerDetach"};
  // Results 0 and -1 stop the start-up at FrameOpen, before a token or window is asked for. Even
  // then FrameClose and InstallerDetach run, in that order.
  for (const Case& c : {Case{"FrameOpen 0", 0, {}, openFails}, Case{"FrameOpen -1", -1, {}, openFails},
                        Case{"InstallerAttach 0", {}, 0, attachFails}}) {
    SCOPED_TRACE(c.name);
    Calls calls;
    zktest::ToolkitPc t(zktest::NoResources(), calls.Hooks(c.frameOpen, c.attach));
    try {
      OpenSetupFrame("");
      ADD_FAILURE() << "OpenSetupFrame returned";
    } catch (const host::ui::RunAborted& end) {
      EXPECT_EQ(end.status, 4);
    }
    EXPECT_EQ(calls.names, c.calls);
    // Asked after the lists are compared, since this call would itself add FrameToken to the
    // names.
    EXPECT_EQ(FrameToken(), 0);  // the frame is gone
  }
}

TEST(SetupFrame, AnyOtherFrameOpenResultIsSuccess) {
  // -2 shows that negative results in general are no failure; attach is held at 1 so that only the
  // frame's result varies.
  for (int result : {-2, 1, 0x7fff}) {
    Calls calls;
    zktest::ToolkitPc t(zktest::NoResources(), calls.Hooks(result, 1));
    EXPECT_EQ(OpenSetupFrame(""), 0) << result;
  }
}

}  // namespace
