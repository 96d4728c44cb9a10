// The virtual PC's configuration from the ZKMEDIA_ variables.
#include <unistd.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_paths.h"
#include "host/dos/drive/quoted_text.h"
#include "host/dos/pc/virtual_pc.h"

namespace host::dos {
namespace {

// Turns the process environment into a VirtualPcConfig, stopping at the first malformed value with
// a message that names its variable. ParseVirtualPcConfig first goes through envp once, checking
// each value by itself; then it makes the checks that need the whole environment, because envp may
// hold the variables in any order. Those later steps build on each other: sets of disks, the
// fallback for C:, the default drive, then the starting directory. A name given twice keeps its
// last value, and unrecognized names outside the ZKMEDIA_DRIVE_ family are passed over.
constexpr std::string_view kDrivePrefix = "ZKMEDIA_DRIVE_";
constexpr std::string_view kEnvPrefix = "ZKMEDIA_ENV_";

// The name comes from the environment too: escaped like the values.
bool Fail(std::string* error, std::string_view variable, const std::string& why) {
  if (error) *error = EscapeText(variable) + ": " + why;
  return false;
}

std::string HostCurrentDirectory() {
  std::string buffer(4096, '\0');
  // getcwd fails when the path does not fit the buffer or the directory is gone; "." then still
  // gives a usable relative path.
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

// Joins without tidying, so "../x" keeps its dots. An empty path would become the current
// directory itself, which is why the caller refuses empty values first.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return HostCurrentDirectory() + "/" + path;
}

bool ParseBytes(std::string_view text, std::uint64_t* out) {
  // 20 digits is the length of the largest 64-bit value; leading zeros count towards it.
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so value never wraps. After 1844674407370955161 a digit 5 still
    // fits, exactly UINT64_MAX, while a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  *out = value;
  return true;
}

// "C:\WORK\SUB" (or with '/'): a drive letter, a colon, the root, then
// valid 8.3 names. Returns the normalized text, or empty when malformed.
std::string NormalizeDosDirectory(std::string_view text, int* drive) {
  // The length test comes first, as the others index up to text[2]. The root's separator is
  // required, so "C:WORK" is malformed.
  if (text.size() < 3 || DosDriveLetter(text[0]) < 0 || text[1] != ':' || (text[2] != '\\' && text[2] != '/')) {
    return std::string();
  }
  *drive = DosDriveLetter(text[0]);
  std::string out = std::string(1, static_cast<char>('A' + *drive)) + ":\\";
  std::string_view rest = text.substr(3);
  bool first = true;
  while (!rest.empty()) {
    std::size_t sep = rest.find_first_of("\\/");
    std::string_view part = rest.substr(0, sep);
    rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
    if (part.empty() && rest.empty()) break;  // one trailing separator
    std::string name = FoldName(part);
    if (!IsValidDosName(name)) return std::string();
    // The root already ends in a backslash, so only later names need one before them:
    // "C:/WORK/SUB" becomes "C:\WORK\SUB", and the root alone stays "C:\".
    if (!first) out += '\\';
    out += name;
    first = false;
  }
  return out;
}

// The number of a further disk of a set: 2 to 99, no leading zero.
bool ParseMemberNumber(std::string_view text, int* out) {
  // Must accept the same numbers as NumberLength in variable_names.cpp, or a name could pass one
  // check and fail the other.
  if (text.empty() || text.size() > 2 || text[0] < '1' || text[0] > '9') return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 2) return false;
  *out = value;
  return true;
}

}  // namespace

