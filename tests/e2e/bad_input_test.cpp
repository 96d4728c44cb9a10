// Bad input of every kind the wizard takes: response files it cannot play,
// destination paths it cannot use, command lines naming no distribution.
// Each gets its message, and nothing outside the destination changes.
#include <gtest/gtest.h>

#include "tests/e2e/looped_directory.h"
#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::InOrder;
using e2e::Lines;
using e2e::SetupPc;

// A response file the front end cannot play stops the run with status 3
// and a message naming the line; nothing is changed.
TEST(BadInput, ResponseFilesThatCannotBePlayed) {
  struct Case {
    Build build;
    const char* responses;
    const char* said;  // part of the message
  };
  const Case cases[] = {
      {Build::kNovx, "expect ASKPATH\nclick OK\nexpect NOVXMAINMENU\nclick 107\n", "107"},  // no custom install
      {Build::kZelkon, "expect ASKPATH\ntype 157 C:\\X\n", "157"},
      {Build::kZelkon, "expect ASKPATH\nclick 999\n", "999"},
      {Build::kZelkon, "expect ASKPATH\nclick Cancel\nexpect Are you sure\ntype 156 x\n", "line 4"},
      {Build::kZelkon, "expect ASKPATH\nclick Cancel\nexpect Are you sure\nclick Retry\n", "Retry"},
      {Build::kZelkon, "expect MAINMENU\n", "MAINMENU"},
      {Build::kZelkon, "expect ASKPATH\nclick OK\n", "ended"},  // the option dialog waits
      {Build::kZelkon, "expect ASKPATH\npress OK\n", "line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.responses);
    SetupPc pc(c.build);
    e2e::Snapshot before = pc.Take();
    e2e::SetupResult run = pc.Run(c.responses, {c.build == Build::kNovx ? "E:\\" : "A:\\"});
    EXPECT_EQ(run.exitCode, 3) << run.transcript;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_NE(run.transcript.find("end status=3"), std::string::npos) << run.transcript;
    EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
  }
}

// Destinations that cannot be made: message 31 and back to the option
// dialog; the file named in place of a directory is left as it was. A
// cancel after the copy was tried ends as a failed run.
TEST(BadInput, DestinationsThatCannotBeMade) {
  for (const char* path : {"", "C:\\AUTOEXEC.BAT", "Q:\\ZKWIN", "C:\\ZK*WIN", "C:\\ZK?WIN", "C:\\A\"B", "C:\\A|B",
                           "C:\\A<B", "C:\\A B", "C:\\AUTOEXEC.BAT\\SUB"}) {
    SCOPED_TRACE(path);
    SetupPc pc(Build::kZelkon);
    pc.WriteC("AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
    e2e::Snapshot before = pc.Take();
    e2e::SetupResult run = pc.Run(std::string("expect ASKPATH\ntype 156 ") + path +
                                      "\nclick OK\nexpect MAINMENU\nclick OK\nexpect Could not create ZKWIN "
                                      "directory\nclick OK\nexpect MAINMENU\nclick Cancel\nexpect Are you sure\n"
                                      "click Yes\n",
                                  {"A:\\"});
    EXPECT_EQ(run.exitCode, 4) << run.err << run.transcript;
    EXPECT_TRUE(InOrder(Lines(run.transcript),
                        {"message exclamation owner=main title=\"Zelkon Installation\" \"Could not create ZKWIN "
                         "directory. Check the path or rights.\"",
                         "action click OK", "dialog MAINMENU title=\"Zelkon Installation\" owner=main"}))
        << run.transcript;
    EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
  }
}

// A destination that cannot be written (the host refuses every file made
// in it): message 32, back to the options, nothing left behind.
TEST(BadInput, DestinationThatCannotBeWritten) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("RO/KEEP", "");
  pc.Set("ZKMEDIA_FAULTS", "open=1:5@\\RO\\");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 C:\\RO\nclick OK\nexpect Directory exists.\nclick Yes\nexpect MAINMENU\nclick OK\n"
      "expect ZKWIN directory is not writeable. Change the rights.\nclick OK\nexpect MAINMENU\nclick Cancel\n"
      "expect Are you sure\nclick Yes\n",
      {"A:\\"});
  EXPECT_EQ(run.exitCode, 4) << run.err << run.transcript;
  EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
}

