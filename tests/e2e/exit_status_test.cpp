// The setup program's exit status over its roads, in both builds: what the
// run did, so that a script can tell a good install from a failed or a
// cancelled one. The transcript's last line gives the same number.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

// One row of the table below: the PC to build, what to change on it, the scripted answers and
// arguments, and the status expected. Rows are filled by position, so a field added or moved here
// shifts the values of each row.
struct Road {
  const char* name;
  Build build;
  // Runs on the fresh PC before setup starts, so it can alter C: or set variables the run will
  // see.
  std::function<void(SetupPc&)> prepare;  // or null
  std::string responses;
  std::vector<std::string> args;
  int status;
};

// Takes the path ASKPATH offers and stops with the main menu still unanswered, so each road
// appends its own clicks. The pieces are joined as plain text, so each must end in a newline.
const std::string kZelkonStart = "expect ASKPATH\nclick OK\nexpect MAINMENU\n";
const std::string kNovxStart = "expect ASKPATH\nclick OK\nexpect NOVXMAINMENU\n";
const std::string kCancelYes = "expect Are you sure\nclick Yes\n";
const std::string kComplete = "expect Installation complete.\nclick OK\n";
// Kept apart from kComplete because the NOVX road has a further message between the two. The run
// still reports completion afterwards; only status 6 shows that something was left undone.
const std::string kGroupFailed = "expect The Program Manager group could not be created.\nclick OK\n";
// Both boxes need an answer for the run to reach status 4. The too-deep destination test in
// drive_bounds_test.cpp answers only the first and ends with 3.
const std::string kFilesNotInstalled =
    "expect Files Not Properly Installed!\nclick OK\nexpect There was an error\nclick OK\n";
const std::string kNotComplete = "expect Installation not complete.\nclick OK\n";
// Starts after ASKPATH's OK and expects the destination to exist already, so a road using it has
// to prepare the PC with Installed.
const std::string kRemoveYes =
    "expect Directory exists. Overwrite?\nclick Yes\nexpect MAINMENU\nclick 109\nclick OK\n"
    "expect Remove directory\nclick Yes\nexpect removal complete.\nclick OK\n";
// A destination so deep that the directories below it pass DOS's 64
// characters: the copy fails.
const std::string kTooDeep = "C:\\ZELKON\\PRODUCTS\\GRAPHICS\\WINDOWS3\\VERSION1\\RELEASE0\\ZKWIN310";

// The files can still be copied without this directory, but the group cannot be made, which gives
// 6 rather than the 4 of a failed copy.
void NoWindowsDirectory(SetupPc& pc) { e2e::fs::remove_all(pc.C() / "WINDOWS"); }

