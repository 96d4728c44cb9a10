// The setup program in its window front end on a test's own X display:
// started over a virtual PC (tests/e2e/setup_run.h) with ZKMEDIA_UI=window,
// its pictures (ZKMEDIA_PICTURES), transcript and recording kept in a
// directory of the run's own, outside the PC; where a dialog's controls
// lie on the screen; and the window's pixels checked against a picture.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/setup_run.h"
#include "tests/support/child.h"
#include "tests/support/x/display.h"
#include "tests/support/x/rgb_image.h"
#include "tests/support/x/xdotool.h"

namespace e2e {

// The window's client area: the whole 640x480 screen at scale 1, centred
// on the 800x600 display.
inline constexpr int kClientWidth = 640, kClientHeight = 480;
inline constexpr int kDisplayWidth = 800, kDisplayHeight = 600;

// A point of the 640x480 screen, which is the window's client area.
struct ScreenPoint {
  int x = 0, y = 0;
};
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where the Zelkon build shows a dialog's client area and its controls,
// from the build's own resources: the program centres each of its dialogs
// on the main window, which covers the 640x480 screen, so a template of
// cx x cy dialog units (2 pixels each across and down) has its client area
// at (320 - cx, 240 - cy); a control lies at its template's place in it.
// A control's centre is where a person clicks it. An unknown dialog or
// control fails the test.
ScreenRect DialogClientArea(const std::string& dialog);
ScreenRect ControlArea(const std::string& dialog, int id);
ScreenPoint ControlCentre(const std::string& dialog, int id);

// A picture the front end wrote: "0003-GAUGE.png" is number 3, name GAUGE.
struct Picture {
  int number = 0;
  std::string name;
  std::filesystem::path path;
  xtest::RgbImage image;
};

// Succeeds when the picture shows the dialog's client area where
// DialogClientArea puts it: white inside each of its corners, the frame
// around it outside them. So clicks at ControlCentre go where the user
// sees the controls.
testing::AssertionResult DialogLiesAt(const Picture& picture, const std::string& dialog);

// A message box's push buttons as its picture shows them, left to right:
// its buttons are the areas of a push button's face grey (#c0c0c0) of a
// push button's size (the status band along the foot is wider, the
// system-menu box smaller). Message boxes have no template to place them.
std::vector<ScreenRect> PushButtonsIn(const Picture& picture);
inline ScreenPoint Centre(const ScreenRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

class WindowRun {
 public:
  // Starts the program of `pc`'s build with the command-line words `args`
  // on `display`. With `record` the user's actions are recorded
  // (ZKMEDIA_RECORD) to recording().
  WindowRun(const SetupPc& pc, const std::string& display, const std::vector<std::string>& args,
            bool record = false);
  // Kills the program if it still runs.
  ~WindowRun();
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  bool started() const { return program_->started(); }
  // The exit status (0-255, or 128+signal); nullopt when the program has
  // not ended within the limit (a guard against a hang).
  std::optional<int> Wait(std::chrono::seconds limit = std::chrono::seconds(120));

  // The pictures' file names written so far, sorted.
  std::vector<std::string> PictureFiles() const;
  // Waits for the first picture named `name` (ASKPATH, MESSAGE, GAUGE)
  // numbered above `after`, until it is there and reads whole. The first
  // picture of an element that a single action brought up is the view the
  // window shows while nothing more is typed. Fails the test when it does
  // not come.
  std::optional<Picture> WaitForPicture(const std::string& name, int after,
                                        std::chrono::seconds limit = std::chrono::seconds(90));
  // The newest picture, when it is there and reads whole.
  std::optional<Picture> NewestPicture() const;

  std::string Transcript() const;
  std::string Output() const;  // standard output and error
  const std::filesystem::path& recording() const { return recording_; }
  // A directory beside the run's own that outlives it: where a test
  // leaves the pictures of a mismatch for a person to look at.
  std::filesystem::path KeepDir() const;

 private:
  zktest::TempDir dir_;
  std::filesystem::path pictures_, transcript_, recording_, output_;
  std::unique_ptr<zktest::Child> program_;
  std::optional<int> status_;
};

// Succeeds once the window's client area shows `picture` pixel for pixel;
// the screen is read again until it does or the limit passes (the window
// may still be drawing). On a mismatch both pictures and a difference map
// are written to `keep` and the failure says how many pixels differ and
// where the first is.
testing::AssertionResult ScreenShows(const xtest::XDisplay& x, xtest::WindowId window, const Picture& picture,
                                     const std::filesystem::path& keep,
                                     std::chrono::seconds limit = std::chrono::seconds(30));

// Succeeds once the window shows the newest picture, which is of the view
// `name`: for a view the user changed with several keys or clicks, whose
// pictures come one per action, the last of them is what the window shows
// once the program has taken them all.
testing::AssertionResult ScreenShowsNewest(const xtest::XDisplay& x, xtest::WindowId window, const WindowRun& run,
                                           const std::string& name,
                                           std::chrono::seconds limit = std::chrono::seconds(30));

}  // namespace e2e
