// The test seam that makes chosen DOS calls fail.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "host/dos/faults/faults.h"
#include "tests/support/find_helpers.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

using namespace host::dos;

TEST(FaultPlan, ParsesEveryKindAndRefusesNonsense) {
  FaultPlan plan;
  std::string error;
  ASSERT_TRUE(ParseFaultPlan("open=3:5@CHK,read=2,write=4:short,close=1,alloc=7", &plan, &error)) << error;
  EXPECT_EQ(plan.failOpen, 3);
  EXPECT_EQ(plan.openError, 5);
  EXPECT_EQ(plan.openNameFilter, "CHK");
  EXPECT_EQ(plan.failRead, 2);
  EXPECT_EQ(plan.failWrite, 4);
  EXPECT_TRUE(plan.shortWrite);
  EXPECT_EQ(plan.failClose, 1);
  EXPECT_EQ(plan.failAlloc, 7);
  ASSERT_TRUE(ParseFaultPlan("write=2", &plan, &error));
  EXPECT_FALSE(plan.shortWrite);
  EXPECT_EQ(plan.failOpen, 0);

  ASSERT_TRUE(ParseFaultPlan("read=3@chk,write=2:fail@Win.ini", &plan, &error)) << error;
  EXPECT_EQ(plan.failRead, 3);
  EXPECT_EQ(plan.readNameFilter, "chk");
  EXPECT_EQ(plan.failWrite, 2);
  EXPECT_FALSE(plan.shortWrite);
  EXPECT_EQ(plan.writeNameFilter, "Win.ini");
  EXPECT_EQ(plan.openNameFilter, "");
  ASSERT_TRUE(ParseFaultPlan("write=1@A:B", &plan, &error)) << error;  // the name may hold a colon
  EXPECT_EQ(plan.writeNameFilter, "A:B");
  EXPECT_FALSE(plan.shortWrite);

  for (const char* bad : {"open", "open=", "open=0", "open=x", "open=1:", "open=1:999", "open=1@", "write=1:half",
                          "seek=1", "read=-1", "read=1@", "write=1:short@", "write=1@", "close=1@X", "alloc=1@X",
                          "read=@X"}) {
    EXPECT_FALSE(ParseFaultPlan(bad, &plan, &error)) << bad;
    EXPECT_EQ(error.rfind("ZKMEDIA_FAULTS", 0), 0u) << error;
  }
}

// How each write fault reads: the count, what happens at it, the name.
TEST(FaultPlan, ReadsEveryKindOfWriteFault) {
  const struct {
    const char* text;
    int count;
    bool shortWrite;
    bool kill;
    const char* filter;
  } cases[] = {
      {"write=3", 3, false, false, ""},
      {"write=3:fail", 3, false, false, ""},
      {"write=3:short", 3, true, false, ""},
      {"write=5:kill", 5, false, true, ""},
      {"write=1:kill@WIN.$$$", 1, false, true, "WIN.$$$"},
      {"read=2,write=7:kill@DISKFILE,close=1", 7, false, true, "DISKFILE"},
  };
  for (const auto& c : cases) {
    FaultPlan plan;
    std::string error;
    ASSERT_TRUE(ParseFaultPlan(c.text, &plan, &error)) << c.text << ": " << error;
    EXPECT_EQ(plan.failWrite, c.count) << c.text;
    EXPECT_EQ(plan.shortWrite, c.shortWrite) << c.text;
    EXPECT_EQ(plan.killWrite, c.kill) << c.text;
    EXPECT_EQ(plan.writeNameFilter, c.filter) << c.text;
  }
  for (const char* bad : {"write=0:kill", "write=:kill", "write=1:kill@", "write=1:Kill", "write=1:kill:short",
                          "read=1:kill", "open=1:kill"}) {
    FaultPlan plan;
    std::string error;
    EXPECT_FALSE(ParseFaultPlan(bad, &plan, &error)) << bad;
    EXPECT_EQ(error.rfind("ZKMEDIA_FAULTS", 0), 0u) << error;
  }
}

