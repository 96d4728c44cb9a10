// Program Manager groups, kept in a text file in the Windows directory,
// PMGROUPS.INI: one section per group, one line per item, title=command.
//
//   [Zelkon for Windows]
//   Zelkon for Windows=C:\ZKWIN\ZKWIN.EXE
//   DsGrab,C:\ZKWIN\DSGRAB.ICO=C:\ZKWIN\DSGRAB.PIF
//
// The file is shared with whatever else keeps groups there, and people
// edit it by hand, so it is edited line by line: every line this reader
// does not take (comments, headers and items it refuses, later sections of
// a name already seen) is written back exactly as it was read, where it
// stood. Only the items put through PutItem are added or rewritten.
//
// Group names are compared without regard to case (a to z). An item's
// title, for telling whether the group already holds it, is the text
// before its first comma (after the comma comes the icon file); adding an
// item whose title the group holds replaces that item in its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::stf {

inline constexpr const char* kGroupsFileName = "PMGROUPS.INI";
// Larger groups files are refused rather than read into memory.
inline constexpr std::size_t kGroupsMaxBytes = 1 << 20;

struct GroupItem {
  std::string title;
  std::string command;
};

struct ProgramGroup {
  std::string name;
  std::vector<GroupItem> items;
};

// Whether a text can stand in the file as a group name or an item title
// (no line breaks or control characters, no "=" in a title, no "]" in a
// name, no blanks at either end), and as a command line (not empty).
bool IsValidGroupName(std::string_view name);
bool IsValidItemTitle(std::string_view title);
bool IsValidItemCommand(std::string_view command);

// The part of an item's title that names it: the text before the first
// comma, or the whole title.
std::string_view TitleKey(std::string_view title);

// The groups file as its lines. A line that starts with "[" (blanks and
// tabs before it aside) begins a section; it is a group's header when it
// ends with "]" around a valid name the file has not named before, and
// otherwise a section that belongs to no group. Inside a group's section a
// line title=command with a valid title and command is an item.
class GroupsFile {
 public:
  GroupsFile() = default;
  explicit GroupsFile(std::string_view text);

  std::string Text() const;
  // The groups as this reader sees them, in the file's order.
  std::vector<ProgramGroup> Groups() const;
  bool HasGroup(std::string_view name) const;
  // Appends an empty section for the group unless the file has one.
  void AddGroup(std::string_view name);
  // Replaces the group's item with the same title (the first, should there
  // be several), or adds the item after the group's last item (after its
  // header when it has none). False when the file has no such group.
  bool PutItem(std::string_view group, const GroupItem& item);

 private:
  enum class Kind { kOther, kHeader, kForeignHeader, kItem };
  struct Line {
    std::string text;  // as read, line end included
    Kind kind = Kind::kOther;
  };
  void Classify();
  // The index of the group's header, or lines_.size().
  std::size_t HeaderOf(std::string_view name) const;
  static Line Raw(std::string text) {
    Line line;
    line.text = std::move(text);
    return line;
  }

  std::vector<Line> lines_;
};

// Reads the groups file of a Windows directory (an empty one when it is
// missing) and writes it back whole, through a temporary file that takes
// the old one's place only when complete; a failed write leaves the old
// file as it was. `reason` says what failed.
bool LoadGroups(const std::string& windowsDir, GroupsFile* file, std::string* reason);
bool SaveGroups(const std::string& windowsDir, const GroupsFile& file, std::string* reason);

}  // namespace host::stf
