// KERNEL: WriteProfileString, editing WIN.INI in the Windows directory
// through the DOS services. Lines it does not change stay as they are; a
// failed write leaves WIN.INI as it was and gives FALSE.
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/rules/replace_file.h"
#include "host/win16/session_state.h"

namespace {

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// The section a line opens ("[name]"), or false.
bool SectionName(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  std::size_t close = t.find(']');
  if (close == std::string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

bool KeyOf(const std::string& line, std::string* key) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';') return false;
  std::size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  return true;
}

bool ReadLines(const std::string& path, std::vector<std::string>* lines) {
  host::dos::Dos& dos = host::dos::System();
  int handle;
  int rc = dos.Open(path.c_str(), host::dos::kOpenRead, &handle);
  if (rc == host::dos::kDosFileNotFound) return true;  // a new WIN.INI
  if (rc != 0) return false;
  std::string text;
  char buffer[4096];
  bool ok = true;
  while (true) {
    std::uint32_t done = 0;
    if (dos.Read(handle, buffer, sizeof buffer, &done) != 0) {
      ok = false;
      break;
    }
    if (done == 0) break;
    text.append(buffer, done);
  }
  dos.Close(handle);
  if (!ok) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.back() == '\x1a' && end == std::string::npos) line.pop_back();  // DOS end mark
    lines->push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

// WIN.INI is rewritten whole through WIN.$$$ beside it and takes its new
// content in one step, so a failed write leaves the old file as it was.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return host::dos::WriteFileWhole(host::dos::System(), path.c_str(), text) == host::dos::kDosOk;
}

}  // namespace

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (!section) return FALSE;
  std::string dir = host::win16::Current().config.windowsDir;
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  std::string path = dir + "WIN.INI";
  std::vector<std::string> lines;
  if (!ReadLines(path, &lines)) return FALSE;

  // Where the section starts (its header) and ends (the next header).
  std::size_t header = lines.size(), end = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (!SectionName(lines[i], &name)) continue;
    if (header == lines.size()) {
      if (host::win16::SameText(name, section)) header = i;
    } else {
      end = i;
      break;
    }
  }
  bool found = header < lines.size();

  if (!key) {  // remove the whole section
    if (!found) return TRUE;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header), lines.begin() + static_cast<std::ptrdiff_t>(end));
    return WriteLines(path, lines) ? TRUE : FALSE;
  }
  std::size_t keyLine = lines.size();
  if (found)
    for (std::size_t i = header + 1; i < end; ++i) {
      std::string k;
      if (KeyOf(lines[i], &k) && host::win16::SameText(k, key)) {
        keyLine = i;
        break;
      }
    }
  if (!value) {  // remove the key
    if (keyLine == lines.size()) return TRUE;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(keyLine));
    return WriteLines(path, lines) ? TRUE : FALSE;
  }
  std::string entry = std::string(key) + "=" + value;
  if (keyLine < lines.size()) {
    lines[keyLine] = entry;
  } else if (found) {
    // After the section's last non-blank line.
    std::size_t at = end;
    while (at > header + 1 && Trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
  }
  return WriteLines(path, lines) ? TRUE : FALSE;
}
