// The component table's rows and default selection for both builds.
#include "setup/components.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "host/ui/script_frontend.h"
#include "host/ui/session.h"
#include "host/win16/session.h"
#include "setup/setup_state.h"
#include "setup/stf_ids.h"
#include "tests/support/virtual_pc.h"

namespace {

// A string table of nothing but string 65 (or nothing at all).
struct FontSetStrings {
  // An empty text still makes a table of one entry, while a null text makes a table with none, so
  // the two cases below stay distinct. The set points at this object's own entry, so a copy of the
  // object would still point into the original.
  explicit FontSetStrings(const char* text) : entry{STR_FONT_SET, text} {
    set.buildName = "test";
    set.strings = text != nullptr ? &entry : nullptr;
    set.stringCount = text != nullptr ? 1 : 0;
  }
  host::win16::StringResource entry;
  host::win16::ResourceSet set{};
};

// What GetSelectedComponent gives for the indexes 0 to 12, "-" for none.
std::vector<std::string> Selection() {
  // Element i of the result belongs to index i. Indexes 0 and 12 lie just outside the 1 to 11
  // range, so "-" is expected there in every case. The null check comes first because a
  // std::string must not be built from a null pointer.
  std::vector<std::string> result;
  for (int index = 0; index <= 12; ++index) {
    const char* section = GetSelectedComponent(index);
    result.push_back(section != nullptr ? section : "-");
  }
  return result;
}

struct SelectionCase {
  const char* name;
  int nWinMinor;
  int idInstallOption;
  const char* fontSet;  // string 65; null when missing
  // One element per index from 0 to 12: place 5 is for win31, 9 for codep850 and 11 for codepusa.
  std::vector<std::string> selected;
};

TEST(Components, ZelkonDefaultSelection) {
  // Two choices vary. win31 is selected for minor version 0 or for a network install. codepusa is
  // selected when string 65 is "No" in any case of letters, and codep850 otherwise: "No " has one
  // character too many and gives codep850.
  const std::vector<SelectionCase> cases = {
      {"3.1, full install, No", 10, IDC_FULL_INSTALL, "No",
       {"-", "install", "zkwdisk1", "zkwdisk2", "zkwdisk3", "-", "pcl", "samples", "dsgrab", "-", "wpmacro",
        "codepusa", "-"}},
      {"3.0 selects win31", 0, IDC_FULL_INSTALL, "No",
       {"-", "install", "zkwdisk1", "zkwdisk2", "zkwdisk3", "win31", "pcl", "samples", "dsgrab", "-", "wpmacro",
        "codepusa", "-"}},
      {"network install on 3.1 selects win31", 10, IDC_NETWORK_INSTALL, "NO",
       {"-", "install", "zkwdisk1", "zkwdisk2", "zkwdisk3", "win31", "pcl", "samples", "dsgrab", "-", "wpmacro",
        "codepusa", "-"}},
      {"no in lower case", 10, IDC_CUSTOM_INSTALL, "no",
       {"-", "install", "zkwdisk1", "zkwdisk2", "zkwdisk3", "-", "pcl", "samples", "dsgrab", "-", "wpmacro",
        "codepusa", "-"}},
      {"trailing blank selects Code Page 850", 10, IDC_FULL_INSTALL, "No ",
       {"-", "install", "zkwdisk1", "zkwdisk2", "zkwdisk3", "-", "pcl", "samples", "dsgrab", "codep850",
        "wpmacro", "-", "-"}},
      {"empty string 65", 11, IDC_FULL_INSTALL, "",
       {"-", "install", "zkwdisk1", "zkwdisk2", "zkwdisk3", "-", "pcl", "samples", "dsgrab", "codep850",
        "wpmacro", "-", "-"}},
      {"missing string 65", 10, IDC_FULL_INSTALL, nullptr,
       {"-", "install", "zkwdisk1", "zkwdisk2", "zkwdisk3", "-", "pcl", "samples", "dsgrab", "codep850",
        "wpmacro", "-", "-"}},
  };
  zktest::VirtualPc pc;
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    FontSetStrings strings(c.fontSet);
    host::win16::WindowsSession windows(strings.set);
    // The loader reports a missing or empty string in a message box;
    // answer it if it comes.
    std::string error;
    std::ostringstream messages;
    host::ui::ScriptOptions options;
    options.messages = &messages;
    auto frontEnd = host::ui::CreateScriptFrontEnd("click OK\n", options, &error);
    // The session gets a bare pointer and frontEnd stays the owner. Locals are destroyed in
    // reverse order, so the front end and its message stream outlive the session.
    host::ui::UiSession ui(frontEnd.get(), nullptr);
    ResetSetupState();
    // The state is global, so each case sets every field it varies instead of relying on the case
    // before.
    gSetupState.hInstance = windows.instance();
    gSetupState.nVariant = 8;
    gSetupState.nWinMajor = 3;
    gSetupState.nWinMinor = static_cast<std::int16_t>(c.nWinMinor);
    gSetupState.idInstallOption = static_cast<std::int16_t>(c.idInstallOption);

    SelectComponents();
    EXPECT_EQ(Selection(), c.selected);
    // The last index is the same whatever is selected: unselected rows keep their place and later
    // ones do not move up.
    EXPECT_EQ(LastComponentIndex(), 11);
  }
}

