// The disk prompt and the copy gauge of an install from a set of disks, as
// the pictures of the run show them (ZKMEDIA_PICTURES, what the window
// shows) and as the text interface shows them: each prompt names the file
// it looked for and has the exclamation icon, and the gauge above it holds
// what is done of all the disks, never full before the last file is in,
// whatever the INF says of the sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "host/ui/picture/png_file.h"
#include "tests/support/files.h"
#include "tests/e2e/disk_set_pc.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
namespace fs = e2e::fs;

const std::string kEveryDiskAskedFor =
    "expect ASKPATH\nclick OK\nexpect MAINMENU\nclick 106\nclick OK\n"
    "expect The file A:\\ZKWIN2.DAT cannot be read.\nclick Retry\n"
    "expect The file A:\\ZKWIN3.DAT cannot be read.\nclick Retry\n"
    "expect Installation complete.\nclick OK\n";

// The gauge's bar on the 640x480 screen: the gauge's 360x136 client area is
// centred (its window of 370x165 at (135, 157), the client at (140, 181)),
// the bar 16 pixels in and 56 down, 328x24 with a one-pixel frame. Its top
// row inside the frame holds no figure.
constexpr int kBarInsideX = 157, kBarInsideY = 238, kBarInsideWidth = 326;
constexpr std::uint32_t kBarFill = 0x000080, kIconYellow = 0xFFFF00;

// How many pixels of the bar are filled in a picture.
int BarFill(const fs::path& picture) {
  host::ui::picture::Image image;
  std::string error;
  if (!host::ui::picture::ReadPng(picture.string(), &image, &error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  int filled = 0;
  while (filled < kBarInsideWidth && image.At(kBarInsideX + filled, kBarInsideY) == kBarFill) ++filled;
  return filled;
}

// Whether a picture shows the exclamation icon's yellow disc in the box
// below the gauge.
bool ShowsTheExclamationIcon(const fs::path& picture) {
  host::ui::picture::Image image;
  std::string error;
  if (!host::ui::picture::ReadPng(picture.string(), &image, &error)) return false;
  for (int y = kBarInsideY + 24; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y) == kIconYellow) return true;
  return false;
}

// The pictures of the run's message boxes, in order.
std::vector<fs::path> Messages(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find("-MESSAGE") != std::string::npos) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// Three disks as three host directories on A:, each known by a tag file,
// with the built media's INF changed by `edit` (its size= lines).
void PutDirectoriesOnA(SetupPc& pc, const std::function<std::string(std::string)>& edit) {
  const fs::path media = pc.Media();
  for (int n = 1; n <= 3; ++n) {
    const fs::path disk = pc.root() / ("D" + std::to_string(n));
    fs::create_directories(disk);
    const fs::path from = n == 1 ? media : media / ("disk" + std::to_string(n));
    for (const auto& entry : fs::directory_iterator(from)) {
      const std::string name = entry.path().filename().string();
      if (n == 1 && (name == "disk2" || name == "disk3")) continue;
      fs::copy(entry.path(), disk / name, fs::copy_options::recursive);
    }
    std::ofstream(disk / ("DISK" + std::to_string(n) + ".TAG")) << "disk " << n << "\n";
    pc.Set(n == 1 ? "ZKMEDIA_DRIVE_A" : "ZKMEDIA_DRIVE_A_" + std::to_string(n), disk.string());
  }
  std::string inf = zktest::ReadWhole(pc.root() / "D1" / "zkwin.inf");
  inf = std::regex_replace(inf, std::regex("2 = DISK2, "), "2 = ., ");
  inf = std::regex_replace(inf, std::regex("3 = DISK3, "), "3 = ., ");
  inf = std::regex_replace(inf, std::regex("(\\n[123] = [^\\n]*Disk ([123])\")"), "$1, tag=DISK$2.TAG");
  std::ofstream(pc.root() / "D1" / "zkwin.inf", std::ios::binary) << edit(inf);
}

struct CopyRun {
  e2e::SetupResult result;
  std::vector<int> fills;  // the bar at each disk prompt
  int full = kBarInsideWidth;
};

CopyRun InstallAskingForEveryDisk(SetupPc& pc) {
  const fs::path pictures = pc.root() / "pictures";
  fs::create_directories(pictures);
  pc.Set("ZKMEDIA_PICTURES", pictures.string());
  pc.Set("ZKMEDIA_DISK_PROMPTS", "always");
  CopyRun run;
  run.result = pc.Run(kEveryDiskAskedFor, {"A:\\"});
  const std::vector<fs::path> messages = Messages(pictures);
  // The two prompts, then the closing message.
  EXPECT_EQ(messages.size(), 3u);
  for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
    EXPECT_TRUE(ShowsTheExclamationIcon(messages[i])) << messages[i];
    run.fills.push_back(BarFill(messages[i]));
  }
  return run;
}

