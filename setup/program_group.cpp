/*
 * Builds the product's program group through the toolkit. CreateProgramGroup makes and shows the
 * group, then asks GetGroupItem for each number in the build's range and adds what it gets. The
 * variant and szDestDir in gSetupState decide the item table and the paths, so both must be set
 * beforehand. An item that GetGroupItem refuses is passed over, while a toolkit call giving 0
 * stops the work.
 */
#include "setup/program_group.h"

#include <cstdio>
#include <cstring>

#include "setup/components.h"
#include "setup/install/path_helpers.h"
#include "setup/install/toolkit_binding.h"
#include "setup/setup_state.h"
#include "setup/string_loader.h"

namespace {

// Strings of the item titles.
enum : std::uint16_t {
  IDS_GROUP_MAIN = 52,
  IDS_GROUP_SETUP = 53,
  IDS_GROUP_README = 54,
  IDS_GROUP_DSGRAB = 55,
  IDS_GROUP_APPNOTES = 56,
};

struct ItemRow {
  std::uint16_t idTitle;
  const char* pszFile;
};

// Item 3 of the Zelkon build (DsGrab) has its own rule; its row holds the
// program information file.
const ItemRow aZelkonItems[5] = {
    {IDS_GROUP_MAIN, "ZKWIN.EXE"},   {IDS_GROUP_SETUP, "ZKSETUP.EXE"},     {IDS_GROUP_DSGRAB, "DSGRAB.PIF"},
    {IDS_GROUP_README, "README.WRI"}, {IDS_GROUP_APPNOTES, "APPNOTE.WRI"},
};
const ItemRow aNovxItems[3] = {
    {IDS_GROUP_MAIN, "PLQ.EXE"}, {IDS_GROUP_SETUP, "NOVXSET.EXE"}, {IDS_GROUP_README, "README.WRI"}};

bool IsNovx() { return gSetupState.nVariant == VARIANT_NOVX; }

// Cuts longer text to fit; pszDest must have room for GROUP_TEXT_SIZE bytes.
void CopyText(char* pszDest, const char* pszSource) {
  std::snprintf(pszDest, GROUP_TEXT_SIZE, "%s", pszSource);
}

}  // namespace

std::int16_t FirstGroupItem(void) { return 1; }

// Must match the lengths of the item tables, because GetGroupItem checks its index against this
// alone.
std::int16_t LastGroupItem(void) { return IsNovx() ? 3 : 5; }

std::int16_t ProbeQtvwin(void) {
  return FileReadable(JoinPath(gSetupState.szDestDir, "qtvwin.exe")) ? 1 : 0;
}

std::int16_t GetGroupItem(std::int16_t nItem, GroupItem* pItem) {
  if (nItem < FirstGroupItem() || nItem > LastGroupItem()) return 0;
  const ItemRow& row = IsNovx() ? aNovxItems[nItem - 1] : aZelkonItems[nItem - 1];
  if (!IsNovx() && nItem == 3) {
    // This item is offered only when qtvwin.exe can be read in the destination.
    if (ProbeQtvwin() == 0) return 0;
    std::snprintf(pItem->szTitle, GROUP_TEXT_SIZE, "%s,", LoadResString(row.idTitle));
    // The icon's path follows the title and a comma in the same buffer: a six-letter title uses 7
    // characters, leaving GROUP_TEXT_SIZE - 7 for the path and its terminator.
    const std::size_t cbUsed = std::strlen(pItem->szTitle);
    std::snprintf(pItem->szTitle + cbUsed, GROUP_TEXT_SIZE - cbUsed, "%s",
                  JoinPath(gSetupState.szDestDir, "DSGRAB.ICO"));
  } else {
    CopyText(pItem->szTitle, LoadResString(row.idTitle));
  }
  CopyText(pItem->szCommand, JoinPath(gSetupState.szDestDir, row.pszFile));
  return 1;
}

std::int16_t CreateProgramGroup(const char* pszGroup, const char* pszDestDir) {
  (void)pszDestDir;  // the items take szDestDir from the setup state
  // A failure returns at once, and what was created before it is not taken back here.
  if (GroupCreate(pszGroup, "", 0x500) == 0) return GROUP_ERR_CREATE;
  if (GroupShow(pszGroup, "1", 0) == 0) return GROUP_ERR_SHOW;
  for (std::int16_t nItem = FirstGroupItem(); nItem <= LastGroupItem(); ++nItem) {
    GroupItem item;
    if (GetGroupItem(nItem, &item) == 0) continue;
    if (GroupItemAdd(pszGroup, item.szTitle, item.szCommand, 0x400) == 0) return GROUP_ERR_ITEM;
  }
  return 0;
}
