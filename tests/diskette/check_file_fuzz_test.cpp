// Mutated check files against the verifier, for a bounded time
// (ZK_FUZZ_SECONDS, default 3): it must never crash or read outside a
// buffer (the sanitized build watches that), and the heading index must
// give exactly what the search from the start gives, output included.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "diskette/check_file.h"
#include "diskette/crc32.h"
#include "diskette/heading_index.h"
#include "lib/stream.h"
#include "tests/diskette/console_capture.h"
#include "tests/support/virtual_pc.h"

namespace {

// A value that is not a number reads as 0 through atof, so it falls back to 3 seconds just as zero
// and negative values do.
double FuzzSeconds() {
  const char* text = std::getenv("ZK_FUZZ_SECONDS");
  double seconds = text ? std::atof(text) : 3.0;
  return seconds > 0 ? seconds : 3.0;
}

// Names are spelled as in the check file, where a name without extension keeps its dot. The
// contents must match the lengths and sums in kSeed: "hello\n" is 6 bytes, recorded as 00000006.
const char* const kFiles[][2] = {{"ABC.TXT", "abc"}, {"HELLO.TXT", "hello\n"}, {"README.", "world\n"}, {"EMPTY.", ""}};

const std::string kSeed =
    "FILE: ABC.TXT      - File Length: 00000003 - CRC-32: 352441C2  MD5: 9FA874C90B5B31D1039D3A3A3487A58D\r\n"
    "FILE: HELLO.TXT    - File Length: 00000006 - CRC-32: 363A3020  MD5: 5994AAC1D86CE53DA889C9ACBEC0517C\r\n"
    "FILE: README.      - File Length: 00000006 - CRC-32: DD3861A8  MD5: 2417C1EF907C5774D836C3133DEBAF35\r\n"
    "FILE: EMPTY.       - File Length: 00000000 - CRC-32: 00000000  MD5: 943CCE99C79172DDC74BCDD8ED1BC75A\r\n"
    "DISKETTE LABEL: FUZZ DISK";

const char* const kFragments[] = {"FILE: ",  "File Length: ", "CRC-32: ", "MD5: ", "DISKETTE LABEL: ",
                                  "FILE: ABC.TXT      - ", "\r\n", "0", "F", "FILE: FILE: "};

// Makes one to four random edits. Positions and contents come from the passed generator alone, so
// the same seed repeats the same texts.
std::string Mutate(std::string text, std::mt19937& random) {
  int steps = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < steps; i++) {
    // The position may equal the size, which lets an insert append; an erase there removes
    // nothing.
    std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (random() % 7) {
      case 0:
        if (!text.empty()) text[random() % text.size()] = static_cast<char>(random());
        break;
      case 1:
        text.insert(at, kFragments[random() % (sizeof kFragments / sizeof kFragments[0])]);
        break;
      case 2:
        text.erase(at, random() % 40);
        break;
      case 3:
        text.resize(at);
        break;
      case 4:
        if (!text.empty()) {
          std::size_t from = random() % text.size();
          // The substr copy is taken before the insert, so duplicating a part of the text into
          // itself is well defined; a length past the end is cut.
          text.insert(at, text.substr(from, random() % 120));
        }
        break;
      case 5:
        for (std::size_t n = random() % 64; n > 0; n--) text.insert(text.begin() + static_cast<long>(at), static_cast<char>(random()));
        break;
      case 6:
        // One time in sixteen this case adds 70000 to 74999 equal letters, a run longer than the
        // largest buffer tried (64000) and made of valid hex digits.
        if (random() % 16 == 0) text.append(70000 + random() % 5000, static_cast<char>('A' + random() % 6));
        break;
    }
  }
  return text;
}

// What one verification run shows to its caller; the indexed and the searched run must agree in
// all three fields.
struct Outcome {
  std::vector<int> results;
  int label = 0;
  std::string console;
};

