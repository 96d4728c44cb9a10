/*
 * Starts the setup program with its window on an X display and compares the pixels it shows with
 * the pictures it writes. Dialog resources are turned into screen rectangles, which tell a test
 * where to click; message box buttons are found in the picture's own pixels. The run's constructor
 * lays out a directory, builds the environment and starts the child, and everything later is read
 * back from that directory. Program and test share no signal, so the waiting functions poll files,
 * child status or screen until a deadline. Lookups and waits for a picture record a test failure
 * themselves, while the screen checks return an assertion result for the caller to judge.
 */
#include "tests/e2e/window_run.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "setup/resources.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr int kPixelsPerDialogUnit = 2;

// Compares without regard to case. The length test comes first so that b[i] stays inside the
// string, and the casts are needed because toupper is undefined for negative char values.
bool SameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The pointer leads into the resource set itself. A null return has already recorded the test
// failure, so callers just give back an empty result without reporting again.
const host::win16::DialogResource* Template(const std::string& dialog) {
  const host::win16::ResourceSet& set = ZelkonResources();
  for (std::size_t i = 0; i < set.dialogCount; ++i)
    if (SameName(dialog, set.dialogs[i].name)) return &set.dialogs[i];
  ADD_FAILURE() << "the Zelkon build has no dialog " << dialog;
  return nullptr;
}

}  // namespace

// A template of 150 x 100 units becomes 300 x 200 pixels at (320 - 150, 240 - 100) = (170, 140).
ScreenRect DialogClientArea(const std::string& dialog) {
  const host::win16::DialogResource* d = Template(dialog);
  if (!d) return {};
  const int width = d->cx * kPixelsPerDialogUnit, height = d->cy * kPixelsPerDialogUnit;
  return {kClientWidth / 2 - width / 2, kClientHeight / 2 - height / 2, width, height};
}

// Adds the control's scaled offset to the dialog's origin. In a dialog at (170, 140), an item at
// (10, 20) of 40 x 14 units lies at (190, 180) and measures 80 x 28 pixels. The first item with
// the id wins.
ScreenRect ControlArea(const std::string& dialog, int id) {
  const host::win16::DialogResource* d = Template(dialog);
  if (!d) return {};
  const ScreenRect area = DialogClientArea(dialog);
  for (std::size_t i = 0; i < d->itemCount; ++i) {
    const host::win16::DialogItemResource& item = d->items[i];
    if (item.id != id) continue;
    return {area.x + item.x * kPixelsPerDialogUnit, area.y + item.y * kPixelsPerDialogUnit,
            item.cx * kPixelsPerDialogUnit, item.cy * kPixelsPerDialogUnit};
  }
  ADD_FAILURE() << "dialog " << dialog << " has no control " << id;
  return {};
}

// After a failed lookup the rectangle is all zeros and the point is (0, 0), so the result alone
// does not tell a caller that the lookup failed.
ScreenPoint ControlCentre(const std::string& dialog, int id) {
  const ScreenRect r = ControlArea(dialog, id);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

testing::AssertionResult DialogLiesAt(const Picture& picture, const std::string& dialog) {
  const ScreenRect area = DialogClientArea(dialog);
  const xtest::RgbImage& image = picture.image;
  const std::array<std::uint8_t, 3> kWhite{255, 255, 255};
  // Right and bottom are the last pixels inside the area, hence the -1: 300 pixels from 170 end at
  // 469.
  const int left = area.x, top = area.y, right = area.x + area.width - 1, bottom = area.y + area.height - 1;
  // The corner test also reads one pixel beyond each corner, so the area needs a margin of one
  // pixel on every side. The empty rectangle of an unknown dialog fails here too, its left being
  // 0.
  if (left < 1 || top < 1 || right + 1 >= image.width || bottom + 1 >= image.height)
    return testing::AssertionFailure() << dialog << " would lie outside the screen";
  struct Corner {
    int x, y, dx, dy;  // a corner of the client area and the way out of it
  };
  for (const Corner& c : {Corner{left, top, -1, -1}, Corner{right, top, 1, -1}, Corner{left, bottom, -1, 1},
                          Corner{right, bottom, 1, 1}}) {
    // Both halves are needed: white inside alone would also pass on a larger white area, and a
    // non-white pixel outside alone would not show where the client area begins.
    if (image.At(c.x, c.y) != kWhite || image.At(c.x + c.dx, c.y + c.dy) == kWhite)
      return testing::AssertionFailure() << picture.path.filename().string() << " shows no client area of "
                                         << dialog << " with its corner at (" << c.x << ", " << c.y << ")";
  }
  return testing::AssertionSuccess();
}

// Scans row by row and flood-fills each grey area from its first unseen pixel, keeping only the
// bounding box. Text on a button leaves holes in the area but does not change its box.
std::vector<ScreenRect> PushButtonsIn(const Picture& picture) {
  const xtest::RgbImage& image = picture.image;
  const std::array<std::uint8_t, 3> kFace{192, 192, 192};
  std::vector<bool> seen(static_cast<std::size_t>(image.width) * image.height);
  std::vector<ScreenRect> buttons;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (seen[static_cast<std::size_t>(y) * image.width + x] || image.At(x, y) != kFace) continue;
      // The bounds of the face-grey area that holds (x, y), four ways connected.
      int left = x, right = x, top = y, bottom = y;
      std::vector<std::pair<int, int>> stack{{x, y}};
      // Pixels are marked when pushed, not when popped, so none enters the stack twice.
      seen[static_cast<std::size_t>(y) * image.width + x] = true;
      while (!stack.empty()) {
        auto [px, py] = stack.back();
        stack.pop_back();
        left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
        for (auto [nx, ny] : {std::pair{px + 1, py}, std::pair{px - 1, py}, std::pair{px, py + 1}, std::pair{px, py - 1}}) {
          if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
          const std::size_t at = static_cast<std::size_t>(ny) * image.width + nx;
          if (seen[at] || image.At(nx, ny) != kFace) continue;
          seen[at] = true;
          stack.push_back({nx, ny});
        }
      }
      const int width = right - left + 1, height = bottom - top + 1;
      // Drops grey areas that are not of a button's size, among them small patches cut off from
      // the face around them.
      if (width >= 30 && width <= 200 && height >= 14 && height <= 40) buttons.push_back({left, top, width, height});
    }
  }
  // The scan finds areas by their topmost row, so left-to-right order has to be made here.
  std::sort(buttons.begin(), buttons.end(), [](const ScreenRect& a, const ScreenRect& b) { return a.x < b.x; });
  return buttons;
}

