// Rewriting a file whole: the new text in place of the old in one step,
// and on every failure the old file as it was and no temporary left.
#include "host/dos/rules/replace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/dos/faults/faults.h"
#include "host/dos/rules/forwarding_dos.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace host::dos;
namespace fs = std::filesystem;

TEST(WriteFileWhole, TemporaryBesideTheFile) {
  EXPECT_EQ(TemporaryBeside("C:\\WINDOWS\\WIN.INI"), "C:\\WINDOWS\\WIN.$$$");
  EXPECT_EQ(TemporaryBeside("C:\\AUTOEXEC"), "C:\\AUTOEXEC.$$$");
  EXPECT_EQ(TemporaryBeside("C:\\A.B\\PLQ.SET"), "C:\\A.B\\PLQ.$$$");
  EXPECT_EQ(TemporaryBeside("C:WIN.INI"), "C:WIN.$$$");
}

TEST(WriteFileWhole, ReplacesOrCreatesAndKeepsTheStoredAttributes) {
  zktest::VirtualPc pc;
  EXPECT_EQ(WriteFileWhole(pc.dos(), "C:\\NEW.INI", "fresh\r\n"), kDosOk);
  EXPECT_EQ(pc.ReadFile('C', "NEW.INI"), "fresh\r\n");
  pc.WriteFile('C', "OLD.INI", "old text that is longer\r\n");
  // The hidden bit is kept in an extended attribute where there is one.
  const bool hidden = pc.dos().SetAttributes("C:\\OLD.INI", kAttrHidden) == kDosOk;
  EXPECT_EQ(WriteFileWhole(pc.dos(), "C:\\OLD.INI", "new\r\n"), kDosOk);
  EXPECT_EQ(pc.ReadFile('C', "OLD.INI"), "new\r\n");
  std::uint8_t attrib = 0;
  ASSERT_EQ(pc.dos().GetAttributes("C:\\OLD.INI", &attrib), kDosOk);
  if (hidden) {
    EXPECT_EQ(attrib & kAttrHidden, kAttrHidden);
  }
  EXPECT_FALSE(fs::exists(pc.Root('C') / "OLD.$$$"));
  EXPECT_FALSE(fs::exists(pc.Root('C') / "NEW.$$$"));
}

// Each step that can fail, failed once: the old file byte for byte, the
// temporary gone, the error handed back.
TEST(WriteFileWhole, AFailureLeavesTheOldFileAsItWas) {
  const std::string old = "[windows]\r\nload=\r\n";
  struct Case {
    const char* what;
    FaultPlan plan;
    bool readOnly;
    int error;
  };
  FaultPlan create, write, shortWrite, close, none;
  create.failOpen = 1;
  write.failWrite = 1;
  shortWrite.failWrite = 1;
  shortWrite.shortWrite = true;
  close.failClose = 1;
  const Case cases[] = {
      {"the temporary cannot be made", create, false, kDosAccessDenied},
      {"the write fails", write, false, kDosWriteFault},
      {"the write is short", shortWrite, false, kDosDiskFull},
      {"the close fails", close, false, kDosInvalidHandle},
      {"the file is read-only", none, true, kDosAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zktest::VirtualPc pc;
    pc.WriteFile('C', "WINDOWS/WIN.INI", old);
    if (c.readOnly) {
      ASSERT_EQ(pc.dos().SetAttributes("C:\\WINDOWS\\WIN.INI", kAttrReadOnly), kDosOk);
    }
    FaultScope faults(c.plan);
    EXPECT_EQ(WriteFileWhole(pc.dos(), "C:\\WINDOWS\\WIN.INI", std::string(5000, 'x')), c.error);
    EXPECT_EQ(pc.ReadFile('C', "WINDOWS/WIN.INI"), old);
    EXPECT_FALSE(fs::exists(pc.Root('C') / "WINDOWS/WIN.$$$"));
    if (c.readOnly) {
      std::uint8_t attrib = 0;
      ASSERT_EQ(pc.dos().GetAttributes("C:\\WINDOWS\\WIN.INI", &attrib), kDosOk);
      EXPECT_EQ(attrib & kAttrReadOnly, kAttrReadOnly);
    }
  }
}

// The order that makes it safe: the temporary marked before it exists, its
// data on the disk before it takes the old file's place.
class CallLog : public ForwardingDos {
 public:
  using ForwardingDos::ForwardingDos;
  int Create(const char* path, std::uint8_t attrib, int* handle) override {
    calls.push_back(std::string("create ") + path);
    return ForwardingDos::Create(path, attrib, handle);
  }
  int Commit(int handle) override {
    calls.push_back("commit");
    return ForwardingDos::Commit(handle);
  }
  int Close(int handle) override {
    calls.push_back("close");
    return ForwardingDos::Close(handle);
  }
  int Replace(const char* from, const char* to) override {
    calls.push_back(std::string("replace ") + from + " " + to);
    return ForwardingDos::Replace(from, to);
  }
  int RemoveOnStop(const char* path, bool remove) override {
    calls.push_back(std::string(remove ? "mark " : "unmark ") + path);
    return ForwardingDos::RemoveOnStop(path, remove);
  }
  std::vector<std::string> calls;
};

TEST(WriteFileWhole, MarkedBeforeItIsMadeAndCommittedBeforeItIsPutInPlace) {
  zktest::VirtualPc pc;
  CallLog log(pc.dos());
  ASSERT_EQ(WriteFileWhole(log, "C:\\PLQ.SET", "DBTPATH=C:\\\r\n"), kDosOk);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"mark C:\\PLQ.$$$", "create C:\\PLQ.$$$", "commit", "close",
                                                 "replace C:\\PLQ.$$$ C:\\PLQ.SET"}));
}

}  // namespace
