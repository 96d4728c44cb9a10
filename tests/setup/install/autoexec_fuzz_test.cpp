// Bounded-time fuzzing of the AUTOEXEC.BAT editor: whatever the file
// holds, adding and removing keep every line that is no PATH line, change
// PATH lines only as the PATH rules allow, keep the old text in
// AUTOEXEC.BAK, and never touch another file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "setup/install/autoexec_path.h"
#include "tests/setup/install/fuzz_support.h"
#include "tests/support/virtual_pc.h"

namespace {

// The file's lines as the editor sees them: CR LF, CR and LF end a line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool IsPathLine(const std::string& line) { return Upper(line.substr(0, 4)) == "PATH"; }

std::string Trimmed(const std::string& directory) {
  return !directory.empty() && directory.back() == '\\' ? directory.substr(0, directory.size() - 1) : directory;
}

// The directory a PATH entry or the destination names, in capitals, as a
// full path (the drive C:, its root current); "" for a relative one.
std::string Named(std::string text) {
  text = Upper(text);
  std::string drive = "C:";
  if (text.size() >= 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] == ':') {
    drive = text.substr(0, 2);
    text = text.substr(2);
  }
  if (text.empty() || text[0] != '\\') return "";
  if (text.size() > 1 && text.back() == '\\') text.pop_back();
  return drive + text;
}

// Whether an entry of the PATH line names the directory: the entries
// follow the lead-in of blanks, TABs and "=" and end at ";", a blank, a TAB
// or a NUL.
bool HasEntry(const std::string& line, const std::string& directory) {
  const std::string key = Trimmed(directory).empty() ? "" : Named(directory);
  if (key.empty()) return false;
  std::size_t at = 4;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '=')) ++at;
  while (at <= line.size()) {
    std::size_t end = line.find_first_of(std::string(";\t \0", 4), at);
    if (end == std::string::npos) end = line.size();
    if (Named(line.substr(at, end - at)) == key) return true;
    at = end + 1;
  }
  return false;
}

std::string Rebuilt(const std::string& line, const std::string& directory) {
  std::size_t rest = 4;
  while (rest < line.size() && (line[rest] == ' ' || line[rest] == '\t' || line[rest] == '=')) ++rest;
  return "PATH " + Trimmed(directory) + ";" + line.substr(rest);
}

TEST(AutoexecFuzz, EditsKeepTheFileSound) {
  const std::vector<std::string> seeds = {
      "@echo off\r\nPATH C:\\DOS;C:\\WINDOWS\r\nSET TEMP=C:\\TEMP\r\n",
      "path=c:\\zkwin;c:\\dos\nrem\n",
      "PATH C:\\ZKWIN\\BIN\rPATH\rSET PATH=X\r\n\x1a",
      "",
  };
  const std::vector<std::string> directories = {"C:\\ZKWIN", "c:\\zkwin\\", "\\ZKWIN", "D:\\A B", "\\"};
  static const char kAlphabet[] = "PATHpath \t;=\r\n\x1a\0C:\\ZKWIN";
  zktest::Mutator mutator(std::string(kAlphabet, sizeof kAlphabet - 1));
  zktest::VirtualPc pc;
  const std::filesystem::path root = pc.Root('C');

  int runs = 0;
  while (mutator.Running()) {
    ++runs;
    std::string before = mutator.Mutate(seeds[mutator.Below(seeds.size())]);
    const std::string& directory = directories[mutator.Below(directories.size())];
    std::filesystem::remove(root / "AUTOEXEC.BAK");
    pc.WriteFile('C', "AUTOEXEC.BAT", before);
    SCOPED_TRACE(testing::PrintToString(before) + " with " + directory);

    // Adding.
    ASSERT_EQ(AddToAutoexecPath(directory.c_str(), 1), 0);
    std::vector<std::string> old = Lines(before);
    ASSERT_EQ(pc.ReadFile('C', "AUTOEXEC.BAK"), Joined(old));
    std::string added = pc.ReadFile('C', "AUTOEXEC.BAT");
    std::vector<std::string> now = Lines(added);
    bool anyPathLine = false;
    for (const std::string& line : old) anyPathLine = anyPathLine || IsPathLine(line);
    if (!anyPathLine) {
      ASSERT_EQ(added, "PATH " + directory + "\r\n" + Joined(old));
    } else {
      ASSERT_EQ(added, Joined(now));
      ASSERT_EQ(now.size(), old.size());
      for (std::size_t i = 0; i < old.size(); ++i) {
        if (!IsPathLine(old[i]) || HasEntry(old[i], directory)) {
          ASSERT_EQ(now[i], old[i]) << i;
        } else {
          std::string rebuilt = Rebuilt(old[i], directory);
          ASSERT_EQ(now[i], rebuilt.size() > 255 ? old[i] : rebuilt) << i;
        }
      }
    }

    // Removing what is there now.
    ASSERT_EQ(RemoveFromAutoexecPath(directory.c_str(), 1), 0);
    ASSERT_EQ(pc.ReadFile('C', "AUTOEXEC.BAK"), Joined(now));
    std::vector<std::string> removed = Lines(pc.ReadFile('C', "AUTOEXEC.BAT"));
    ASSERT_EQ(removed.size(), now.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
      if (!IsPathLine(now[i]) || !HasEntry(now[i], directory)) {
        ASSERT_EQ(removed[i], now[i]) << i;
      } else {
        ASSERT_LT(removed[i].size(), now[i].size()) << i;
      }
    }

    // Nothing else on the drive.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
      std::string name = entry.path().filename().string();
      ASSERT_TRUE(name == "AUTOEXEC.BAT" || name == "AUTOEXEC.BAK") << name;
      ++files;
    }
    ASSERT_EQ(files, 2);
  }
  EXPECT_GT(runs, 0);
}

}  // namespace
