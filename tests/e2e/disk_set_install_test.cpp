// The Zelkon install from the three sample diskette images as a set on A:
// into a FAT16 hard-disk image on C:, as the README's recipes run it: the
// host changing disks itself, every change asked for, a set that lacks a
// disk, and sets that are refused at start.
#include <gtest/gtest.h>

#include <functional>

#include "tests/e2e/disk_set_pc.h"
#include "tests/support/files.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

const std::string kAskAndMenu = "expect ASKPATH\nclick OK\nexpect MAINMENU\nclick 106\nclick OK\n";

std::vector<std::string> LinesStarting(const std::string& transcript, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : e2e::Lines(transcript)) {
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  }
  return found;
}

// What a full install from the directory media leaves in C:\ZKWIN, and
// what its copy counted, every disk being there from the start.
struct Reference {
  std::map<std::string, std::string> tree;
  std::vector<std::string> copyBegins;
};
Reference ReferenceInstall() {
  SetupPc pc(Build::kZelkon);
  e2e::SetupResult run = pc.Run(e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"});
  EXPECT_EQ(run.exitCode, 0) << run.err << run.transcript;
  return Reference{e2e::TreeOfHostC(pc, "ZKWIN"), run.copyBegins};
}

// The copy counts every file of every disk from the start, as the
// directory media's does, though only the first diskette is in: the sizes
// stand in the INF.
TEST(DiskSetInstall, TheHostPutsInEachDiskWhateverTheOrderOfTheSet) {
  const Reference reference = ReferenceInstall();
  ASSERT_EQ(reference.tree.count("ZKWIN/ZKWIN3.DAT"), 1u);
  ASSERT_EQ(reference.copyBegins.size(), 1u);
  EXPECT_EQ(reference.copyBegins[0].rfind("copy begin files=15 bytes=", 0), 0u) << reference.copyBegins[0];
  struct Case {
    std::vector<int> order;
    std::vector<std::string> inserts;
  };
  const Case cases[] = {
      // The INF's disk first, then disks 2 and 3 as the copy needs them.
      {{3, 1, 2}, {"insert A: 2 \"DISK1.IMG\"", "insert A: 3 \"DISK2.IMG\"", "insert A: 1 \"DISK3.IMG\""}},
      {{1, 2, 3}, {"insert A: 2 \"DISK2.IMG\"", "insert A: 3 \"DISK3.IMG\""}},
      {{2, 3, 1}, {"insert A: 3 \"DISK1.IMG\"", "insert A: 1 \"DISK2.IMG\"", "insert A: 2 \"DISK3.IMG\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.order));
    SetupPc pc(Build::kZelkon);
    e2e::PutDisksOnA(pc, c.order);
    ASSERT_EQ(e2e::MakeCImage(pc), "");
    e2e::SetupResult run = pc.Run(e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    EXPECT_EQ(LinesStarting(run.transcript, "insert "), c.inserts) << run.transcript;
    EXPECT_EQ(LinesStarting(run.transcript, "disk "), std::vector<std::string>{}) << run.transcript;
    EXPECT_TRUE(e2e::InOrder(e2e::Lines(run.transcript), {"copy end result=0", "end status=0"})) << run.transcript;
    EXPECT_EQ(run.copyBegins, reference.copyBegins);
    EXPECT_EQ(e2e::CheckCImage(pc), "");
    EXPECT_EQ(e2e::TreeOfC(pc, "ZKWIN"), reference.tree);
  }
}

// However the source names the root of A: (or names none, the run started
// on A:), the disk there is found by its label and the others put in.
TEST(DiskSetInstall, TheSourceMayNameTheRootAnyWayOrNotAtAll) {
  struct Case {
    std::vector<int> order;
    std::vector<std::string> args;
    std::vector<std::string> inserts;
  };
  const Case cases[] = {
      {{3, 1, 2}, {"A:\\."}, {"insert A: 2 \"DISK1.IMG\"", "insert A: 3 \"DISK2.IMG\"", "insert A: 1 \"DISK3.IMG\""}},
      {{1, 2, 3}, {}, {"insert A: 2 \"DISK2.IMG\"", "insert A: 3 \"DISK3.IMG\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("no source") : c.args[0]);
    SetupPc pc(Build::kZelkon);
    e2e::PutDisksOnA(pc, c.order);
    if (c.args.empty()) pc.Set("ZKMEDIA_DEFAULT_DRIVE", "A");
    ASSERT_EQ(e2e::MakeCImage(pc), "");
    e2e::SetupResult run = pc.Run(e2e::SampleResponses("zelkon_full.rsp"), c.args);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    EXPECT_EQ(LinesStarting(run.transcript, "insert "), c.inserts) << run.transcript;
    EXPECT_EQ(LinesStarting(run.transcript, "disk "), std::vector<std::string>{}) << run.transcript;
    EXPECT_TRUE(e2e::InOrder(e2e::Lines(run.transcript), {"copy end result=0", "end status=0"})) << run.transcript;
  }
}

// ZKMEDIA_DISK_PROMPTS=always: every change is asked for, and each Retry
// puts the next disk of the set in, as a user with the stack would. Each
// prompt names the first file the copy needs of that disk.
TEST(DiskSetInstall, EveryChangeAskedForWhenTheHostMayNotChoose) {
  SetupPc pc(Build::kZelkon);
  e2e::PutDisksOnA(pc, {3, 1, 2});
  pc.Set("ZKMEDIA_DISK_PROMPTS", "always");
  ASSERT_EQ(e2e::MakeCImage(pc), "");
  e2e::SetupResult run = pc.Run(kAskAndMenu +
                                    "expect Zelkon for Windows Disk 2\nclick Retry\n"
                                    "expect Zelkon for Windows Disk 3\nclick Retry\n"
                                    "expect Installation complete.\nclick OK\n",
                                {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_TRUE(e2e::InOrder(e2e::Lines(run.transcript),
                           {"insert A: 2 \"DISK1.IMG\"", "copy begin",
                            "disk \"Zelkon for Windows Disk 2\" \"A:\\\\ZKWIN2.DAT\"", "action click Retry",
                            "insert A: 3 \"DISK2.IMG\"", "disk \"Zelkon for Windows Disk 3\" \"A:\\\\ZKWIN3.DAT\"",
                            "action click Retry", "insert A: 1 \"DISK3.IMG\"", "copy end result=0"}))
      << run.transcript;
  EXPECT_EQ(LinesStarting(run.transcript, "disk ").size(), 2u) << run.transcript;
  EXPECT_EQ(e2e::CheckCImage(pc), "");
  const Reference reference = ReferenceInstall();
  EXPECT_EQ(run.copyBegins, reference.copyBegins);
  EXPECT_EQ(e2e::TreeOfC(pc, "ZKWIN").size(), reference.tree.size());
}

// No disk of the set is disk 3: the prompt appears, Retry cycles through
// the set, and Cancel ends the copy as not complete with the files of
// disks 1 and 2 in place.
TEST(DiskSetInstall, ASetWithoutDisk3AsksForItAndCancelStopsTheCopy) {
  SetupPc pc(Build::kZelkon);
  e2e::PutDisksOnA(pc, {1, 2});
  ASSERT_EQ(e2e::MakeCImage(pc), "");
  e2e::SetupResult run = pc.Run(kAskAndMenu +
                                    "expect Zelkon for Windows Disk 3\nclick Retry\n"
                                    "expect Zelkon for Windows Disk 3\nclick Cancel\n"
                                    "expect Installation not complete.\nclick OK\n",
                                {"A:\\"});
  EXPECT_TRUE(e2e::InOrder(e2e::Lines(run.transcript),
                           {"insert A: 2 \"DISK2.IMG\"", "disk \"Zelkon for Windows Disk 3\" \"A:\\\\ZKWIN3.DAT\"",
                            "action click Retry", "insert A: 1 \"DISK1.IMG\"",
                            "disk \"Zelkon for Windows Disk 3\" \"A:\\\\ZKWIN3.DAT\"", "action click Cancel",
                            "copy end result=48", "end status=5"}))
      << run.transcript;
  EXPECT_EQ(run.exitCode, 5) << run.err;
  EXPECT_EQ(e2e::CheckCImage(pc), "");
  const std::map<std::string, std::string> tree = e2e::TreeOfC(pc, "ZKWIN");
  for (const char* name : {"ZKWIN/ZKWIN.EXE", "ZKWIN/ZKWIN1.DAT", "ZKWIN/ZKWIN2.DAT", "ZKWIN/FILTERS/PCL4.FLT",
                           "ZKWIN/SAMPLES/SAMPLE2.ZKG"}) {
    EXPECT_EQ(tree.count(name), 1u) << name;
  }
  for (const auto& [name, bytes] : tree) {
    EXPECT_NE(name, "ZKWIN/ZKWIN3.DAT");
    EXPECT_NE(name, "ZKWIN/QTVWIN.EXE");
  }
}

// Sets that cannot be: the run stops before it starts, naming the variable.
TEST(DiskSetInstall, BadSetsStopTheRunNamingTheVariable) {
  struct Case {
    const char* name;
    std::function<void(SetupPc&)> arrange;
    const char* message;
  };
  const Case cases[] = {
      {"a gap",
       [](SetupPc& pc) {
         pc.Set("ZKMEDIA_DRIVE_A", e2e::SampleDisk(pc, 1).string());
         pc.Set("ZKMEDIA_DRIVE_A_3", e2e::SampleDisk(pc, 3).string());
       },
       "ZKMEDIA_DRIVE_A_3: a gap in the disks of drive A: (no ZKMEDIA_DRIVE_A_2)"},
      {"a further disk without the first",
       [](SetupPc& pc) { pc.Set("ZKMEDIA_DRIVE_B_2", e2e::SampleDisk(pc, 2).string()); },
       "ZKMEDIA_DRIVE_B_2: a further disk of drive B: without its first"},
      {"a missing member",
       [](SetupPc& pc) {
         e2e::PutDisksOnA(pc, {1, 2});
         pc.Set("ZKMEDIA_DRIVE_A_3", (pc.root() / "DISK9.IMG").string());
       },
       "ZKMEDIA_DRIVE_A_3: "},
      {"a missing first member",
       [](SetupPc& pc) {
         e2e::PutDisksOnA(pc, {1, 2});
         pc.Set("ZKMEDIA_DRIVE_A", (pc.root() / "nothere").string());
       },
       "ZKMEDIA_DRIVE_A: "},
      {"a member that is not an image",
       [](SetupPc& pc) {
         e2e::PutDisksOnA(pc, {1, 2});
         const e2e::fs::path junk = pc.root() / "JUNK.IMG";
         zktest::WriteWhole(junk, std::string(4096, 'x'));
         pc.Set("ZKMEDIA_DRIVE_A_2", junk.string());
       },
       "ZKMEDIA_DRIVE_A_2: "},
      {"a first member numbered 1",
       [](SetupPc& pc) { pc.Set("ZKMEDIA_DRIVE_A_1", e2e::SampleDisk(pc, 1).string()); },
       "ZKMEDIA_DRIVE_A_1: not a drive variable"},
      {"an unknown prompt mode", [](SetupPc& pc) { pc.Set("ZKMEDIA_DISK_PROMPTS", "never"); },
       "ZKMEDIA_DISK_PROMPTS: \"never\" is neither always nor auto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupPc pc(Build::kZelkon);
    c.arrange(pc);
    e2e::SetupResult run = pc.Run(e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"});
    EXPECT_EQ(run.exitCode, 125) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
