// The INF sections the setup program copies, in copying order, each with
// its selected flag, and their default selection. The custom and network
// dialogs change single flags by section name; the copy step walks the
// table through FirstComponentIndex, LastComponentIndex and
// GetSelectedComponent.
#pragma once

#include <cstdint>

enum : std::uint16_t {
  COMPONENT_SECTION_SIZE = 14,
  COMPONENT_ZELKON_ROWS = 11,
  COMPONENT_NOVX_ROWS = 2,
  VARIANT_NOVX = 11,
  STR_FONT_SET = 65,  // "No" selects the US fonts instead of Code Page 850
};

struct ComponentEntry {
  std::int16_t fSelected;  // 1 copy this section, 0 do not
  char szSection[COMPONENT_SECTION_SIZE];
};

// Rows are addressed from 1; row 0 is never used.
struct ComponentTable {
  ComponentEntry rows[COMPONENT_ZELKON_ROWS + 1];
};

extern ComponentTable gComponentTable;

// The names of this build's rows, every row selected.
void SelectAllComponents(void);
// The default selection for the build, the Windows version, the install
// option and string 65.
void SelectComponents(void);
int FirstComponentIndex(void);
int LastComponentIndex(void);
// The row's section name when the index is within the build's rows and the
// row is selected (fSelected exactly 1), else null.
const char* GetSelectedComponent(int index);
// The row of this build named `section` (case as in the table), else null.
ComponentEntry* FindComponent(const char* section);
