// Whole-file replace through a disk stream (OPEN_REPLACE): the file is
// rewritten through a temporary beside it and changes only when every byte
// is written; any failure leaves the old file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "host/dos/faults/faults.h"
#include "host/dos/stop/stop_signals.h"
#include "lib/memory.h"
#include "lib/status.h"
#include "lib/stream.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kReplace = OPEN_CREATE | OPEN_TRUNCATE | OPEN_WRITE | OPEN_REPLACE;
const char kOld[] = "[windows]\r\nload=\r\n";

// Writes the text in pieces of `piece` bytes; the stream's result of the
// last piece that failed, or 0.
int WriteAll(Stream* stream, const std::string& text, std::size_t piece) {
  int failure = 0;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    auto n = static_cast<std::uint16_t>(std::min(piece, text.size() - at));
    if (DiskWriteBlock(stream, text.data() + at, n) != n) failure = stream->status;
  }
  return failure;
}

std::string Text(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; text.size() < size; ++i) text += "KEY" + std::to_string(i) + "=value\r\n";
  text.resize(size);
  return text;
}

class StreamReplaceTest : public ::testing::Test {
 protected:
  StreamReplaceTest() {
    pc_.WriteFile('C', "WINDOWS/WIN.INI", kOld);
    MemoryResetForTests();
  }
  std::string WinIni() const { return pc_.ReadFile('C', "WINDOWS/WIN.INI"); }
  bool TemporaryExists() const { return fs::exists(pc_.Root('C') / "WINDOWS" / "WIN.$$$"); }

  zktest::VirtualPc pc_;
};