// Checks the four files and then the label through a single check stream, with the heading index
// or, when fIndex is false, with a null index that leaves VerifyRecord to search.
Outcome VerifyAll(bool fIndex, std::uint16_t checkBuffer, const std::uint32_t* table, zktest::ConsoleCapture& console) {
  Outcome outcome;
  Stream* check = nullptr;
  EXPECT_EQ(StreamOpen(&check, "A:\\DISKFILE.CHK", OPEN_READ), 0);
  if (!check) return outcome;
  if (checkBuffer != 512) StreamSetBuffer(check, checkBuffer);
  HeadingIndex index;
  if (fIndex) HeadingIndexBuild(&index, check);
  // Cleared after the index is built, so that only the output of the verification itself is
  // compared.
  console.output.clear();
  for (const auto& file : kFiles) {
    Stream* data = nullptr;
    std::string path = std::string("A:\\") + file[0];
    EXPECT_EQ(StreamOpen(&data, path.c_str(), OPEN_READ), 0);
    if (!data) continue;
    outcome.results.push_back(VerifyRecord(check, fIndex ? &index : nullptr, data, file[0], table, 1, 64000));
    DiskClose(data);
  }
  outcome.label = ShowRecordedLabel(check);
  outcome.console = console.output;
  if (fIndex) HeadingIndexClear(&index);
  DiskClose(check);
  return outcome;
}

TEST(CheckFileFuzz, VerifierSurvivesDamageAndIndexMatchesSearch) {
  zktest::VirtualPc pc;
  pc.AddDrive('A');
  pc.Boot();
  for (const auto& file : kFiles) {
    std::string host = file[0];
    if (host.back() == '.') host.pop_back();  // DOS shows README as README.
    pc.WriteFile('A', host, file[1]);
  }
  std::uint32_t table[CRC_TABLE_ENTRIES];
  BuildCrcTable(table);
  zktest::ConsoleCapture console(pc.dos());

  // Unchanged, the seed verifies.
  pc.WriteFile('A', "DISKFILE.CHK", kSeed);
  Outcome clean = VerifyAll(true, 512, table, console);
  EXPECT_EQ(clean.results, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(clean.label, 0);

  // The seed is new in each run, so the failure messages print it with the round number: together
  // they identify the mutated text.
  const unsigned seed = static_cast<unsigned>(std::random_device{}());
  std::mt19937 random(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(FuzzSeconds());
  const std::uint16_t buffers[] = {512, 600, 64000};
  long rounds = 0;
  std::string text = kSeed;
  while (std::chrono::steady_clock::now() < end) {
    // Between restarts the edits pile up, so a text can carry the damage of up to 50 rounds.
    if (rounds % 50 == 0) text = kSeed;  // start over now and then
    text = Mutate(text, random);
    // One round can append four runs of nearly 75000 bytes; the cap keeps the time per round
    // bounded.
    if (text.size() > 400000) text.resize(400000);
    pc.WriteFile('A', "DISKFILE.CHK", text);
    // Drawn once for both runs, so that the index is the only difference between them.
    std::uint16_t buffer = buffers[random() % 3];
    Outcome indexed = VerifyAll(true, buffer, table, console);
    Outcome searched = VerifyAll(false, buffer, table, console);
    ASSERT_EQ(indexed.results, searched.results) << "seed " << seed << " round " << rounds;
    ASSERT_EQ(indexed.label, searched.label) << "seed " << seed << " round " << rounds;
    ASSERT_EQ(indexed.console, searched.console) << "seed " << seed << " round " << rounds;
    // Damage may lead to a result from 3 to 8, but to no other code.
    for (int r : indexed.results) ASSERT_TRUE(r == 0 || (r >= 3 && r <= 8)) << r;
    rounds++;
  }
  // Without a completed round the comparisons above would have proved nothing.
  EXPECT_GT(rounds, 0);
}

}  // namespace
