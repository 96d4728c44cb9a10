/*
 * Edits the program groups file as a list of text lines, so that lines it does not take survive a
 * rewrite. LoadGroups reads the bytes into a GroupsFile, AddGroup and PutItem change it, and
 * SaveGroups writes its Text() back. Classify gives each line a kind, which Groups, HeaderOf and
 * PutItem go by. A line's kind depends on the headers before it, so AddGroup and PutItem classify
 * all lines again after a change. A group must be in the file before PutItem can add to it.
 */
#include "host/stf/program_groups.h"

#include <unordered_set>

#include "host/dos/dos.h"
#include "host/dos/rules/replace_file.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_paths.h"

namespace host::stf {

namespace {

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

std::string FilePath(const std::string& windowsDir, const char* name) { return dos::JoinDos(windowsDir, name); }

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A line without its end and the blanks and tabs around it.
std::string_view Content(std::string_view line) { return Trim(WithoutLineEnd(line)); }

// The name between a header's brackets; empty when it has no closing one.
std::string_view HeaderName(std::string_view content) {
  if (content.size() < 2 || content.front() != '[' || content.back() != ']') return {};
  return content.substr(1, content.size() - 2);
}

// title=command with a title and a command that may stand in the file.
bool SplitItem(std::string_view content, std::string_view* title, std::string_view* command) {
  // The first '=' splits the line, so a command may hold more of them: `Edit=E.EXE /x=1` gives the
  // title Edit and the command `E.EXE /x=1`.
  const std::size_t eq = content.find('=');
  if (eq == std::string_view::npos) return false;
  *title = Trim(content.substr(0, eq));
  *command = Trim(content.substr(eq + 1));
  return IsValidItemTitle(*title) && IsValidItemCommand(*command);
}

// Gives the file's last line an end before a line is put after it.
void EndLine(std::string& line) {
  if (line.empty() || line.back() != '\n') line += "\r\n";
}

}  // namespace

bool IsValidGroupName(std::string_view name) {
  return !name.empty() && name.size() <= 255 && !HasControl(name) && !HasEdgeBlank(name) &&
         name.find(']') == std::string_view::npos;
}

// A title starting with '[' would be read back as a header. Refusing ';' keeps a comment with an
// equals sign, such as `; old=X.EXE`, from being taken for an item.
bool IsValidItemTitle(std::string_view title) {
  return !title.empty() && title.size() <= 255 && !HasControl(title) && !HasEdgeBlank(title) &&
         title.find('=') == std::string_view::npos && title.front() != '[' && title.front() != ';';
}

bool IsValidItemCommand(std::string_view command) {
  return !command.empty() && command.size() <= 255 && !HasControl(command) && !HasEdgeBlank(command);
}

std::string_view TitleKey(std::string_view title) { return title.substr(0, title.find(',')); }

GroupsFile::GroupsFile(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The end lies past the LF, so each line keeps its own line end and joining the lines gives
    // back the exact bytes. A last line without an LF is kept as it is.
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines_.push_back(Raw(std::string(text.substr(pos, end - pos))));
    pos = end;
  }
  Classify();
}

void GroupsFile::Classify() {
  std::unordered_set<std::string> seen;  // the groups named so far, folded
  bool inGroup = false;
  for (Line& line : lines_) {
    line.kind = Kind::kOther;
    const std::string_view content = Content(line.text);
    if (!content.empty() && content.front() == '[') {
      const std::string_view name = HeaderName(content);
      // Only a valid name enters `seen`, and the insert fails for a repeat. A refused or repeated
      // header also clears inGroup, so the title=command lines under it stay kOther and are
      // neither listed nor replaced.
      inGroup = IsValidGroupName(name) && seen.insert(dos::FoldName(name)).second;
      line.kind = inGroup ? Kind::kHeader : Kind::kForeignHeader;
      continue;
    }
    std::string_view title, command;
    if (inGroup && SplitItem(content, &title, &command)) line.kind = Kind::kItem;
  }
}

std::string GroupsFile::Text() const {
  std::string text;
  for (const Line& line : lines_) text += line.text;
  return text;
}