TEST_F(StreamReplaceTest, TheFileChangesOnlyAtTheClose) {
  ::chmod((pc_.Root('C') / "WINDOWS" / "WIN.INI").c_str(), 0640);
  Stream* stream = nullptr;
  ASSERT_EQ(StreamOpen(&stream, "C:\\WINDOWS\\WIN.INI", kReplace), 0);
  const std::string text = Text(1500);  // three buffers
  EXPECT_EQ(WriteAll(stream, text, 100), 0);
  EXPECT_EQ(WinIni(), kOld);
  EXPECT_TRUE(TemporaryExists());
  EXPECT_EQ(DiskClose(stream), 0);
  EXPECT_EQ(WinIni(), text);
  EXPECT_FALSE(TemporaryExists());
  struct stat st;
  ASSERT_EQ(::stat((pc_.Root('C') / "WINDOWS" / "WIN.INI").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A file that is not there yet is made; a relative name's temporary lies
  // beside it too.
  pc_.SetCurrentDirectory("C:\\WINDOWS");
  pc_.Boot();
  ASSERT_EQ(StreamOpen(&stream, "NEW.DIR", kReplace), 0);
  EXPECT_EQ(WriteAll(stream, "C:\\WINDOWS\n", 100), 0);
  EXPECT_TRUE(fs::exists(pc_.Root('C') / "WINDOWS" / "NEW.$$$"));
  EXPECT_EQ(DiskClose(stream), 0);
  EXPECT_EQ(pc_.ReadFile('C', "WINDOWS/NEW.DIR"), "C:\\WINDOWS\n");
  EXPECT_FALSE(fs::exists(pc_.Root('C') / "WINDOWS" / "NEW.$$$"));
}

// What a create refuses is refused at the open, before anything is made.
TEST_F(StreamReplaceTest, RefusedAtTheOpen) {
  ::chmod((pc_.Root('C') / "WINDOWS" / "WIN.INI").c_str(), 0444);
  fs::create_directories(pc_.Root('C') / "WINDOWS" / "SUB.INI");
  pc_.WriteFile('C', "WINDOWS/SELF.$$$", "self");
  struct Case {
    const char* name;
    std::uint16_t flags;
    int result;
  } cases[] = {
      {"C:\\WINDOWS\\WIN.INI", kReplace, ERR_OPEN - 13},               // read-only
      {"C:\\WINDOWS\\SUB.INI", kReplace, ERR_OPEN - 13},               // a directory
      {"C:\\WINDOWS\\SELF.$$$", kReplace, ERR_OPEN - 22},              // its own temporary
      {"C:\\WINDOWS\\", kReplace, ERR_OPEN - 22},                      // no name
      {"C:\\WINDOWS\\A.INI", OPEN_CREATE | OPEN_REPLACE, ERR_OPEN - 22},  // no write access
      {"C:\\WINDOWS\\A.INI", kReplace | OPEN_APPEND, ERR_OPEN - 22},
      {"C:\\NODIR\\A.INI", kReplace, ERR_OPEN - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream* stream = reinterpret_cast<Stream*>(1);
    EXPECT_EQ(StreamOpen(&stream, c.name, c.flags), c.result);
    EXPECT_EQ(stream, nullptr);
  }
  EXPECT_EQ(WinIni(), kOld);
  EXPECT_EQ(pc_.ReadFile('C', "WINDOWS/SELF.$$$"), "self");
  EXPECT_FALSE(TemporaryExists());
  EXPECT_FALSE(fs::exists(pc_.Root('C') / "WINDOWS" / "A.$$$"));
}

// A failed write, flush or close anywhere leaves the old file byte for
// byte and no temporary, even when later writes succeed; the close reports
// the failure.
TEST_F(StreamReplaceTest, AnyFailureKeepsTheOldFile) {
  struct Case {
    const char* what;
    host::dos::FaultPlan plan;
  } cases[] = {
      {"first flush fails", [] { host::dos::FaultPlan p; p.failWrite = 1; return p; }()},
      {"middle flush short", [] { host::dos::FaultPlan p; p.failWrite = 2; p.shortWrite = true; return p; }()},
      {"last flush at the close fails", [] { host::dos::FaultPlan p; p.failWrite = 3; return p; }()},
      {"the temporary's close fails", [] { host::dos::FaultPlan p; p.failClose = 1; return p; }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host::dos::FaultScope faults(c.plan);
    Stream* stream = nullptr;
    ASSERT_EQ(StreamOpen(&stream, "C:\\WINDOWS\\WIN.INI", kReplace), 0);
    WriteAll(stream, Text(1500), 100);
    EXPECT_LT(DiskClose(stream), 0);
    EXPECT_EQ(WinIni(), kOld);
    EXPECT_FALSE(TemporaryExists());
  }
  // A write larger than the buffer goes straight to the file.
  host::dos::FaultPlan plan;
  plan.failWrite = 1;
  host::dos::FaultScope faults(plan);
  Stream* stream = nullptr;
  ASSERT_EQ(StreamOpen(&stream, "C:\\WINDOWS\\WIN.INI", kReplace), 0);
  EXPECT_EQ(WriteAll(stream, Text(2000), 1000), ERR_WRITE);
  EXPECT_EQ(WriteAll(stream, "tail", 4), 0);
  EXPECT_EQ(DiskClose(stream), ERR_WRITE);
  EXPECT_EQ(WinIni(), kOld);
  EXPECT_FALSE(TemporaryExists());
}

// The temporary is marked while the stream is open: a stop takes it away,
// and the close then keeps the old file.
TEST_F(StreamReplaceTest, TheTemporaryIsRemovedOnAStop) {
  Stream* stream = nullptr;
  ASSERT_EQ(StreamOpen(&stream, "C:\\WINDOWS\\WIN.INI", kReplace), 0);
  EXPECT_EQ(WriteAll(stream, Text(1500), 100), 0);
  ASSERT_TRUE(TemporaryExists());
  host::dos::stop::RemoveMarked();
  EXPECT_FALSE(TemporaryExists());
  EXPECT_LT(DiskClose(stream), 0);
  EXPECT_EQ(WinIni(), kOld);

  // Once in place the file is no longer marked.
  ASSERT_EQ(StreamOpen(&stream, "C:\\WINDOWS\\WIN.INI", kReplace), 0);
  EXPECT_EQ(WriteAll(stream, "new", 3), 0);
  EXPECT_EQ(DiskClose(stream), 0);
  host::dos::stop::RemoveMarked();
  EXPECT_EQ(WinIni(), "new");
}

}  // namespace
