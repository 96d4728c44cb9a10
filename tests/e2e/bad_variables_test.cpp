// The setup program's own variables given values it cannot use: each stops
// the program before it runs, with exit status 125 and one message naming
// the variable, its value escaped so that no byte of it reaches the
// terminal raw. Response files are read whole before the run, up to a
// bounded size, from any file that can be read in sequence (pipes too).
#include <gtest/gtest.h>

#include <fstream>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

// True when every byte of `text` is printable ASCII or a line end.
bool Printable(const std::string& text) {
  for (unsigned char c : text)
    if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
  return true;
}

int LinesOf(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// Runs the Zelkon build with the environment of `pc` and extra variables
// placed first (the first of two equal names wins), standard input `input`.
zktest::ChildResult RunWith(const SetupPc& pc, const std::vector<std::string>& extra,
                              const std::string& input = "") {
  std::vector<std::string> env = extra;
  for (const auto& [name, value] : pc.Environment()) env.push_back(name + "=" + value);
  return zktest::RunChild({.argv = {pc.Binary(), "A:\\"}, .env = env, .input = input});
}

TEST(BadVariables, UnusableValuesStopBeforeTheRun) {
  SetupPc pc(Build::kZelkon);
  e2e::fs::path dir = pc.root() / "a-directory";
  e2e::fs::create_directory(dir);
  e2e::fs::path big = pc.root() / "big.rsp";
  {
    // Comment lines only: one byte more than the limit.
    std::ofstream out(big, std::ios::binary);
    std::string line(1023, '#');
    line += '\n';
    for (int i = 0; i < 1024; ++i) out << line;
    out << '#';
  }
  std::string uncreatable = (pc.root() / "no-such-dir" / "rec.rsp").string();
  std::string noPictures = (pc.root() / "no-such-dir" / "pictures").string();
  e2e::fs::path aFile = pc.root() / "a-file";
  zktest::WriteWhole(aFile, "not a directory\n");
  struct Case {
    std::vector<std::string> vars;
    std::vector<std::string> said;  // parts of the one message
  } cases[] = {
      {{"ZKMEDIA_RESPONSES=" + big.string()}, {"ZKMEDIA_RESPONSES", big.string(), "larger than 1 MiB"}},
      {{"ZKMEDIA_RESPONSES=/dev/zero"}, {"ZKMEDIA_RESPONSES", "/dev/zero", "larger than 1 MiB"}},
      {{"ZKMEDIA_RESPONSES=" + dir.string()}, {"ZKMEDIA_RESPONSES", dir.string(), "cannot read"}},
      {{"ZKMEDIA_WINVER=3.2"}, {"ZKMEDIA_WINVER", "3.2"}},
      {{"ZKMEDIA_WINVER=4.0"}, {"ZKMEDIA_WINVER", "4.0"}},
      {{"ZKMEDIA_WINVER=2.0"}, {"ZKMEDIA_WINVER", "2.0"}},
      {{"ZKMEDIA_WINVER=3.10"}, {"ZKMEDIA_WINVER", "3.10"}},
      {{"ZKMEDIA_UI=tui", "ZKMEDIA_RECORD=" + uncreatable}, {"ZKMEDIA_RECORD", uncreatable}},
      // Values with escape sequences come out escaped.
      {{"ZKMEDIA_UI=\x1b[2Jtui"}, {"ZKMEDIA_UI", "\\033[2Jtui"}},
      {{"ZKMEDIA_UI=gui"}, {"ZKMEDIA_UI", "gui", "tui", "script", "window"}},
      // The window asked for with no display to show it on (the run's
      // environment holds no DISPLAY).
      {{"ZKMEDIA_UI=window"}, {"no display for the window front end", "DISPLAY is not set"}},
      {{"ZKMEDIA_UI=window", "DISPLAY=:97.3"}, {"no display for the window front end", ":97.3"}},
      {{"ZKMEDIA_PICTURES=" + noPictures}, {"ZKMEDIA_PICTURES", noPictures}},
      {{"ZKMEDIA_PICTURES=" + aFile.string()}, {"ZKMEDIA_PICTURES", aFile.string(), "not a directory"}},
      {{"ZKMEDIA_WINVER=3.1\x1b]0;owned\x07"}, {"ZKMEDIA_WINVER", "3.1\\033]0;owned\\007"}},
      {{"ZKMEDIA_WINDIR=C:\\\x1b[31m"}, {"ZKMEDIA_WINDIR", "C:\\\\\\033[31m"}},
      {{"ZKMEDIA_CWD=C:\\\x1b[31m"}, {"ZKMEDIA_CWD", "C:\\\\\\033[31m"}},
      {{"ZKMEDIA_COPY_THREADS=\x1b[31m"}, {"ZKMEDIA_COPY_THREADS", "\\033[31m"}},
      {{"ZKMEDIA_DRIVE_C_FREE=1\x9b" "2J"}, {"ZKMEDIA_DRIVE_C_FREE", "1\\2332J"}},
      {{"ZKMEDIA_DRIVE_Q\x1b[31m=/tmp"}, {"ZKMEDIA_DRIVE_Q\\033[31m"}},
      {{"ZKMEDIA_RESPONSES=" + dir.string() + "\x1b[31m"}, {"ZKMEDIA_RESPONSES", "\\033[31m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.vars.back()) ? c.vars.back() : c.said.back());
    zktest::ChildResult run = RunWith(pc, c.vars);
    EXPECT_EQ(run.exitCode, 125) << run.err;
    for (const std::string& part : c.said) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    EXPECT_EQ(LinesOf(run.err), 1) << run.err;
    EXPECT_TRUE(Printable(run.err)) << run.err;
  }
  EXPECT_FALSE(e2e::fs::exists(pc.root() / "no-such-dir"));
}

// The limit is on the bytes read: a response file of exactly 1 MiB plays,
// and so does one read from a pipe.
TEST(BadVariables, ResponsesUpToTheLimitAndFromAPipePlay) {
  SetupPc pc(Build::kZelkon);
  const std::string responses = "expect ASKPATH\nclick Cancel\nexpect Are you sure\nclick Yes\n";
  e2e::fs::path full = pc.root() / "full.rsp";
  {
    std::ofstream out(full, std::ios::binary);
    out << responses;
    std::size_t left = (std::size_t{1} << 20) - responses.size();
    std::string comment(left - 1, '#');
    out << comment << '\n';
  }
  ASSERT_EQ(e2e::fs::file_size(full), std::size_t{1} << 20);
  // Both play to their end: the cancel they answer.
  zktest::ChildResult run = RunWith(pc, {"ZKMEDIA_RESPONSES=" + full.string()});
  EXPECT_EQ(run.exitCode, 7) << run.err;

  run = RunWith(pc, {"ZKMEDIA_RESPONSES=/dev/stdin"}, responses);
  EXPECT_EQ(run.exitCode, 7) << run.err;
  EXPECT_NE(run.err.find("end status=7"), std::string::npos) << run.err;
}

// A malformed response line is echoed with its bytes escaped.
TEST(BadVariables, MalformedResponseLineIsEchoedEscaped) {
  SetupPc pc(Build::kZelkon);
  e2e::SetupResult run = pc.Run("expect ASKPATH\npress \x1b[2J\xff OK\n", {"A:\\"});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("press \\033[2J\\377 OK"), std::string::npos) << run.err;
  EXPECT_TRUE(Printable(run.err)) << run.err;

  run = pc.Run("expect ASKPATH\nclick \x1b[2J\n", {"A:\\"});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.err.find("\\033[2J"), std::string::npos) << run.err;
  EXPECT_TRUE(Printable(run.err)) << run.err;

  // A line that parses but cannot be played is named the same way.
  run = pc.Run("expect ASKPATH\nclick OK\nexpect \x1b[2JNOSUCH\n", {"A:\\"});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.err.find("\\033[2JNOSUCH"), std::string::npos) << run.err;
  EXPECT_TRUE(Printable(run.err)) << run.err;
}

}  // namespace