TEST(Components, SelectionStartsOverEveryTime) {
  FontSetStrings strings("No");
  host::win16::WindowsSession windows(strings.set);
  ResetSetupState();
  gSetupState.hInstance = windows.instance();
  gSetupState.nVariant = 8;
  gSetupState.nWinMinor = 10;
  SelectComponents();

  // A dialog's choices, by section name.
  FindComponent("pcl")->fSelected = 0;
  // The reverse of what "No" gives, so the second SelectComponents has to clear a mark as well as
  // set one.
  FindComponent("codepusa")->fSelected = 0;
  FindComponent("codep850")->fSelected = 1;
  EXPECT_EQ(GetSelectedComponent(6), nullptr);
  EXPECT_STREQ(GetSelectedComponent(9), "codep850");
  // Only exactly 1 counts as selected.
  FindComponent("samples")->fSelected = 2;
  EXPECT_EQ(GetSelectedComponent(7), nullptr);

  SelectComponents();
  EXPECT_STREQ(GetSelectedComponent(6), "pcl");
  EXPECT_STREQ(GetSelectedComponent(7), "samples");
  EXPECT_EQ(GetSelectedComponent(9), nullptr);
  EXPECT_STREQ(GetSelectedComponent(11), "codepusa");

  // Unlike the default selection, this marks win31 and both code pages together.
  SelectAllComponents();
  for (int index = 1; index <= 11; ++index) EXPECT_NE(GetSelectedComponent(index), nullptr) << index;
  // A row of the other build is not found, and names must match in case.
  EXPECT_EQ(FindComponent("novx"), nullptr);
  EXPECT_EQ(FindComponent("PCL"), nullptr);
}

TEST(Components, NovxRows) {
  ResetSetupState();
  gSetupState.nVariant = VARIANT_NOVX;
  // Minor version 0 selects win31 in the Zelkon build; here it must add nothing.
  gSetupState.nWinMinor = 0;
  SelectComponents();  // loads no string: the font pair is Zelkon's alone
  EXPECT_EQ(FirstComponentIndex(), 1);
  EXPECT_EQ(LastComponentIndex(), 2);
  EXPECT_EQ(Selection(), (std::vector<std::string>{"-", "install", "novx", "-", "-", "-", "-", "-", "-", "-",
                                                   "-", "-", "-"}));
  // Rows beyond the build's range are never read, even when marked.
  std::strcpy(gComponentTable.rows[3].szSection, "zkwdisk2");
  // Row 3 is the first past the last index, 2. Its mark is exactly 1, so only the range check can
  // hide it from the lookups by index and by name.
  gComponentTable.rows[3].fSelected = 1;
  EXPECT_EQ(GetSelectedComponent(3), nullptr);
  EXPECT_EQ(GetSelectedComponent(-1), nullptr);
  EXPECT_EQ(FindComponent("zkwdisk2"), nullptr);
  EXPECT_NE(FindComponent("novx"), nullptr);
}

}  // namespace
