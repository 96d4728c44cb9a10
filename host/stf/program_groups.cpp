#include "host/stf/program_groups.h"

#include "host/dos/dos.h"
#include "host/stf/dos_names.h"

namespace host::stf {

namespace {

constexpr std::size_t kGroupsMaxBytes = 1 << 20;

bool HasControl(std::string_view s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

bool HasEdgeBlank(std::string_view s) {
  return !s.empty() && (s.front() == ' ' || s.back() == ' ');
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string FilePath(const std::string& windowsDir, const char* name) { return JoinDos(windowsDir, name); }

}  // namespace

bool IsValidGroupName(std::string_view name) {
  return !name.empty() && name.size() <= 255 && !HasControl(name) && !HasEdgeBlank(name) &&
         name.find(']') == std::string_view::npos;
}

bool IsValidItemTitle(std::string_view title) {
  return !title.empty() && title.size() <= 255 && !HasControl(title) && !HasEdgeBlank(title) &&
         title.find('=') == std::string_view::npos && title.front() != '[' && title.front() != ';';
}

bool IsValidItemCommand(std::string_view command) {
  return !command.empty() && command.size() <= 255 && !HasControl(command) && !HasEdgeBlank(command);
}

std::vector<ProgramGroup> ParseGroups(std::string_view text) {
  std::vector<ProgramGroup> groups;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end;
    while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      const std::string_view name = line.substr(1, line.size() - 2);
      if (!IsValidGroupName(name)) continue;
      if (FindGroup(groups, name) == nullptr) groups.push_back(ProgramGroup{std::string(name), {}});
      continue;
    }
    const std::size_t eq = line.find('=');
    if (groups.empty() || eq == std::string_view::npos) continue;
    const GroupItem item{std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1)))};
    if (!IsValidItemTitle(item.title) || !IsValidItemCommand(item.command)) continue;
    PutItem(groups.back(), item);
  }
  return groups;
}

std::string FormatGroups(const std::vector<ProgramGroup>& groups) {
  std::string text;
  for (const ProgramGroup& group : groups) {
    if (!text.empty()) text += "\r\n";
    text += "[" + group.name + "]\r\n";
    for (const GroupItem& item : group.items) text += item.title + "=" + item.command + "\r\n";
  }
  return text;
}

ProgramGroup* FindGroup(std::vector<ProgramGroup>& groups, std::string_view name) {
  for (ProgramGroup& group : groups) {
    if (EqualFolded(group.name, name)) return &group;
  }
  return nullptr;
}

void PutItem(ProgramGroup& group, const GroupItem& item) {
  for (GroupItem& existing : group.items) {
    if (EqualFolded(existing.title, item.title)) {
      existing = item;
      return;
    }
  }
  group.items.push_back(item);
}

bool LoadGroups(const std::string& windowsDir, std::vector<ProgramGroup>* groups, std::string* reason) {
  groups->clear();
  dos::Dos& dos = dos::System();
  const std::string path = FilePath(windowsDir, kGroupsFileName);
  int handle = -1;
  int err = dos.Open(path.c_str(), dos::kOpenRead, &handle);
  if (err == dos::kDosFileNotFound || err == dos::kDosPathNotFound) return true;  // no groups yet
  if (err != dos::kDosOk) {
    if (reason) *reason = "cannot open " + path + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  std::int32_t length = 0;
  err = dos.FileLength(handle, &length);
  std::string text;
  if (err == dos::kDosOk && (length < 0 || static_cast<std::size_t>(length) > kGroupsMaxBytes)) {
    dos.Close(handle);
    if (reason) *reason = path + " is too large";
    return false;
  }
  if (err == dos::kDosOk && length > 0) {
    text.resize(static_cast<std::size_t>(length));
    std::uint32_t done = 0;
    err = dos.Read(handle, text.data(), static_cast<std::uint32_t>(length), &done);
    if (err == dos::kDosOk && done != static_cast<std::uint32_t>(length)) err = dos::kDosReadFault;
  }
  dos.Close(handle);
  if (err != dos::kDosOk) {
    if (reason) *reason = "cannot read " + path + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  *groups = ParseGroups(text);
  return true;
}

bool SaveGroups(const std::string& windowsDir, const std::vector<ProgramGroup>& groups, std::string* reason) {
  dos::Dos& dos = dos::System();
  const std::string path = FilePath(windowsDir, kGroupsFileName);
  const std::string temporary = FilePath(windowsDir, "PMGROUPS.$$$");
  const std::string text = FormatGroups(groups);
  auto fail = [&](const std::string& what, int err) {
    if (reason) *reason = what + " (DOS error " + std::to_string(err) + ")";
    return false;
  };
  int handle = -1;
  int err = dos.Create(temporary.c_str(), 0, &handle);
  if (err != dos::kDosOk) return fail("cannot create " + temporary, err);
  std::uint32_t done = 0;
  err = dos.Write(handle, text.data(), static_cast<std::uint32_t>(text.size()), &done);
  if (err == dos::kDosOk && done != text.size()) err = dos::kDosDiskFull;
  const int closeErr = dos.Close(handle);
  if (err == dos::kDosOk) err = closeErr;
  if (err != dos::kDosOk) {
    dos.Delete(temporary.c_str());
    return fail("cannot write " + temporary, err);
  }
  err = dos.Rename(temporary.c_str(), path.c_str());
  if (err != dos::kDosOk) {
    dos.SetAttributes(path.c_str(), 0);
    dos.Delete(path.c_str());
    err = dos.Rename(temporary.c_str(), path.c_str());
  }
  if (err != dos::kDosOk) {
    dos.Delete(temporary.c_str());
    return fail("cannot replace " + path, err);
  }
  return true;
}

}  // namespace host::stf
