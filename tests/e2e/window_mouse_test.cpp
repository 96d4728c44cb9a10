// The mouse and the window's size as a Windows 3.1 user meets them: a push
// button held down is pushed in and takes the focus at once, springs back
// while the pointer is off it and acts only when let go over it; the
// window asks for no less than the screen, and made smaller anyway (there
// is no window manager here) it shows the screen from its top-left corner.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/e2e/window_test_fixture.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
using e2e::WindowRun;
using Clock = std::chrono::steady_clock;

// Succeeds once the window differs from `picture` and only inside `inside`.
testing::AssertionResult DiffersOnlyIn(const xtest::XDisplay& x, xtest::WindowId window, const e2e::Picture& picture,
                                       const e2e::ScreenRect& inside) {
  const auto until = Clock::now() + std::chrono::seconds(30);
  long in = 0, out = 0;
  do {
    std::optional<xtest::RgbImage> screen = x.Capture(window, 0, 0, e2e::kClientWidth, e2e::kClientHeight);
    if (screen) {
      in = out = 0;
      for (int py = 0; py < screen->height; ++py)
        for (int px = 0; px < screen->width; ++px) {
          if (screen->At(px, py) == picture.image.At(px, py)) continue;
          bool within = px >= inside.x && px < inside.x + inside.width && py >= inside.y && py < inside.y + inside.height;
          ++(within ? in : out);
        }
      if (in > 0 && out == 0) return testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < until);
  return testing::AssertionFailure() << in << " pixels differ inside the button, " << out << " outside it";
}

class WindowMouse : public e2e::WindowTest {};

TEST_F(WindowMouse, APushButtonHeldDownIsPushedInAndTakesTheFocus) {
  SetupPc pc(Build::kZelkon);
  WindowRun run(pc, server().display(), {"A:\\"});
  ASSERT_TRUE(run.started());
  std::optional<xtest::WindowId> window = FindAndFocus(run, "Zelkon Installation");
  ASSERT_TRUE(window);
  std::optional<e2e::Picture> view = run.WaitForPicture("ASKPATH", 0);
  ASSERT_TRUE(view);
  ASSERT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));

  const e2e::ScreenRect cancel = e2e::ControlArea("ASKPATH", 2);
  const e2e::ScreenPoint at = e2e::Centre(cancel);
  ASSERT_TRUE(tool().MoveTo(*window, at.x, at.y)) << tool().error();
  ASSERT_TRUE(tool().ButtonDown()) << tool().error();
  // Held down: Cancel has the focus at once (a new view of the dialog,
  // the heavy frame on Cancel) and the window shows it pushed in.
  std::optional<e2e::Picture> focused = run.WaitForPicture("ASKPATH", view->number);
  ASSERT_TRUE(focused);
  EXPECT_TRUE(DiffersOnlyIn(x(), *window, *focused, cancel));
  // The pointer off it: sprung back; over it again: pushed in again.
  ASSERT_TRUE(tool().MoveTo(*window, 5, 5)) << tool().error();
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *focused, run.KeepDir()));
  ASSERT_TRUE(tool().MoveTo(*window, at.x + 4, at.y)) << tool().error();
  EXPECT_TRUE(DiffersOnlyIn(x(), *window, *focused, cancel));
  // Let go off it: nothing is pressed, the focus stays on Cancel.
  ASSERT_TRUE(tool().MoveTo(*window, 5, 5)) << tool().error();
  ASSERT_TRUE(tool().ButtonUp()) << tool().error();
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *focused, run.KeepDir()));
  EXPECT_EQ(run.Transcript().find("action click Cancel"), std::string::npos) << run.Transcript();

  // Enter presses the focused Cancel: the cancel question; Yes ends the run.
  ASSERT_TRUE(tool().Key({"Return"})) << tool().error();
  view = run.WaitForPicture("MESSAGE", focused->number);
  ASSERT_TRUE(view) << run.Transcript();
  ASSERT_TRUE(tool().Key({"y"})) << tool().error();
  std::optional<int> status = run.Wait();
  ASSERT_TRUE(status) << "the program did not end\n" << run.Output();
  const std::vector<std::string> lines = e2e::Lines(run.Transcript());
  EXPECT_TRUE(e2e::InOrder(lines, {"dialog ASKPATH title=\"Zelkon Installation\" owner=main", "action click Cancel",
                                   "action click Yes"}))
      << run.Transcript();
}

TEST_F(WindowMouse, ShrunkBelowTheScreenItShowsItsTopLeftCorner) {
  SetupPc pc(Build::kZelkon);
  WindowRun run(pc, server().display(), {"A:\\"});
  ASSERT_TRUE(run.started());
  std::optional<xtest::WindowId> window = FindAndFocus(run, "Zelkon Installation");
  ASSERT_TRUE(window);
  std::optional<e2e::Picture> view = run.WaitForPicture("ASKPATH", 0);
  ASSERT_TRUE(view);
  ASSERT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  std::optional<std::pair<int, int>> least = x().MinimumSize(*window);
  ASSERT_TRUE(least) << x().error();
  EXPECT_EQ(*least, std::make_pair(640, 480));

  constexpr int kW = 400, kH = 300;
  ASSERT_TRUE(tool().Resize(*window, kW, kH)) << tool().error();
  xtest::RgbImage corner(kW, kH);
  for (int py = 0; py < kH; ++py)
    for (int px = 0; px < kW; ++px) corner.Set(px, py, view->image.At(px, py));
  const auto until = Clock::now() + std::chrono::seconds(30);
  xtest::ImageDifference difference;
  std::optional<xtest::RgbImage> shown;
  do {
    shown = x().Capture(*window, 0, 0, kW, kH);
    if (shown && (difference = xtest::Compare(*shown, corner)).same()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < until);
  ASSERT_TRUE(shown) << x().error();
  EXPECT_TRUE(difference.same()) << difference.Describe(*shown, corner) << "; "
                                 << xtest::WriteMismatch(run.KeepDir(), "shrunk", *shown, "window", corner, "picture");
}

}  // namespace