// The paths are built from dir_, which must stay declared before them in the class because members
// are initialised in declaration order.
WindowRun::WindowRun(const SetupPc& pc, const std::string& display, const std::vector<std::string>& args,
                     bool record)
    : pictures_(dir_.path() / "pictures"),
      transcript_(dir_.path() / "transcript.txt"),
      recording_(record ? dir_.path() / "recording.rsp" : std::filesystem::path()),
      output_(dir_.path() / "output.txt") {
  // Must exist before the program starts, since the program is handed this path to write to.
  std::filesystem::create_directories(pictures_);
  // Our own variables, and those that would send the program elsewhere,
  // are the run's to give.
  std::vector<std::string> env =
      zktest::InheritedEnvironment({"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "ZKMEDIA_"});
  // The PC's own choice of front end is left out so that ZKMEDIA_UI is given once, as window,
  // below.
  for (const auto& [name, value] : pc.Environment())
    if (name != "ZKMEDIA_UI") env.push_back(name + "=" + value);
  env.push_back("DISPLAY=" + display);
  env.push_back("ZKMEDIA_UI=window");
  env.push_back("ZKMEDIA_PICTURES=" + pictures_.string());
  env.push_back("ZKMEDIA_TRANSCRIPT=" + transcript_.string());
  if (record) env.push_back("ZKMEDIA_RECORD=" + recording_.string());

  std::vector<std::string> argv{pc.Binary()};
  argv.insert(argv.end(), args.begin(), args.end());
  // No terminal: the window is the only way in.
  program_ = std::make_unique<zktest::Child>(zktest::ChildOptions{
      .argv = argv, .env = env, .output = zktest::ChildOutput::kFile, .outputFile = output_});
  // A constructor cannot return an error, so the failure is recorded and the object stays usable:
  // started() is false and Wait returns nullopt at once.
  if (!program_->started()) ADD_FAILURE() << pc.Binary() << ": " << program_->error();
}

// Members are destroyed in reverse order, so the child goes before the directory that holds its
// files.
WindowRun::~WindowRun() = default;

// The status is kept once known, so later calls return it without asking the child again. A limit
// of zero makes this a poll, as WaitForPicture uses it.
std::optional<int> WindowRun::Wait(std::chrono::seconds limit) {
  if (status_ || !program_->started()) return status_;
  status_ = program_->Wait(limit);
  return status_;
}

// The error code keeps an unopenable directory from throwing; the list is then empty. Numbers
// padded to four digits make name order the same as number order, which NewestPicture relies on.
std::vector<std::string> WindowRun::PictureFiles() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(pictures_, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<Picture> WindowRun::WaitForPicture(const std::string& name, int after, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  std::string lastError = "no such file";
  do {
    for (const std::string& file : PictureFiles()) {
      // NNNN-NAME.png
      if (file.size() < 10 || file[4] != '-' || !file.ends_with(".png")) continue;
      const int number = std::atoi(file.substr(0, 4).c_str());
      // Nine characters are not the name: four digits, the dash and ".png". "0003-GAUGE.png" has
      // 14, leaving the 5 of GAUGE.
      if (number <= after || file.substr(5, file.size() - 9) != name) continue;
      Picture picture;
      picture.number = number;
      picture.name = name;
      picture.path = pictures_ / file;
      // A file still being written does not read whole yet.
      if (xtest::ReadPng(picture.path, &picture.image, &lastError)) return picture;
      // The first match is not readable yet. Going on could return a later picture of the same
      // name, so the next pass tries this one again.
      break;
    }
    // A program that has ended writes no more.
    if (Wait(std::chrono::seconds(0))) break;
    std::this_thread::sleep_for(kPoll);
  } while (Clock::now() < until);
  ADD_FAILURE() << "no picture " << name << " after number " << after << " (" << lastError
                << ")\nthe pictures: " << testing::PrintToString(PictureFiles()) << "\nthe program's output:\n"
                << Output() << "\nthe transcript:\n"
                << Transcript();
  return std::nullopt;
}

// Returns nullopt without failing the test, and does not fall back to an older picture, so
// ScreenShowsNewest can simply ask again.
std::optional<Picture> WindowRun::NewestPicture() const {
  std::vector<std::string> files = PictureFiles();
  if (files.empty()) return std::nullopt;
  const std::string& file = files.back();
  if (file.size() < 10 || file[4] != '-' || !file.ends_with(".png")) return std::nullopt;
  Picture picture;
  picture.number = std::atoi(file.substr(0, 4).c_str());
  picture.name = file.substr(5, file.size() - 9);
  picture.path = pictures_ / file;
  std::string error;
  if (!xtest::ReadPng(picture.path, &picture.image, &error)) return std::nullopt;
  return picture;
}

std::string WindowRun::Transcript() const { return zktest::ReadWhole(transcript_); }
std::string WindowRun::Output() const { return zktest::ReadWhole(output_); }

// Only works out the path, the run directory's name with "-kept" added; nothing is created here.
std::filesystem::path WindowRun::KeepDir() const {
  std::filesystem::path here = dir_.path();
  return here.parent_path() / (here.filename().string() + "-kept");
}

testing::AssertionResult ScreenShows(const xtest::XDisplay& x, xtest::WindowId window, const Picture& picture,
                                     const std::filesystem::path& keep, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  std::optional<xtest::RgbImage> screen;
  xtest::ImageDifference difference;
  do {
    screen = x.Capture(window, 0, 0, kClientWidth, kClientHeight);
    if (screen) {
      difference = xtest::Compare(*screen, picture.image);
      if (difference.same()) return testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(kPoll);
  } while (Clock::now() < until);
  // Each pass overwrites the screen, so an empty one means the last capture failed. Otherwise the
  // difference belongs to this same capture.
  if (!screen) return testing::AssertionFailure() << "the window could not be read: " << x.error();
  char stem[64];
  std::snprintf(stem, sizeof stem, "%04d-%s", picture.number, picture.name.c_str());
  return testing::AssertionFailure() << "the window does not show " << picture.path.filename().string() << ": "
                                     << difference.Describe(*screen, picture.image) << "; "
                                     << xtest::WriteMismatch(keep, stem, *screen, "window", picture.image,
                                                             "picture");
}

testing::AssertionResult ScreenShowsNewest(const xtest::XDisplay& x, xtest::WindowId window, const WindowRun& run,
                                           const std::string& name, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  std::optional<Picture> picture;
  std::optional<xtest::RgbImage> screen;
  do {
    // Read anew on each pass, because the program may have written a further picture since the
    // last one.
    picture = run.NewestPicture();
    screen = x.Capture(window, 0, 0, kClientWidth, kClientHeight);
    if (picture && screen && picture->name == name && xtest::Compare(*screen, picture->image).same())
      return testing::AssertionSuccess();
    std::this_thread::sleep_for(kPoll);
  } while (Clock::now() < until);
  // The checks run in this order because the later ones dereference what the earlier ones have
  // shown to be there.
  if (!picture) return testing::AssertionFailure() << "no picture could be read";
  if (picture->name != name)
    return testing::AssertionFailure() << "the newest picture is " << picture->path.filename().string()
                                       << ", not one of " << name;
  if (!screen) return testing::AssertionFailure() << "the window could not be read: " << x.error();
  char stem[64];
  std::snprintf(stem, sizeof stem, "%04d-%s", picture->number, picture->name.c_str());
  return testing::AssertionFailure() << "the window does not show " << picture->path.filename().string() << ": "
                                     << xtest::Compare(*screen, picture->image).Describe(*screen, picture->image)
                                     << "; "
                                     << xtest::WriteMismatch(run.KeepDir(), stem, *screen, "window", picture->image,
                                                             "picture");
}

}  // namespace e2e
