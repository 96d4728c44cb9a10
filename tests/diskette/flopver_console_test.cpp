// What a run costs the console and memory, seen from the services the
// program calls: with -q each line reaches the console in one write, with
// the display each percentage in its own; the read buffer is probed and
// taken once for the run, whatever the number of files. With hashing
// threads as without.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "diskette/flopver.h"
#include "diskette/hash_threads.h"
#include "host/dos/memory/forwarding_memory.h"
#include "tests/diskette/console_capture.h"
#include "tests/support/virtual_pc.h"

namespace {

const std::string kBanner =
    "flopver -- FlopVerify    CRC-32/MD5 disk duplication checker     Version 92.0505\n\n";

std::string Heading(const std::string& name) {
  std::string h = "FILE: " + name;
  h.resize(19, ' ');
  return h + "- ";
}

// Counts the far blocks of a read buffer's size.
class BufferCount final : public host::dos::ForwardingMemory {
 public:
  explicit BufferCount(host::dos::Memory& inner) : ForwardingMemory(inner), scope_(*this) {}
  void* RtFarAlloc(std::size_t size) override {
    if (size >= 32000) large++;
    return ForwardingMemory::RtFarAlloc(size);
  }
  std::atomic<int> large{0};

 private:
  host::dos::ScopedMemory scope_;
};

struct Outcome {
  int exitCode;
  std::vector<std::string> pieces;
  int buffers;
};

Outcome RunOver(int files, bool fQuiet, unsigned threads) {
  zktest::VirtualPc pc;
  pc.AddDrive('A');
  pc.Boot();
  for (int i = 0; i < files; i++) pc.WriteFile('A', "F" + std::to_string(i) + ".TXT", std::string(100 + i, 'x'));
  zktest::ConsoleCapture console(pc.dos());
  BufferCount memory(pc.memory());
  console.input = "L\n";
  SetHashThreads(threads);
  std::vector<std::string> args{"flopver", "a:"};
  if (fQuiet) args.push_back("-q");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  int exitCode = FlopverMain(static_cast<int>(argv.size()), argv.data());
  SetHashThreads(DefaultHashThreads());
  return {exitCode, console.pieces, memory.large.load()};
}

TEST(FlopverConsole, QuietLinesAreWrittenWholeAndPercentagesAsShown) {
  for (unsigned threads : {0u, 2u}) {
    SCOPED_TRACE(threads);
    Outcome quiet = RunOver(3, true, threads);
    EXPECT_EQ(quiet.exitCode, 0);
    std::vector<std::string> expected{kBanner, "Creating DISKFILE.CHK on drive a:\n"};
    for (int i = 0; i < 3; i++) expected.push_back(Heading("F" + std::to_string(i) + ".TXT") + "Generating CRC-32 - Done\n");
    for (const char* rest : {"\nEnter the label on this diskette (50 characterss or less)", "\nLABEL: ", "\nDone!\n"})
      expected.push_back(rest);
    EXPECT_EQ(quiet.pieces, expected);

    Outcome shown = RunOver(1, false, threads);
    EXPECT_EQ(shown.exitCode, 0);
    ASSERT_GE(shown.pieces.size(), 5u);
    EXPECT_EQ(shown.pieces[2], Heading("F0.TXT") + "Generating CRC-32  00%");
    EXPECT_EQ(shown.pieces[3], "\b\b\b\b100% ");
    EXPECT_EQ(shown.pieces[4], "- Done\n");
  }
}

TEST(FlopverConsole, ReadBufferIsTakenOnceForTheRun) {
  for (unsigned threads : {0u, 2u}) {
    SCOPED_TRACE(threads);
    Outcome few = RunOver(2, true, threads);
    Outcome more = RunOver(9, true, threads);
    EXPECT_EQ(few.exitCode, 0);
    EXPECT_EQ(more.exitCode, 0);
    EXPECT_EQ(more.buffers, few.buffers);
    // The probe's block is the buffer; threads that read take one more each.
    EXPECT_LE(few.buffers, 1 + static_cast<int>(threads) + 1);
  }
}

}  // namespace