// A destination whose directory cannot be read (its chain on the image
// loops back on itself): the check stops at its first look, with the real
// reason in the transcript, and message 32 as for any destination that
// cannot be written.
TEST(BadInput, DestinationThatCannotBeRead) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("ZKWIN/KEEP.TXT", "keep");
  ASSERT_EQ(pc.MakeCImage("32M", true), "");
  ASSERT_TRUE(e2e::LoopDirectoryChain(pc.CImage(), "ZKWIN      "));
  const std::string before = zktest::ReadWhole(pc.CImage());
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 C:\\ZKWIN\nclick OK\nexpect Directory exists.\nclick Yes\nexpect MAINMENU\n"
      "click OK\nexpect ZKWIN directory is not writeable. Change the rights.\nclick OK\nexpect MAINMENU\n"
      "click Cancel\nexpect Are you sure\nclick Yes\n",
      {"A:\\"});
  // The copy step was tried and refused: a cancel then is a failed install.
  EXPECT_EQ(run.exitCode, 4) << run.err << run.transcript;
  std::vector<std::string> lines = Lines(run.transcript);
  EXPECT_TRUE(InOrder(lines, {"toolkit DestinationWritable failed \"C:\\\\ZKWIN cannot be read (DOS error 30)\"",
                              "message exclamation owner=main title=\"Zelkon Installation\" \"ZKWIN directory is "
                              "not writeable. Change the rights.\""}))
      << run.transcript;
  EXPECT_EQ(zktest::ReadWhole(pc.CImage()), before);
}

// A path longer than the field: the field takes 77 characters, and the
// copy goes to what DOS makes of them, on drive C: only. The items' command
// lines do not fit theirs, so the group is said to have failed.
TEST(BadInput, OverLongPathIsCutToTheField) {
  SetupPc pc(Build::kZelkon);
  e2e::Snapshot before = pc.Take();
  std::string typed = "C:\\" + std::string(100, 'a');
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 " + typed +
          "\nclick OK\nexpect MAINMENU\nclick OK\nexpect The Program Manager group could not be created.\n"
          "click OK\nexpect Installation complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 6) << run.err << run.transcript;
  for (const std::string& name : e2e::Changes(before, pc.Take()))
    EXPECT_TRUE(name.rfind("c/AAAAAAAA", 0) == 0 || name == "c/WINDOWS/PMGROUPS.INI") << name;
  EXPECT_TRUE(pc.ExistsC("AAAAAAAA/ZKWIN.EXE"));
}

// A full drive: message 35 and back to the options; only the destination
// directory the copy step made is left.
TEST(BadInput, FullDrive) {
  SetupPc pc(Build::kZelkon);
  pc.Set("ZKMEDIA_DRIVE_C_FREE", "0");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\nclick OK\nexpect MAINMENU\nclick OK\nexpect Insufficient Diskspace\nclick OK\n"
      "expect MAINMENU\nclick Cancel\nexpect Are you sure\nclick Yes\n",
      {"A:\\"});
  EXPECT_EQ(run.exitCode, 4) << run.err << run.transcript;
  EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{"c/ZKWIN"});
}

// Command lines that name no distribution: the copy cannot read its source
// description, so the run ends with the error message before anything is
// made (a failed run). A command line of several words that is not a
// directory is an ordinary install.
TEST(BadInput, CommandLinesWithoutADistribution) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"Q:\\"}, {"C:\\NOWHERE"}, {"A:\\zkwin.inf"}, {"A:\\DISK2"}, {"A:\\*"}, {"A:\\ZK\"W"}}) {
    SCOPED_TRACE(args.empty() ? "(empty)" : args[0]);
    SetupPc pc(Build::kZelkon);
    e2e::Snapshot before = pc.Take();
    e2e::SetupResult run = pc.Run(
        "expect ASKPATH\nclick OK\nexpect MAINMENU\nclick OK\nexpect There was an error in the installation.\n"
        "click OK\n",
        args);
    EXPECT_EQ(run.exitCode, 4) << run.err << run.transcript;
    EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
  }
  SetupPc pc(Build::kZelkon);
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\nclick OK\nexpect MAINMENU\nclick OK\nexpect Installation complete.\nclick OK\n",
      {"A:\\", "A:\\", "A:\\"});
  EXPECT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_TRUE(pc.ExistsC("ZKWIN/ZKWIN.EXE"));
}

// A malformed virtual PC stops the program before it starts.
TEST(BadInput, MalformedVirtualPc) {
  SetupPc pc(Build::kZelkon);
  pc.Set("ZKMEDIA_WINVER", "banana");
  e2e::SetupResult run = pc.Run("", {"A:\\"});
  EXPECT_EQ(run.exitCode, 125);
  EXPECT_NE(run.err.find("ZKMEDIA_WINVER"), std::string::npos) << run.err;
}

}  // namespace
