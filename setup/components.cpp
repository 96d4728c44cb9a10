// The component table and its default selection.
#include "setup/components.h"

#include <cstring>

#include "setup/setup_state.h"
#include "setup/stf_ids.h"
#include "setup/string_loader.h"

// Holds the table of sections to copy and fills it for the build given by nVariant.
// SelectComponents first has every row of the build named and selected, then adjusts single flags
// by name. Lookups and GetSelectedComponent stop at the build's last row, and the table must be
// filled before either is of use.
ComponentTable gComponentTable;

namespace {

const char* const kZelkonSections[COMPONENT_ZELKON_ROWS] = {
    "install", "zkwdisk1", "zkwdisk2", "zkwdisk3", "win31",   "pcl",
    "samples", "dsgrab",   "codep850", "wpmacro",  "codepusa",
};

const char* const kNovxSections[COMPONENT_NOVX_ROWS] = {"install", "novx"};

bool IsNovx() { return gSetupState.nVariant == VARIANT_NOVX; }

char FoldLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualFolded(const char* a, const char* b) {
  while (*a && *b) {
    if (FoldLetter(*a) != FoldLetter(*b)) return false;
    ++a;
    ++b;
  }
  return *a == *b;
}

void SetSelected(const char* section, std::int16_t fSelected) {
  ComponentEntry* row = FindComponent(section);
  if (row != nullptr) row->fSelected = fSelected;
}

}  // namespace

void SelectAllComponents(void) {
  const char* const* sections = IsNovx() ? kNovxSections : kZelkonSections;
  int rows = LastComponentIndex();
  // Goes through all 11 rows even in the two-row build, so rows 3 to 11 end up with empty names
  // and flag 0 there, whatever an earlier call left in them.
  for (int index = 1; index <= COMPONENT_ZELKON_ROWS; ++index) {
    ComponentEntry& row = gComponentTable.rows[index];
    // Zeroed first, and strncpy copies at most 13 bytes, so the last byte stays 0 and the name is
    // terminated.
    std::memset(row.szSection, 0, sizeof row.szSection);
    if (index <= rows) {
      std::strncpy(row.szSection, sections[index - 1], sizeof row.szSection - 1);
      row.fSelected = 1;
    } else {
      row.fSelected = 0;
    }
  }
}

void SelectComponents(void) {
  SelectAllComponents();
  if (IsNovx()) return;

  // Minor version 0 gives 1 and minor version 10 gives 0; a network install sets 1 for both.
  std::int16_t fWin31 = gSetupState.nWinMinor == 0 ? 1 : 0;
  if (gSetupState.idInstallOption == IDC_NETWORK_INSTALL) fWin31 = 1;
  SetSelected("win31", fWin31);

  bool usFonts = EqualFolded(LoadResString(STR_FONT_SET), "No");
  SetSelected("codep850", usFonts ? 0 : 1);
  SetSelected("codepusa", usFonts ? 1 : 0);
}

int FirstComponentIndex(void) { return 1; }

int LastComponentIndex(void) { return IsNovx() ? COMPONENT_NOVX_ROWS : COMPONENT_ZELKON_ROWS; }

const char* GetSelectedComponent(int index) {
  if (index < FirstComponentIndex() || index > LastComponentIndex()) return nullptr;
  const ComponentEntry& row = gComponentTable.rows[index];
  return row.fSelected == 1 ? row.szSection : nullptr;
}

ComponentEntry* FindComponent(const char* section) {
  if (section == nullptr) return nullptr;
  for (int index = FirstComponentIndex(); index <= LastComponentIndex(); ++index) {
    if (std::strcmp(gComponentTable.rows[index].szSection, section) == 0) return &gComponentTable.rows[index];
  }
  return nullptr;
}
