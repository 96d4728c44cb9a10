// The full install as a person makes it in the window: real X mouse clicks
// on the controls and key presses, every view the window shows checked
// pixel for pixel against the picture the program wrote of it, and the PC
// afterwards checked file by file.
//
// Where to click: the program centres each dialog on the 640x480 screen,
// which is the window's client area, so a template of cx x cy dialog units
// (2 pixels each) has its client area at (320 - cx, 240 - cy), and a
// control lies at its template's place in it. ASKPATH is 212x140 units, so
// its client area starts at (108, 100); its edit field (24, 53, 164x12) is
// centred at (320, 218), OK (54, 119, 24x14) at (240, 352). ControlCentre
// reads the templates from the build's resources.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/e2e/window_test_fixture.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
using e2e::WindowRun;

class WindowInstall : public e2e::WindowTest {};

// What a full install on Windows 3.1 copies.
const std::vector<std::string> kFullInstallFiles = {
    "APPNOTE.WRI", "DSGRAB.ICO", "DSGRAB.PIF", "FILTERS/PCL4.FLT", "FONTS/DSFONT.FNT", "QTVWIN.EXE",
    "README.WRI",  "SAMPLES/SAMPLE1.ZKG", "SAMPLES/SAMPLE2.ZKG", "WIN.DIR", "WPMACRO/ZKWP.WCM",
    "ZKSETUP.EXE", "ZKWIN.EXE", "ZKWIN1.DAT", "ZKWIN2.DAT", "ZKWIN3.DAT"};

// The window takes the keyboard focus when it is shown: polled, as the
// server settles it after the window maps.
bool TakesTheFocus(const xtest::XdoTool& tool, xtest::WindowId window) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    if (tool.Focused() == window) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

TEST_F(WindowInstall, FullInstallByMouseAndKeys) {
  SetupPc pc(Build::kZelkon);
  const e2e::Snapshot before = pc.Take();
  WindowRun run(pc, server().display(), {"A:\\"});
  ASSERT_TRUE(run.started());

  std::optional<xtest::WindowId> window = FindWindow(run, "Zelkon Installation");
  ASSERT_TRUE(window);
  // The title as ICCCM keeps it too, for tools and window managers that
  // read WM_NAME alone: xdotool's search by name finds the window.
  std::optional<xtest::WindowTitle> title = x().Title(*window);
  ASSERT_TRUE(title) << x().error();
  EXPECT_EQ(tool().SearchName("^Zelkon Installation$", std::chrono::seconds(5)), window)
      << tool().error() << "; WM_NAME is \"" << title->wmName << "\" of type " << title->wmNameType;
  std::optional<xtest::WindowGeometry> geometry = tool().Geometry(*window);
  ASSERT_TRUE(geometry) << tool().error();
  EXPECT_EQ(geometry->width, e2e::kClientWidth);
  EXPECT_EQ(geometry->height, e2e::kClientHeight);
  EXPECT_EQ(geometry->x, (e2e::kDisplayWidth - e2e::kClientWidth) / 2);
  EXPECT_EQ(geometry->y, (e2e::kDisplayHeight - e2e::kClientHeight) / 2);
  EXPECT_TRUE(TakesTheFocus(tool(), *window)) << "the focus is on " << tool().Focused().value_or(0);

  // ASKPATH: a click into the path field, the old path selected from its
  // start and the new one typed over it, then a click on OK.
  std::optional<e2e::Picture> view = run.WaitForPicture("ASKPATH", 0);
  ASSERT_TRUE(view);
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  ASSERT_TRUE(e2e::DialogLiesAt(*view, "ASKPATH"));
  ASSERT_TRUE(ClickControl(*window, "ASKPATH", 156)) << tool().error();
  ASSERT_TRUE(tool().Key({"Home", "shift+End"})) << tool().error();
  ASSERT_TRUE(tool().Type("c:\\zelkon")) << tool().error();
  EXPECT_TRUE(e2e::ScreenShowsNewest(x(), *window, run, "ASKPATH"));  // the typed path, the caret after it
  ASSERT_TRUE(ClickControl(*window, "ASKPATH", 1)) << tool().error();

  // MAINMENU: Full Install, then OK.
  view = run.WaitForPicture("MAINMENU", view->number);
  ASSERT_TRUE(view);
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  ASSERT_TRUE(e2e::DialogLiesAt(*view, "MAINMENU"));
  ASSERT_TRUE(ClickControl(*window, "MAINMENU", 106)) << tool().error();
  ASSERT_TRUE(ClickControl(*window, "MAINMENU", 1)) << tool().error();

  // The copy gauge, whose picture is its first sight (the window moves on
  // from it), then the closing message: a click on its one button, found
  // in the picture (a message box has no template).
  view = run.WaitForPicture("GAUGE", view->number);
  ASSERT_TRUE(view);
  view = run.WaitForPicture("MESSAGE", view->number);
  ASSERT_TRUE(view);
  EXPECT_TRUE(e2e::ScreenShows(x(), *window, *view, run.KeepDir()));
  const std::vector<e2e::ScreenRect> buttons = e2e::PushButtonsIn(*view);
  ASSERT_EQ(buttons.size(), 1u) << "the closing message should show OK alone";
  const e2e::ScreenPoint ok = e2e::Centre(buttons[0]);
  ASSERT_TRUE(tool().Click(*window, ok.x, ok.y)) << tool().error();

  std::optional<int> status = run.Wait();
  ASSERT_TRUE(status) << "the program did not end\n" << run.Output();
  EXPECT_EQ(*status, 0) << run.Output();
  const std::vector<std::string> lines = e2e::Lines(run.Transcript());
  EXPECT_TRUE(e2e::InOrder(lines, {"dialog ASKPATH title=\"Zelkon Installation\" owner=main",
                                   "action type 156 \"c:\\\\zelkon\"", "action click OK",
                                   "dialog MAINMENU title=\"Zelkon Installation\" owner=main", "action click 106",
                                   "action click OK", "copy end result=0", "action click OK", "end status=0"}))
      << run.Transcript();

  // What the install left: the product in C:\ZELKON and its group, nothing
  // else changed.
  EXPECT_EQ(pc.FilesBelowC("ZELKON"), kFullInstallFiles);
  EXPECT_EQ(pc.ReadC("ZELKON/ZKWIN.EXE"), zktest::ReadWhole(pc.Media() / "zkwin.ex_"));
  EXPECT_EQ(pc.ReadC("ZELKON/WIN.DIR"), "C:\\WINDOWS\n");
  EXPECT_EQ(pc.ReadC("ZELKON/FONTS/DSFONT.FNT"), zktest::ReadWhole(pc.Media() / "disk3/cpusa/dsfont.fnt"));
  EXPECT_TRUE(pc.ExistsC("ZELKON/SAMPLES/SAMPLE2.ZKG"));
  EXPECT_NE(pc.ReadC("WINDOWS/PMGROUPS.INI").find("Zelkon for Windows=c:\\zelkon\\ZKWIN.EXE\r\n"),
            std::string::npos);
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/ZELKON", "c/WINDOWS/PMGROUPS.INI"}),
            std::set<std::string>{});
}

}  // namespace
