// The fixture of the window front end's tests: an X display of the test's
// own (Xvfb, started here and gone with the test), xdotool as the user's
// mouse and keyboard on it, and libX11 to read the window back. Tests skip
// only where Xvfb is not installed.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/window_run.h"
#include "tests/support/x/display.h"
#include "tests/support/x/xvfb_server.h"
#include "tests/support/x/xdotool.h"

namespace e2e {

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!xtest::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed (Debian: xvfb)";
    server_ = std::make_unique<xtest::XvfbServer>();
    ASSERT_TRUE(server_->ok()) << server_->error();
    tool_ = std::make_unique<xtest::XdoTool>(server_->display());
    x_ = std::make_unique<xtest::XDisplay>(server_->display());
  }

  xtest::XvfbServer& server() { return *server_; }
  const xtest::XdoTool& tool() const { return *tool_; }
  const xtest::XDisplay& x() const { return *x_; }

  // The program's top-level window, once it is shown with its title
  // (_NET_WM_NAME, what a window manager shows). A program that ended, and
  // will show nothing, fails the test at once with what it said.
  std::optional<xtest::WindowId> FindWindow(WindowRun& run, const std::string& title) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    do {
      if (std::optional<xtest::WindowId> found = x_->FindShown(title)) return found;
      if (std::optional<int> status = run.Wait(std::chrono::seconds(0))) {
        ADD_FAILURE() << "the program ended (status " << *status << ") before its window \"" << title
                      << "\" was shown:\n"
                      << run.Output();
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    ADD_FAILURE() << x_->error() << "\n" << run.Output();
    return std::nullopt;
  }

  // The program's window, found as FindWindow finds it and given the
  // keyboard focus, so that the keys typed next reach it.
  std::optional<xtest::WindowId> FindAndFocus(WindowRun& run, const std::string& title) const {
    std::optional<xtest::WindowId> window = FindWindow(run, title);
    if (window && !tool_->Focus(*window)) {
      ADD_FAILURE() << tool_->error();
      return std::nullopt;
    }
    return window;
  }

  // A click on a control of the dialog on top, at its place on the screen.
  bool ClickControl(xtest::WindowId window, const std::string& dialog, int id) const {
    const ScreenPoint at = ControlCentre(dialog, id);
    return tool_->Click(window, at.x, at.y);
  }

  // OK clicked in the path dialog (once the window shows it) and in the
  // install options: the Zelkon full install's copy starts. The gauge's
  // picture, written when it first shows, or nothing (the test has failed).
  std::optional<Picture> ClickToTheCopy(WindowRun& run, xtest::WindowId window) const {
    std::optional<Picture> view = run.WaitForPicture("ASKPATH", 0);
    if (!view) return std::nullopt;
    EXPECT_TRUE(ScreenShows(*x_, window, *view, run.KeepDir()));
    if (!ClickControl(window, "ASKPATH", 1)) {
      ADD_FAILURE() << tool_->error();
      return std::nullopt;
    }
    view = run.WaitForPicture("MAINMENU", view->number);
    if (!view) return std::nullopt;
    if (!ClickControl(window, "MAINMENU", 1)) {
      ADD_FAILURE() << tool_->error();
      return std::nullopt;
    }
    return run.WaitForPicture("GAUGE", view->number);
  }

 private:
  std::unique_ptr<xtest::XvfbServer> server_;
  std::unique_ptr<xtest::XdoTool> tool_;
  std::unique_ptr<xtest::XDisplay> x_;
};

}  // namespace e2e