// The calls that name files and the forcing onto the disk: a count, an
// optional DOS error, and a DOS file's name; @@ names a host file, for
// the calls on descriptors alone.
TEST(FaultPlan, ReadsNameCallsAndHostFileFilters) {
  const struct {
    const char* text;
    const FaultAt FaultPlan::*kind;
    int FaultPlan::*error;
    int count;
    int dosError;
    const char* name;
    const char* hostName;
  } cases[] = {
      {"rename=2", &FaultPlan::rename, &FaultPlan::renameError, 2, kDosAccessDenied, "", ""},
      {"rename=1:29@~STF", &FaultPlan::rename, &FaultPlan::renameError, 1, kDosWriteFault, "~STF", ""},
      {"unlink=3:19@A:B", &FaultPlan::unlink, &FaultPlan::unlinkError, 3, kDosWriteProtect, "A:B", ""},
      {"mkdir=1@ZELKON", &FaultPlan::mkdir, &FaultPlan::mkdirError, 1, kDosAccessDenied, "ZELKON", ""},
      {"fsync=4", &FaultPlan::fsync, &FaultPlan::fsyncError, 4, kDosWriteFault, "", ""},
      {"fsync=1:5@@c.img", &FaultPlan::fsync, &FaultPlan::fsyncError, 1, kDosAccessDenied, "", "c.img"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FaultPlan plan;
    std::string error;
    ASSERT_TRUE(ParseFaultPlan(c.text, &plan, &error)) << error;
    EXPECT_EQ((plan.*c.kind).count, c.count);
    EXPECT_EQ(plan.*c.error, c.dosError);
    EXPECT_EQ((plan.*c.kind).name, c.name);
    EXPECT_EQ((plan.*c.kind).hostName, c.hostName);
  }
  FaultPlan plan;
  std::string error;
  ASSERT_TRUE(ParseFaultPlan("read=2@@copy.img,write=9:kill@@c.img", &plan, &error)) << error;
  EXPECT_EQ(plan.readHostFilter, "copy.img");
  EXPECT_EQ(plan.readNameFilter, "");
  EXPECT_EQ(plan.writeHostFilter, "c.img");
  EXPECT_TRUE(plan.killWrite);
  for (const char* bad : {"rename=0", "unlink=1:", "mkdir=1:256", "fsync=x", "rename=1@", "fsync=1@@",
                          "open=1@@X", "rename=1@@X", "close=1@@X", "mkdir=1:kill"}) {
    EXPECT_FALSE(ParseFaultPlan(bad, &plan, &error)) << bad;
    EXPECT_EQ(error.rfind("ZKMEDIA_FAULTS", 0), 0u) << error;
  }
}

// A kill at the Nth write ends the program by SIGKILL before that write
// reaches the file: the writes before it are there, nothing of it.
TEST(FaultyDosDeathTest, KillsAtThePlannedWriteBeforeItHappens) {
  // Forked where it stands: the child writes into this test's PC, whose
  // directory the parent removes (a child run afresh would leave its own).
  GTEST_FLAG_SET(death_test_style, "fast");
  VirtualPc pc;
  pc.WriteFile('C', "DATA.BIN", "");
  pc.WriteFile('C', "OTHER.BIN", "");
  FaultPlan plan;
  plan.failWrite = 2;
  plan.killWrite = true;
  plan.writeNameFilter = "data";
  FaultScope faults(plan);
  Dos& dos = pc.dos();
  int data = 0, other = 0;
  ASSERT_EQ(dos.Open("C:\\DATA.BIN", kOpenReadWrite, &data), kDosOk);
  ASSERT_EQ(dos.Open("C:\\OTHER.BIN", kOpenReadWrite, &other), kDosOk);
  std::uint32_t done = 0;
  ASSERT_EQ(dos.Write(data, "AB", 2, &done), kDosOk);
  ASSERT_EQ(dos.Write(other, "xy", 2, &done), kDosOk);  // another file's writes do not count
  ASSERT_EQ(dos.Close(other), kDosOk);
  EXPECT_EXIT(
      {
        std::uint32_t n = 0;
        dos.Write(data, "CD", 2, &n);
        std::exit(0);
      },
      testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(pc.ReadFile('C', "DATA.BIN"), "AB");
  EXPECT_EQ(pc.ReadFile('C', "OTHER.BIN"), "xy");
  ASSERT_EQ(dos.Close(data), kDosOk);
}

TEST(FaultyDos, FailsExactlyThePlannedCalls) {
  VirtualPc pc;
  pc.WriteFile('C', "DATA.BIN", "0123456789");
  pc.WriteFile('C', "DISKFILE.CHK", "chk");
  FaultPlan plan;
  plan.failOpen = 2;
  plan.openError = kDosTooManyOpenFiles;
  plan.openNameFilter = "diskfile";
  plan.failRead = 2;
  plan.failWrite = 1;
  plan.shortWrite = true;
  plan.failClose = 3;
  FaultScope faults(plan);
  Dos& dos = System();

  // Opens of other names do not count.
  int h = 0;
  ASSERT_EQ(dos.Open("C:\\DATA.BIN", kOpenRead, &h), kDosOk);
  ASSERT_EQ(dos.Close(h), kDosOk);  // close 1
  ASSERT_EQ(dos.Open("C:\\DISKFILE.CHK", kOpenRead, &h), kDosOk);
  ASSERT_EQ(dos.Close(h), kDosOk);  // close 2
  EXPECT_EQ(dos.Create("C:\\DISKFILE.CHK", 0, &h), kDosTooManyOpenFiles);
  EXPECT_EQ(pc.ReadFile('C', "DISKFILE.CHK"), "chk");  // the failed create touched nothing
  ASSERT_EQ(dos.Open("C:\\DISKFILE.CHK", kOpenReadWrite, &h), kDosOk);

  char buffer[4];
  std::uint32_t done = 99;
  ASSERT_EQ(dos.Read(h, buffer, 1, &done), kDosOk);
  EXPECT_EQ(done, 1u);
  EXPECT_EQ(dos.Read(h, buffer, 1, &done), kDosReadFault);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(dos.Read(h, buffer, 1, &done), kDosOk);

  ASSERT_EQ(dos.Seek(h, 0, kSeekSet, nullptr), kDosOk);
  ASSERT_EQ(dos.Write(h, "WXYZ", 4, &done), kDosOk);
  EXPECT_EQ(done, 2u);  // short
  ASSERT_EQ(dos.Write(h, "Q", 1, &done), kDosOk);
  EXPECT_EQ(done, 1u);
  EXPECT_NE(dos.Close(h), kDosOk);  // close 3
  EXPECT_EQ(dos.Close(h), kDosInvalidHandle);  // and the handle is gone all the same
  EXPECT_EQ(pc.ReadFile('C', "DISKFILE.CHK"), "WXQ");
}

// A read or write counts only on a file whose name holds the filter,
// whatever other files are read or written in between.
TEST(FaultyDos, ReadAndWriteFiltersCountOnlyHandlesOfTheNamedFile) {
  VirtualPc pc;
  pc.WriteFile('C', "DATA.BIN", "0123456789");
  pc.WriteFile('C', "SUB/WIN.INI", "abcdef");
  FaultPlan plan;
  plan.failRead = 2;
  plan.readNameFilter = "win.ini";
  plan.failWrite = 2;
  plan.writeNameFilter = "new.txt";
  FaultScope faults(plan);
  Dos& dos = pc.dos();

  int other = 0, named = 0;
  ASSERT_EQ(dos.Open("C:\\DATA.BIN", kOpenReadWrite, &other), kDosOk);
  ASSERT_EQ(dos.Open("c:\\sub\\WIN.INI", kOpenReadWrite, &named), kDosOk);
  char buffer[4];
  std::uint32_t done = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(dos.Read(other, buffer, 1, &done), kDosOk) << i;
  ASSERT_EQ(dos.Read(named, buffer, 1, &done), kDosOk);      // named read 1
  ASSERT_EQ(dos.Read(other, buffer, 1, &done), kDosOk);
  EXPECT_EQ(dos.Read(named, buffer, 1, &done), kDosReadFault);  // named read 2
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(dos.Read(named, buffer, 1, &done), kDosOk);      // only the one
  EXPECT_EQ(done, 1u);

  for (int i = 0; i < 3; ++i) ASSERT_EQ(dos.Write(other, "x", 1, &done), kDosOk) << i;
  ASSERT_EQ(dos.Close(named), kDosOk);
  ASSERT_EQ(dos.Create("C:\\SUB\\NEW.TXT", 0, &named), kDosOk);
  ASSERT_EQ(dos.Write(named, "ab", 2, &done), kDosOk);       // named write 1
  EXPECT_EQ(dos.Write(named, "cd", 2, &done), kDosWriteFault);  // named write 2
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(dos.Write(named, "ef", 2, &done), kDosOk);
  ASSERT_EQ(dos.Close(named), kDosOk);
  ASSERT_EQ(dos.Close(other), kDosOk);
  EXPECT_EQ(pc.ReadFile('C', "SUB/NEW.TXT"), "abef");
  EXPECT_EQ(pc.ReadFile('C', "DATA.BIN"), "0123xxx789");
}

// A handle number used again after a close belongs to its new file: the
// filter follows the file, not the number.
TEST(FaultyDos, ReusedHandleNumberForgetsTheClosedFile) {
  VirtualPc pc;
  pc.WriteFile('C', "PLQ.SET", "settings");
  pc.WriteFile('C', "OTHER.TXT", "other");
  FaultPlan plan;
  plan.failRead = 1;
  plan.readNameFilter = "PLQ";
  plan.failWrite = 1;
  plan.shortWrite = true;
  plan.writeNameFilter = "PLQ";
  FaultScope faults(plan);
  int h = 0, again = 0;
  ASSERT_EQ(pc.dos().Open("C:\\PLQ.SET", kOpenRead, &h), kDosOk);
  ASSERT_EQ(pc.dos().Close(h), kDosOk);
  ASSERT_EQ(pc.dos().Open("C:\\OTHER.TXT", kOpenReadWrite, &again), kDosOk);
  char buffer[8];
  std::uint32_t done = 0;
  EXPECT_EQ(pc.dos().Read(again, buffer, 5, &done), kDosOk);
  EXPECT_EQ(pc.dos().Write(again, "abcd", 4, &done), kDosOk);
  EXPECT_EQ(done, 4u);
  ASSERT_EQ(pc.dos().Close(again), kDosOk);
  ASSERT_EQ(pc.dos().Open("C:\\PLQ.SET", kOpenReadWrite, &h), kDosOk);
  EXPECT_EQ(pc.dos().Read(h, buffer, 5, &done), kDosReadFault);
  EXPECT_EQ(pc.dos().Write(h, "abcd", 4, &done), kDosOk);
  EXPECT_EQ(done, 2u);  // short
  ASSERT_EQ(pc.dos().Close(h), kDosOk);
}

TEST(FaultyDos, WriteFailureWritesNothing) {
  VirtualPc pc;
  FaultPlan plan;
  plan.failWrite = 1;
  FaultScope faults(plan);
  int h = 0;
  ASSERT_EQ(pc.dos().Create("C:\\OUT.TXT", 0, &h), kDosOk);
  std::uint32_t done = 9;
  EXPECT_EQ(pc.dos().Write(h, "abc", 3, &done), kDosWriteFault);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(pc.dos().Close(h), kDosOk);
  EXPECT_EQ(pc.ReadFile('C', "OUT.TXT"), "");
}

}  // namespace
}  // namespace zktest