// The sample diskette images: the INF's sizes count the disks to come, so
// at the prompt for disk 2 the bar holds disk 1's share, not all of it.
TEST(DiskSetPrompt, TheDisketteImagesCountEveryDiskFromTheFirst) {
  SetupPc pc(Build::kZelkon);
  e2e::PutDisksOnA(pc, {1, 2, 3});
  CopyRun run = InstallAskingForEveryDisk(pc);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err << run.result.transcript;
  EXPECT_EQ(run.result.copyBegins, std::vector<std::string>{"copy begin files=15 bytes=1118"});
  EXPECT_TRUE(e2e::InOrder(e2e::Lines(run.result.transcript),
                           {"disk \"Zelkon for Windows Disk 2\" \"A:\\\\ZKWIN2.DAT\"", "action click Retry",
                            "disk \"Zelkon for Windows Disk 3\" \"A:\\\\ZKWIN3.DAT\"", "action click Retry",
                            "copy end result=0"}))
      << run.result.transcript;
  // Disk 1's files are 388 of the 1118 bytes: 34%.
  ASSERT_EQ(run.fills.size(), 2u);
  EXPECT_EQ(run.fills[0], kBarInsideWidth * 34 / 100);
  EXPECT_GT(run.fills[1], run.fills[0]);
  EXPECT_LT(run.fills[1], run.full);
}

// What the INF says of the later disks' sizes changes what the total holds,
// never the files installed: the bar rises from prompt to prompt and is
// not full at the last, whether the sizes are right, missing (each such
// file counted as a file) or far too small (the bar held at each file's
// share).
TEST(DiskSetPrompt, SizesRightMissingOrTooSmall) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> edit;
    const char* copyBegin;
  };
  const Case cases[] = {
      {"as the build writes them", [](std::string inf) { return inf; }, "copy begin files=15 bytes=1118"},
      {"missing",
       [](std::string inf) { return std::regex_replace(inf, std::regex(", size=[0-9]+"), ""); },
       "copy begin files=15 bytes=388 unsized=10"},
      {"too small",
       [](std::string inf) { return std::regex_replace(inf, std::regex("size=[0-9]+"), "size=1"); },
       "copy begin files=15 bytes=398"},
  };
  std::map<std::string, std::string> reference;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupPc pc(Build::kZelkon);
    PutDirectoriesOnA(pc, c.edit);
    CopyRun run = InstallAskingForEveryDisk(pc);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err << run.result.transcript;
    EXPECT_EQ(run.result.copyBegins, std::vector<std::string>{c.copyBegin});
    ASSERT_EQ(run.fills.size(), 2u);
    EXPECT_GT(run.fills[0], 0);
    EXPECT_GT(run.fills[1], run.fills[0]);
    EXPECT_LT(run.fills[1], run.full);
    const std::map<std::string, std::string> tree = e2e::TreeOfHostC(pc, "ZKWIN");
    if (reference.empty()) reference = tree;
    EXPECT_EQ(tree, reference) << "every file whole, whatever its size= said";
  }
}

// The text interface: the prompt with its "(!)" beside its first line,
// naming the file, for each disk in turn; R is Retry.
TEST(DiskSetPrompt, TheTextInterfaceShowsTheIconAndTheFile) {
  SetupPc pc(Build::kZelkon);
  e2e::PutDisksOnA(pc, {1, 2, 3});
  pc.Set("ZKMEDIA_DISK_PROMPTS", "always");
  zktest::Pty pty(pc.AtTheTerminal());
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.WaitForAll({"Enter the Path:", "[[ OK ]]"})) << pty.screen().Text();
  pty.Send(zktest::keys::kEnter);
  ASSERT_TRUE(pty.WaitForText("(*) Full Install")) << pty.screen().Text();
  pty.Send(zktest::keys::kEnter);
  for (const char* file : {"A:\\ZKWIN2.DAT", "A:\\ZKWIN3.DAT"}) {
    SCOPED_TRACE(file);
    const std::string named = std::string("The file ") + file + " cannot be read.";
    ASSERT_TRUE(pty.WaitForAll({named, "[ Retry ]"})) << pty.screen().Text();
    const int first = pty.screen().Find("Please insert the disk: Zelkon for Windows Disk").first;
    ASSERT_GE(first, 0) << pty.screen().Text();
    EXPECT_NE(pty.screen().Row(first).find("(!)"), std::string::npos) << pty.screen().Text();
    EXPECT_EQ(pty.screen().Find(named).first, first + 1) << pty.screen().Text();
    pty.Send("r");
    ASSERT_TRUE(pty.WaitFor([&](const zktest::Screen& s) { return !s.Contains(named); })) << pty.screen().Text();
  }
  ASSERT_TRUE(pty.WaitForText("Installation complete.")) << pty.screen().Text();
  pty.Send(zktest::keys::kEnter);
  std::optional<int> status = pty.Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << pty.screen().Text();
}

}  // namespace
