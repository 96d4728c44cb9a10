// The test seam that makes chosen DOS calls fail.
#include <gtest/gtest.h>

#include "host/dos/faults.h"
#include "tests/host/dos/find_helpers.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

using namespace host::dos;

TEST(FaultPlan, ParsesEveryKindAndRefusesNonsense) {
  FaultPlan plan;
  std::string error;
  // One text sets several faults at once, split at commas. In "open=3:5@CHK" the count is 3, the
  // DOS error 5 and the name filter CHK, while "write=4:short" puts a way of failing where the
  // error would stand.
  ASSERT_TRUE(ParseFaultPlan("open=3:5@CHK,read=2,write=4:short,close=1,alloc=7", &plan, &error)) << error;
  EXPECT_EQ(plan.failOpen, 3);
  EXPECT_EQ(plan.openError, 5);
  EXPECT_EQ(plan.openNameFilter, "CHK");
  EXPECT_EQ(plan.failRead, 2);
  EXPECT_EQ(plan.failWrite, 4);
  EXPECT_TRUE(plan.shortWrite);
  EXPECT_EQ(plan.failClose, 1);
  EXPECT_EQ(plan.failAlloc, 7);
  // The same plan object is parsed into again, so the count of 3 left by the first text must be
  // gone: each parse starts from a blank plan.
  ASSERT_TRUE(ParseFaultPlan("write=2", &plan, &error));
  EXPECT_FALSE(plan.shortWrite);
  EXPECT_EQ(plan.failOpen, 0);

  for (const char* bad : {"open", "open=", "open=0", "open=x", "open=1:", "open=1:999", "open=1@", "write=1:half",
                          "seek=1", "read=-1"}) {
    EXPECT_FALSE(ParseFaultPlan(bad, &plan, &error)) << bad;
    // rfind from position 0 can match only at the start, so this demands that the message open
    // with the variable's name.
    EXPECT_EQ(error.rfind("ZKMEDIA_FAULTS", 0), 0u) << error;
  }
}

TEST(FaultyDos, FailsExactlyThePlannedCalls) {
  VirtualPc pc;
  pc.WriteFile('C', "DATA.BIN", "0123456789");
  pc.WriteFile('C', "DISKFILE.CHK", "chk");
  FaultPlan plan;
  // Both opens and creates of a matching name count, whatever the case of its letters: the open of
  // DISKFILE.CHK below is 1 and the create is 2.
  plan.failOpen = 2;
  plan.openError = kDosTooManyOpenFiles;
  plan.openNameFilter = "diskfile";
  plan.failRead = 2;
  plan.failWrite = 1;
  plan.shortWrite = true;
  plan.failClose = 3;
  // The scope makes System() return the faulty host, so it must come before that call. Declared
  // after the host it refers to, it is also destroyed first.
  std::unique_ptr<Dos> faulty = CreateFaultyDos(pc.dos(), plan);
  ScopedDos scope(*faulty);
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

  // The reads moved the file position, so it goes back to 0. The short write then stores "WX" and
  // "Q" lands at offset 2, which turns "chk" into "WXQ".
  ASSERT_EQ(dos.Seek(h, 0, kSeekSet, nullptr), kDosOk);
  ASSERT_EQ(dos.Write(h, "WXYZ", 4, &done), kDosOk);
  EXPECT_EQ(done, 2u);  // short
  ASSERT_EQ(dos.Write(h, "Q", 1, &done), kDosOk);
  EXPECT_EQ(done, 1u);
  EXPECT_NE(dos.Close(h), kDosOk);  // close 3
  EXPECT_EQ(dos.Close(h), kDosInvalidHandle);  // and the handle is gone all the same
  EXPECT_EQ(pc.ReadFile('C', "DISKFILE.CHK"), "WXQ");
}

TEST(FaultyDos, WriteFailureWritesNothing) {
  VirtualPc pc;
  FaultPlan plan;
  plan.failWrite = 1;
  std::unique_ptr<Dos> faulty = CreateFaultyDos(pc.dos(), plan);
  int h = 0;
  ASSERT_EQ(faulty->Create("C:\\OUT.TXT", 0, &h), kDosOk);
  // Starts at a value no write of 3 bytes could give, so the 0 below must come from the failed
  // call.
  std::uint32_t done = 9;
  EXPECT_EQ(faulty->Write(h, "abc", 3, &done), kDosWriteFault);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(faulty->Close(h), kDosOk);
  EXPECT_EQ(pc.ReadFile('C', "OUT.TXT"), "");
}

}  // namespace
}  // namespace zktest
