// The disk prompt in the window, as a person installing from the three
// sample diskettes meets it when every change is asked for: the box with
// its exclamation icon names the file it looked for and stands below the
// copy gauge, whose bar stays in sight with disk 1's share; Retry clicked
// puts the next disk in.
#include <gtest/gtest.h>

#include <array>

#include "tests/e2e/window_test_fixture.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
using e2e::WindowRun;

class WindowDiskPrompt : public e2e::WindowTest {};

// The gauge's bar inside its frame on the screen (the gauge's client area
// of 360x136 centred, the bar 16 pixels in and 56 down, 328x24 framed),
// and the picture's colours of its fill and of the icon.
constexpr int kBarInsideX = 157, kBarInsideY = 238, kBarInsideWidth = 326;
constexpr std::array<std::uint8_t, 3> kBarFill{0x00, 0x00, 0x80}, kIconYellow{0xFF, 0xFF, 0x00};

int BarFill(const xtest::RgbImage& image) {
  int filled = 0;
  while (filled < kBarInsideWidth && image.At(kBarInsideX + filled, kBarInsideY) == kBarFill) ++filled;
  return filled;
}

bool HasYellowBelowTheBar(const xtest::RgbImage& image) {
  for (int y = kBarInsideY + 24; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y) == kIconYellow) return true;
  return false;
}

TEST_F(WindowDiskPrompt, ThePromptNamesTheFileBelowTheGaugeAndRetryGoesOn) {
  SetupPc pc(Build::kZelkon);
  for (int n = 1; n <= 3; ++n) {
    const std::string image = "DISK" + std::to_string(n) + ".IMG";
    e2e::fs::copy_file(e2e::fs::path(ZK_BINARY_DIR) / "media" / "zelkon-disks" / image, pc.root() / image);
    pc.Set(n == 1 ? "ZKMEDIA_DRIVE_A" : "ZKMEDIA_DRIVE_A_" + std::to_string(n), (pc.root() / image).string());
  }
  pc.Set("ZKMEDIA_DISK_PROMPTS", "always");
  WindowRun run(pc, server().display(), {"A:\\"});
  ASSERT_TRUE(run.started());
  std::optional<xtest::WindowId> window = FindWindow(run, "Zelkon Installation");
  ASSERT_TRUE(window);
  std::optional<e2e::Picture> view = ClickToTheCopy(run, *window);
  ASSERT_TRUE(view);

  int before = 0;
  for (const char* disk : {"2", "3"}) {
    SCOPED_TRACE(disk);
    view = run.WaitForPicture("MESSAGE", view->number);
    ASSERT_TRUE(view);
    EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
    EXPECT_TRUE(HasYellowBelowTheBar(view->image)) << "no exclamation icon in " << view->path;
    const int fill = BarFill(view->image);
    EXPECT_GT(fill, before) << view->path;
    EXPECT_LT(fill, kBarInsideWidth) << view->path;
    if (std::string(disk) == "2") {
      EXPECT_EQ(fill, kBarInsideWidth * 34 / 100) << "disk 1's 388 of 1118 bytes";
    }
    before = fill;
    const std::vector<e2e::ScreenRect> buttons = e2e::PushButtonsIn(*view);
    ASSERT_EQ(buttons.size(), 2u) << "Retry and Cancel";
    const e2e::ScreenPoint retry = e2e::Centre(buttons[0]);
    ASSERT_TRUE(tool().Click(*window, retry.x, retry.y)) << tool().error();
  }

  view = run.WaitForPicture("MESSAGE", view->number);
  ASSERT_TRUE(view);
  const std::vector<e2e::ScreenRect> buttons = e2e::PushButtonsIn(*view);
  ASSERT_EQ(buttons.size(), 1u) << "the closing message should show OK alone";
  const e2e::ScreenPoint ok = e2e::Centre(buttons[0]);
  ASSERT_TRUE(tool().Click(*window, ok.x, ok.y)) << tool().error();
  std::optional<int> status = run.Wait();
  ASSERT_TRUE(status) << "the program did not end\n" << run.Output();
  EXPECT_EQ(*status, 0) << run.Output();
  EXPECT_TRUE(e2e::InOrder(e2e::Lines(run.Transcript()),
                           {"copy begin files=15 bytes=1118", "disk \"Zelkon for Windows Disk 2\" \"A:\\\\ZKWIN2.DAT\"",
                            "action click Retry", "disk \"Zelkon for Windows Disk 3\" \"A:\\\\ZKWIN3.DAT\"",
                            "action click Retry", "copy end result=0", "end status=0"}))
      << run.Transcript();
}

}  // namespace