std::vector<ProgramGroup> GroupsFile::Groups() const {
  std::vector<ProgramGroup> groups;
  for (const Line& line : lines_) {
    const std::string_view content = Content(line.text);
    if (line.kind == Kind::kHeader) groups.push_back(ProgramGroup{std::string(HeaderName(content)), {}});
    // Classify marks an item only below a kHeader line, so groups.back() exists when one is
    // reached.
    std::string_view title, command;
    if (line.kind == Kind::kItem && SplitItem(content, &title, &command))
      groups.back().items.push_back(GroupItem{std::string(title), std::string(command)});
  }
  return groups;
}

std::size_t GroupsFile::HeaderOf(std::string_view name) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kHeader && dos::EqualFolded(HeaderName(Content(lines_[i].text)), name)) return i;
  }
  return lines_.size();
}

bool GroupsFile::HasGroup(std::string_view name) const { return HeaderOf(name) < lines_.size(); }

// The name is not checked here. One that IsValidGroupName refuses would be written but classed as
// kForeignHeader, and PutItem would then not find the group.
void GroupsFile::AddGroup(std::string_view name) {
  if (HasGroup(name)) return;
  if (!lines_.empty()) {
    EndLine(lines_.back().text);
    // Sets the new section off with one empty line, unless the file already ends in a blank one.
    if (!Trim(WithoutLineEnd(lines_.back().text)).empty()) lines_.push_back(Raw("\r\n"));
  }
  lines_.push_back(Raw("[" + std::string(name) + "]\r\n"));
  Classify();
}

bool GroupsFile::PutItem(std::string_view group, const GroupItem& item) {
  const std::size_t header = HeaderOf(group);
  if (header == lines_.size()) return false;
  std::size_t after = header;  // the line the item goes after when it is new
  for (std::size_t i = header + 1; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    // Any header ends the section, a refused one too: what follows it is
    // not this group's.
    if (line.kind == Kind::kHeader || line.kind == Kind::kForeignHeader) break;
    std::string_view title, command;
    if (line.kind != Kind::kItem || !SplitItem(Content(line.text), &title, &command)) continue;
    if (dos::EqualFolded(TitleKey(title), TitleKey(item.title))) {
      // The substr picks out the old line end (CR LF, LF or nothing), so the rewritten line keeps
      // it. `text` views the line being replaced, which works because the new string is complete
      // before the assignment.
      const std::string_view text = line.text;
      lines_[i] = Raw(item.title + "=" + item.command + std::string(text.substr(WithoutLineEnd(text).size())));
      Classify();
      return true;
    }
    // Only item lines move `after`, so comments and blank lines at the end of the section stay
    // below a new item. With the header at 0, items at 1 and 2 and a blank at 3, the new line goes
    // in at 3 and the blank moves to 4.
    after = i;
  }
  EndLine(lines_[after].text);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                Raw(item.title + "=" + item.command + "\r\n"));
  Classify();
  return true;
}

// *file is emptied first, so a failed load leaves an empty GroupsFile. The caller must not save it
// then, or the groups on disk would be replaced by an empty file.
bool LoadGroups(const std::string& windowsDir, GroupsFile* file, std::string* reason) {
  *file = GroupsFile();
  dos::Dos& dos = dos::System();
  const std::string path = FilePath(windowsDir, kGroupsFileName);
  int handle = -1;
  int err = dos.Open(path.c_str(), dos::kOpenRead, &handle);
  // A missing directory counts as having no groups too, not as an error.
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
    // Without this, a short read would leave zero bytes at the end of the text, and a later save
    // would write them to the file.
    if (err == dos::kDosOk && done != static_cast<std::uint32_t>(length)) err = dos::kDosReadFault;
  }
  dos.Close(handle);
  if (err != dos::kDosOk) {
    if (reason) *reason = "cannot read " + path + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  *file = GroupsFile(text);
  return true;
}

bool SaveGroups(const std::string& windowsDir, const GroupsFile& file, std::string* reason) {
  const std::string path = FilePath(windowsDir, kGroupsFileName);
  const int err = dos::WriteFileWhole(dos::System(), path.c_str(), file.Text());
  if (err != dos::kDosOk) {
    if (reason) *reason = "cannot write " + path + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  return true;
}

}  // namespace host::stf
