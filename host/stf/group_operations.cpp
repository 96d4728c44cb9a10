// Program Manager groups and their items, kept in the Windows directory's
// groups file (program_groups.h).
#include <string>
#include <vector>

#include "host/stf/program_groups.h"
#include "host/stf/setup_toolkit.h"
#include "host/stf/toolkit.h"
#include "host/ui/session.h"

namespace host::stf {

namespace {

std::string WindowsDirectory() {
  // The buffer starts zeroed, so it reads as an empty text if nothing is written to it.
  char dir[144] = {0};
  GetWindowsDirectory(dir, sizeof dir);
  return dir;
}

}  // namespace

}  // namespace host::stf

using host::stf::Called;
using host::stf::ReportFailure;
using host::stf::Text;

int GroupCreate(const char* group, const char* path, int flags) {
  Called("GroupCreate");
  (void)path;
  (void)flags;
  const std::string name = Text(group);
  // The name is checked before the file is touched, since it will stand between brackets on a line
  // of its own.
  if (!host::stf::IsValidGroupName(name)) {
    ReportFailure("GroupCreate", "\"" + name + "\" cannot be a group name");
    return 0;
  }
  const std::string windowsDir = host::stf::WindowsDirectory();
  host::stf::GroupsFile groups;
  std::string reason;
  // A missing groups file loads as an empty one, so the first group created also starts the file.
  if (!host::stf::LoadGroups(windowsDir, &groups, &reason)) {
    ReportFailure("GroupCreate", reason);
    return 0;
  }
  // A group that is already there, compared without regard to case, counts as success and the file
  // is not written again.
  if (!groups.HasGroup(name)) {
    groups.AddGroup(name);
    if (!host::stf::SaveGroups(windowsDir, groups, &reason)) {
      ReportFailure("GroupCreate", reason);
      return 0;
    }
  }
  if (host::ui::Transcript* transcript = host::ui::CurrentTranscript()) transcript->Group(name);
  return 1;
}

int GroupShow(const char* group, const char* command, int flags) {
  Called("GroupShow");
  (void)command;
  (void)flags;
  host::stf::GroupsFile groups;
  std::string reason;
  if (!host::stf::LoadGroups(host::stf::WindowsDirectory(), &groups, &reason)) {
    ReportFailure("GroupShow", reason);
    return 0;
  }
  // Only the group's existence is tested; the file is not changed and the transcript gets no
  // entry.
  if (!groups.HasGroup(Text(group))) {
    ReportFailure("GroupShow", "there is no group \"" + Text(group) + "\"");
    return 0;
  }
  return 1;
}

int GroupItemAdd(const char* group, const char* title, const char* commandLine, int flags) {
  Called("GroupItemAdd");
  (void)flags;
  const host::stf::GroupItem item{Text(title), Text(commandLine)};
  // Title and command are both checked before loading, because a line that breaks these rules
  // would not be read back as an item.
  if (!host::stf::IsValidItemTitle(item.title)) {
    ReportFailure("GroupItemAdd", "\"" + item.title + "\" cannot be an item title");
    return 0;
  }
  if (!host::stf::IsValidItemCommand(item.command)) {
    ReportFailure("GroupItemAdd", "\"" + item.command + "\" cannot be a command line");
    return 0;
  }
  const std::string windowsDir = host::stf::WindowsDirectory();
  host::stf::GroupsFile groups;
  std::string reason;
  if (!host::stf::LoadGroups(windowsDir, &groups, &reason)) {
    ReportFailure("GroupItemAdd", reason);
    return 0;
  }
  // PutItem reports success whether or not it changed something, so the text from before is kept
  // to tell the two apart.
  const std::string before = groups.Text();
  // PutItem fails only when the group is missing; it does not create one, so GroupCreate has to
  // come first.
  if (!groups.PutItem(Text(group), item)) {
    ReportFailure("GroupItemAdd", "there is no group \"" + Text(group) + "\"");
    return 0;
  }
  // The same item again leaves the file as it is: nothing to write.
  if (groups.Text() != before && !host::stf::SaveGroups(windowsDir, groups, &reason)) {
    ReportFailure("GroupItemAdd", reason);
    return 0;
  }
  // Reached only after a needed save has succeeded. An unchanged item is noted as well.
  if (host::ui::Transcript* transcript = host::ui::CurrentTranscript()) transcript->Item(item.title, item.command);
  return 1;
}
