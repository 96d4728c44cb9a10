// Program Manager groups, kept in a text file in the Windows directory,
// PMGROUPS.INI: one section per group, one line per item, title=command.
//
//   [Zelkon for Windows]
//   Zelkon for Windows=C:\ZKWIN\ZKWIN.EXE
//   DsGrab,C:\ZKWIN\DSGRAB.ICO=C:\ZKWIN\DSGRAB.PIF
//
// Titles and group names are compared without regard to case (a to z);
// adding an item whose title the group already holds replaces that item.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::stf {

inline constexpr const char* kGroupsFileName = "PMGROUPS.INI";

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

// The groups of a file's text; lines that are neither headers nor items
// are passed over.
std::vector<ProgramGroup> ParseGroups(std::string_view text);
std::string FormatGroups(const std::vector<ProgramGroup>& groups);

// Reads the groups file of a Windows directory (none when it is missing)
// and writes it back whole, through a temporary file renamed in place.
bool LoadGroups(const std::string& windowsDir, std::vector<ProgramGroup>* groups, std::string* reason);
bool SaveGroups(const std::string& windowsDir, const std::vector<ProgramGroup>& groups, std::string* reason);

ProgramGroup* FindGroup(std::vector<ProgramGroup>& groups, std::string_view name);
// Adds the item, or replaces the one with the same title in its place.
void PutItem(ProgramGroup& group, const GroupItem& item);

}  // namespace host::stf
