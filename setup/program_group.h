// The Program Manager group of the product and its items: the item table
// of each build, the probe for the DOS screen capture, and the routine that
// creates the group through the Setup Toolkit.
#pragma once

#include <cstdint>

enum : std::uint16_t { GROUP_TEXT_SIZE = 256 };

enum : std::int16_t {
  GROUP_ERR_CREATE = -8,   // the group cannot be created
  GROUP_ERR_ITEM = -9,     // an item cannot be added
  GROUP_ERR_SHOW = -10,    // the group cannot be shown
};

struct GroupItem {
  char szTitle[GROUP_TEXT_SIZE];    // description; for DsGrab followed by ",<icon file>"
  char szCommand[GROUP_TEXT_SIZE];  // full path of the program or document
};

std::int16_t FirstGroupItem(void);
std::int16_t LastGroupItem(void);  // 3 for the NOVX build, 5 for the others

// Fills `pItem` and returns 1 when the item exists for this build and
// destination (szDestDir); 0 otherwise, leaving `pItem` as it was.
std::int16_t GetGroupItem(std::int16_t nItem, GroupItem* pItem);

// 1 when qtvwin.exe in szDestDir can be opened for reading, else 0.
std::int16_t ProbeQtvwin(void);

// Creates the group, shows it and adds every item of the build. The
// destination argument is not used: the items take szDestDir. Returns 0,
// or the GROUP_ERR_ code of the first step that failed.
std::int16_t CreateProgramGroup(const char* pszGroup, const char* pszDestDir);
