#include <cctype>
#include <cstring>

#include "host/dos/virtual_pc.h"
#include "host/win16/session.h"

namespace host::win16 {
namespace {

bool ParseVersion(const std::string& text, int* major, int* minor) {
  std::size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 3) return false;
  std::string a = text.substr(0, dot), b = text.substr(dot + 1);
  if (b.empty() || b.size() > 2) return false;
  for (char c : a + b)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  int ma = std::stoi(a);
  int mi = std::stoi(b);
  if (b.size() == 1) mi *= 10;  // "3.1" is version 3.10
  if (ma < 1 || ma > 255) return false;
  *major = ma;
  *minor = mi;
  return true;
}

bool ValidWindowsDir(const std::string& dir) {
  if (dir.size() < 3 || dir.size() > 77) return false;
  if (!std::isalpha(static_cast<unsigned char>(dir[0])) || dir[1] != ':' || dir[2] != '\\') return false;
  for (unsigned char c : dir)
    if (c < 0x20 || c == '/' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
  return true;
}

}  // namespace

bool ParseWindowsConfig(char** envp, WindowsConfig* config, std::string* error) {
  *config = WindowsConfig{};
  if (const char* v = host::dos::FindVariable(envp, "ZKMEDIA_WINVER")) {
    if (!ParseVersion(v, &config->major, &config->minor)) {
      *error = std::string("ZKMEDIA_WINVER: '") + v + "' is not a Windows version (3.0, 3.1, 3.11)";
      return false;
    }
  }
  if (const char* v = host::dos::FindVariable(envp, "ZKMEDIA_WINDIR")) {
    if (!ValidWindowsDir(v)) {
      *error = std::string("ZKMEDIA_WINDIR: '") + v + "' is not a DOS directory with a drive (C:\\WINDOWS)";
      return false;
    }
    config->windowsDir = v;
  }
  return true;
}

}  // namespace host::win16