bool ParseVirtualPcConfig(char** envp, VirtualPcConfig* config, std::string* error) {
  // Filled in locally and moved out at the end, so a failure leaves the caller's config untouched.
  VirtualPcConfig result;
  // Sorted by number, so _3 may come before _2 in envp.
  std::array<std::map<int, std::string>, 26> members;  // _2, _3, ... by number
  bool defaultDriveGiven = false;
  int cwdDrive = -1;
  for (char** p = envp; p != nullptr && *p != nullptr; ++p) {
    std::string_view entry(*p);
    std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = entry.substr(0, eq);
    std::string_view value = entry.substr(eq + 1);

    if (name.starts_with(kDrivePrefix)) {
      std::string_view rest = name.substr(kDrivePrefix.size());
      int member = 0;
      const bool numbered = rest.size() > 2 && rest[1] == '_' && ParseMemberNumber(rest.substr(2), &member);
      // Lets through "C", "C_2" and "C_FREE", but not "CD", "C_1" or "C_100". The last branch
      // below relies on this: whatever is neither numbered nor a single letter is _FREE.
      if (rest.empty() || rest[0] < 'A' || rest[0] > 'Z' ||
          (rest.size() > 1 && rest.substr(1) != "_FREE" && !numbered)) {
        return Fail(error, name,
                    "not a drive variable (expected ZKMEDIA_DRIVE_<A-Z>, ZKMEDIA_DRIVE_<A-Z>_<2-99> or "
                    "ZKMEDIA_DRIVE_<A-Z>_FREE)");
      }
      int drive = rest[0] - 'A';
      if (numbered) {
        if (value.empty()) return Fail(error, name, "empty; give the image or directory of the disk");
        members[drive][member] = Absolute(std::string(value));
      } else if (rest.size() == 1) {
        if (value.empty()) return Fail(error, name, "empty; give the host directory of the drive");
        result.driveRoots[drive] = Absolute(std::string(value));
      } else {
        std::uint64_t bytes = 0;
        if (!ParseBytes(value, &bytes)) {
          return Fail(error, name, QuoteText(value) + " is not a number of bytes");
        }
        result.freeCaps[drive] = bytes;
      }
    } else if (name == "ZKMEDIA_DISK_PROMPTS") {
      if (value != "always" && value != "auto") {
        return Fail(error, name, QuoteText(value) + " is neither always nor auto");
      }
      result.diskPromptsAlways = value == "always";
    } else if (name == "ZKMEDIA_DEFAULT_DRIVE") {
      bool ok = (value.size() == 1 || (value.size() == 2 && value[1] == ':')) && DosDriveLetter(value[0]) >= 0;
      if (!ok) return Fail(error, name, QuoteText(value) + " is not a drive letter");
      result.defaultDrive = DosDriveLetter(value[0]);
      // defaultDrive already holds 2, so only this flag tells a chosen C: from the preset one.
      defaultDriveGiven = true;
    } else if (name == "ZKMEDIA_CWD") {
      result.cwd = NormalizeDosDirectory(value, &cwdDrive);
      if (result.cwd.empty()) {
        return Fail(error, name, QuoteText(value) + " is not a DOS directory such as C:\\WORK");
      }
    } else if (name == "ZKMEDIA_COPY_THREADS") {
      if (value.size() != 1 || value[0] < '0' || value[0] > '4') {
        return Fail(error, name, QuoteText(value) + " is not a number of threads from 0 to 4");
      }
      result.copyThreads = static_cast<unsigned>(value[0] - '0');
    } else if (name.starts_with(kEnvPrefix)) {
      std::string_view dosName = name.substr(kEnvPrefix.size());
      if (dosName.empty()) return Fail(error, name, "no DOS variable name after ZKMEDIA_ENV_");
      // Names that fold to the same text share one entry, the later one in envp winning; an empty
      // value is kept as an empty string.
      result.environment[FoldName(dosName)] = std::string(value);
    }
  }

  // A set's members follow its first without a gap.
  for (int d = 0; d < 26; ++d) {
    // With _2 and _4 set, 4 meets expected 3: the error is put on _4 and says that _3 is missing.
    int expected = 2;
    const std::string letter(1, static_cast<char>('A' + d));
    for (auto& [number, path] : members[d]) {
      const std::string variable = std::string(kDrivePrefix) + letter + "_" + std::to_string(number);
      if (!result.driveRoots[d]) {
        return Fail(error, variable, "a further disk of drive " + letter + ": without its first (set ZKMEDIA_DRIVE_" +
                                         letter + ")");
      }
      if (number != expected) {
        return Fail(error, variable,
                    "a gap in the disks of drive " + letter + ": (no ZKMEDIA_DRIVE_" + letter + "_" +
                        std::to_string(expected) + ")");
      }
      result.moreMembers[d].push_back(std::move(path));
      ++expected;
    }
  }
  // Comes after the check of the sets, so that ZKMEDIA_DRIVE_C_2 without ZKMEDIA_DRIVE_C is
  // refused instead of joining the host's current directory.
  if (!result.driveRoots[2]) result.driveRoots[2] = HostCurrentDirectory();
  // A starting directory of "D:\WORK" alone makes D: the default drive too; an explicit default
  // drive wins.
  if (!defaultDriveGiven && cwdDrive >= 0) result.defaultDrive = cwdDrive;
  if (!result.driveRoots[result.defaultDrive]) {
    std::string letter(1, static_cast<char>('A' + result.defaultDrive));
    // C: is mapped by now, so without an explicit default an unmapped drive can only have come
    // from ZKMEDIA_CWD.
    return Fail(error, defaultDriveGiven ? "ZKMEDIA_DEFAULT_DRIVE" : "ZKMEDIA_CWD",
                "drive " + letter + ": is not mapped (set ZKMEDIA_DRIVE_" + letter + ")");
  }
  // Reached with an unmapped drive only when ZKMEDIA_DEFAULT_DRIVE named another, mapped one.
  if (cwdDrive >= 0 && !result.driveRoots[cwdDrive]) {
    return Fail(error, "ZKMEDIA_CWD", "drive " + std::string(1, static_cast<char>('A' + cwdDrive)) + ": is not mapped");
  }
  *config = std::move(result);
  return true;
}

}  // namespace host::dos
