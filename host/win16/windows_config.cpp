/*
 * Fills the Windows settings from two environment variables, starting from the defaults, which
 * stay where a variable is not set. The version is checked before the directory, and the first bad
 * value ends the parse with its message in `error`.
 */
#include <cctype>
#include <cstring>

#include "host/dos/drive/quoted_text.h"
#include "host/dos/pc/virtual_pc.h"
#include "host/win16/session.h"

namespace host::win16 {
namespace {

// The versions the programs are known to meet, as the variable names them;
// "3.1" is version 3.10.
bool ParseVersion(const std::string& text, int* major, int* minor) {
  static const struct {
    const char* text;
    int major, minor;
  } kVersions[] = {{"3.0", 3, 0}, {"3.1", 3, 10}, {"3.11", 3, 11}};
  for (const auto& v : kVersions) {
    // Whole text only: "3.10" matches no row, and the outputs stay untouched.
    if (text != v.text) continue;
    *major = v.major;
    *minor = v.minor;
    return true;
  }
  return false;
}

bool ValidWindowsDir(const std::string& dir) {
  // Tested first so that the three characters read next exist; "C:\" just passes.
  if (dir.size() < 3 || dir.size() > 77) return false;
  if (!std::isalpha(static_cast<unsigned char>(dir[0])) || dir[1] != ':' || dir[2] != '\\') return false;
  // Unsigned, so bytes from 0x80 up pass; as negative chars they would count as below 0x20.
  for (unsigned char c : dir)
    if (c < 0x20 || c == '/' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
  return true;
}

}  // namespace

bool ParseWindowsConfig(char** envp, WindowsConfig* config, std::string* error) {
  *config = WindowsConfig{};
  if (const char* v = host::dos::FindVariable(envp, "ZKMEDIA_WINVER")) {
    if (!ParseVersion(v, &config->major, &config->minor)) {
      *error = "ZKMEDIA_WINVER: " + host::dos::QuoteText(v) + " is not a Windows version (3.0, 3.1, 3.11)";
      return false;
    }
  }
  if (const char* v = host::dos::FindVariable(envp, "ZKMEDIA_WINDIR")) {
    if (!ValidWindowsDir(v)) {
      *error = "ZKMEDIA_WINDIR: " + host::dos::QuoteText(v) + " is not a DOS directory with a drive (C:\\WINDOWS)";
      // A version parsed above stays in `config` despite the failure.
      return false;
    }
    config->windowsDir = v;
  }
  return true;
}

}  // namespace host::win16