// The least that makes the offered destination count as existing, which brings up the overwrite
// question kRemoveYes begins with.
void Installed(SetupPc& pc) {
  pc.WriteC("ZKWIN/ZKWIN.EXE", "zkwin");
  pc.WriteC("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
}

TEST(ExitStatus, EachRoadEndsWithItsOwnStatus) {
  // A copy that was tried outweighs a later cancel: the same Cancel at MAINMENU gives 7 before any
  // copy and 4 after one failed for lack of space.
  const Road roads[] = {
      {"full install", Build::kZelkon, nullptr, e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"}, 0},
      {"cancel at ASKPATH", Build::kZelkon, nullptr, "expect ASKPATH\nclick Cancel\n" + kCancelYes, {"A:\\"}, 7},
      {"cancel at MAINMENU", Build::kZelkon, nullptr, kZelkonStart + "click Cancel\n" + kCancelYes, {"A:\\"}, 7},
      {"close of CUSTOMENU", Build::kZelkon, nullptr,
       kZelkonStart + "click 107\nclick OK\nexpect CUSTOMENU\nclose\n" + kCancelYes, {"A:\\"}, 7},
      {"close of NETWORKMENU", Build::kZelkon, nullptr,
       kZelkonStart + "click 108\nclick OK\nexpect NETWORKMENU\nclose\n" + kCancelYes, {"A:\\"}, 7},
      {"cancel in the copy", Build::kZelkon, nullptr, kZelkonStart + "click OK\ncancel-copy\n" + kNotComplete,
       {"A:\\"}, 5},
      {"failed copy", Build::kZelkon, nullptr,
       "expect ASKPATH\ntype 156 " + kTooDeep + "\nclick OK\nexpect MAINMENU\nclick OK\n" + kFilesNotInstalled,
       {"A:\\"}, 4},
      // Too little space sends the user back; a cancel then comes after a copy.
      {"cancel after a copy was tried", Build::kZelkon, [](SetupPc& pc) { pc.Set("ZKMEDIA_DRIVE_C_FREE", "1000"); },
       kZelkonStart + "click OK\nexpect Insufficient Diskspace\nclick OK\nexpect MAINMENU\nclick Cancel\n" +
           kCancelYes,
       {"A:\\"}, 4},
      {"no Windows directory", Build::kZelkon, NoWindowsDirectory, kZelkonStart + "click OK\n" + kGroupFailed + kComplete,
       {"A:\\"}, 6},
      // A recording made where the group could be made stops at the message.
      {"no Windows directory, recorded elsewhere", Build::kZelkon, NoWindowsDirectory,
       e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"}, 3},
      {"removal", Build::kZelkon, Installed, "expect ASKPATH\nclick OK\n" + kRemoveYes, {"A:\\"}, 0},
      {"removal refused", Build::kZelkon, Installed,
       "expect ASKPATH\ntype 156 C:\\WINDOWS\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
       "expect MAINMENU\nclick 109\nclick OK\nexpect cannot be removed.\nclick OK\nexpect removal complete.\n"
       "click OK\n",
       {"A:\\"}, 6},
      // An entry whose full path is past what the removal can name stays.
      {"removal that leaves entries", Build::kZelkon,
       [](SetupPc& pc) {
         Installed(pc);
         // C:\ZKWIN is 8 characters and each level adds 9, so the path is 71 long at GGGGGGGG and
         // 89 at LEFT.TXT.
         pc.WriteC("ZKWIN/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/HHHHHHHH/LEFT.TXT", "x");
       },
       "expect ASKPATH\nclick OK\n" + kRemoveYes, {"A:\\"}, 6},
      {"unattended copy", Build::kZelkon, [](SetupPc& pc) { pc.WriteC("DEST/OLD.TXT", ""); },
       "expect Files Copied!\nclick OK\n", {"A:\\", "C:\\DEST"}, 0},
      {"unattended copy failed", Build::kZelkon,
       [](SetupPc& pc) {
         // The empty file makes C:\DEST exist, as in the row above, so the free space set next is
         // the only difference between status 0 and 4.
         pc.WriteC("DEST/OLD.TXT", "");
         pc.Set("ZKMEDIA_DRIVE_C_FREE", "1000");
       },
       "expect Error -- Files Not Copied!\nclick OK\n", {"A:\\", "C:\\DEST"}, 4},

      {"NOVX full install", Build::kNovx, nullptr, e2e::SampleResponses("novx_full.rsp"), {"E:\\"}, 0},
      {"NOVX cancel at ASKPATHCD", Build::kNovx, [](SetupPc& pc) { pc.Set("ZKMEDIA_DEFAULT_DRIVE", "E"); },
       "expect ASKPATHCD\nclick Cancel\n" + kCancelYes, {"\\"}, 7},
      {"NOVX cancel at NOVXMAINMENU", Build::kNovx, nullptr, kNovxStart + "click Cancel\n" + kCancelYes, {"E:\\"}, 7},
      {"NOVX cancel in the copy", Build::kNovx, nullptr, kNovxStart + "click OK\ncancel-copy\n" + kNotComplete,
       {"E:\\"}, 5},
      {"NOVX failed copy", Build::kNovx, nullptr,
       "expect ASKPATH\ntype 156 " + kTooDeep + "\nclick OK\nexpect NOVXMAINMENU\nclick OK\n" + kFilesNotInstalled,
       {"E:\\"}, 4},
      // NOVX keeps its settings in the Windows directory too.
      {"NOVX no Windows directory", Build::kNovx, NoWindowsDirectory,
       kNovxStart + "click OK\n" + kGroupFailed + "expect The NOVX settings could not be updated.\nclick OK\n" +
           kComplete,
       {"E:\\"}, 6},
      {"NOVX on Windows 3.0", Build::kNovx, [](SetupPc& pc) { pc.Set("ZKMEDIA_WINVER", "3.0"); },
       "expect Requires Windows 3.1\nclick OK\nexpect There was an error\nclick OK\n", {"E:\\"}, 4},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    // A new PC for each road keeps a removed directory or a set variable from reaching the next
    // one.
    SetupPc pc(road.build);
    // A null prepare is an empty std::function, and calling that would throw.
    if (road.prepare) road.prepare(pc);
    e2e::SetupResult run = pc.Run(road.responses, road.args);
    EXPECT_EQ(run.exitCode, road.status) << run.err << run.transcript;
    std::vector<std::string> lines = e2e::Lines(run.transcript);
    // Calling back() on an empty vector is undefined, so this has to stop the test, and the roads
    // after it are then not run.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "end status=" + std::to_string(road.status));
  }
}

}  // namespace
