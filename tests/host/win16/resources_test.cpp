// The Zelkon build's compiled resources: the string table and the seven
// dialog templates as the program must have them.
#include <gtest/gtest.h>

#include <cstring>

#include "host/win16/resources.h"
#include "host/win16/windows.h"
#include "setup/resources.h"

namespace {

using host::win16::DialogResource;

// Compares the resource set returned by ZelkonResources() with literal expectations written out
// here. The string test looks up each id through FindString and pins the total count. The dialog
// test builds its expected rows with small helpers, finds each dialog through FindDialog, and
// checks the header fields before the items. Items are matched by position, so the order of rows
// in a template is part of what is tested. The two tests share no state and can run in either
// order.
TEST(ZelkonResourcesTest, StringTableHoldsEveryTextExactly) {
  const struct {
    int id;
    const char* text;
  } kTable[] = {
      {1, "Error registering window class"},
      {2, "Window creation failed!"},
      {22, "Cannot find resource string"},
      {23, "Resource string too long"},
      {24, "Zelkon Installation"},
      {25, "Zelkon Setup"},
      {26, "Zelkon for Windows removal complete. \nPlease use the Program Manger to remove the Zelkon for Windows group icon"},
      {28, "Installation not complete. Installation exiting..."},
      {30, "There was an error in the installation.  Installation exiting..."},
      {31, "Could not create ZKWIN directory. Check the path or rights."},
      {32, "ZKWIN directory is not writeable. Change the rights."},
      {34, "Bad section on distribution disk."},
      {35, "Insufficient Diskspace. Zelkon requires 5MB for Full install. Free up diskspace or choose Custom"},
      {36, "Files Not Properly Installed!"},
      {37, "Directory exists. Overwrite? "},
      {39, "Files Copied!"},
      {40, "Your Zelkon for Windows directory is "},
      {41, " Remove directory %s\n and all subdirectories?"},
      {42, "c:\\zkwin"},
      {43, "zkwin.exe"},
      {52, "Zelkon for Windows"},
      {53, "ZKSetup"},
      {54, "ReadMe"},
      {55, "DsGrab"},
      {56, "Application Notes"},
      {57, "Zelkon for Windows should be removed from the path statement. Update AUTOEXEC.BAT saving the current to AUTOEXEC.BAK ?"},
      {58, "Your AUTOEXEC.BAT has been updated."},
      {59, "Suggested changes are in AUTOEXEC.ZKW"},
      {61, "For proper operation, Zelkon for Windows must be in the path statement. Update AUTOEXEC.BAT saving the current to AUTOEXEC.BAK ?"},
      {62, "Error -- Files Not Copied!"},
      {63, "CDROM directory does not exist"},
      {64, "8"},
      {65, "No"},
      {68, "zkwin.inf"},
      {69, "family.plq"},
      {70, "CDROM does not contain family.plq"},
      {71, "Requires Windows 3.0 or better!"},
      {72, "Installation complete.  \nPlease Restart Windows so that changes may take effect"},
      {73, "Setup complete.  \nPlease Restart Windows so that changes may take effect"},
      {74, "Are you sure you want to Cancel the Installation?"},
      {75, "Are you sure you want to Cancel setup?"},
      {76, "Your CDROM directory is "},
      {77, "The source directory name is too long."},
      {78, "The destination directory name is too long."},
      {79, " %s cannot be removed."},
      {80, "The Zelkon for Windows settings could not be updated."},
      {81, "AUTOEXEC.BAT could not be updated."},
      {82, "The Program Manager group could not be created."},
  };
  const auto& set = ZelkonResources();
  EXPECT_STREQ(set.buildName, "zelkon");
  // The 48 ids are all different, so an equal count plus a hit for each row leaves no room for an
  // extra string. Adding a string to the build needs a row here too.
  ASSERT_EQ(set.stringCount, std::size(kTable));  // no other id
  for (const auto& row : kTable) {
    // Ids are kept as int and narrowed to 16 bits for the lookup; the largest is 82, so nothing is
    // lost.
    const auto* s = host::win16::FindString(set, static_cast<std::uint16_t>(row.id));
    // Stops the test at the first missing id, because the next line reads through the pointer.
    ASSERT_NE(s, nullptr) << row.id;
    // Spelling and spacing count, down to the two blanks before the line break in 72 and the blank
    // that ends 37.
    EXPECT_STREQ(s->text, row.text) << row.id;
  }
  // 60 falls in the gap between 59 and 61, so a lookup that settled for a neighbouring id would
  // fail here.
  EXPECT_EQ(host::win16::FindString(set, 60), nullptr);
  EXPECT_NE(host::win16::FindIcon(set, "_TEV_STF"), nullptr);
}

// One expected control. Rows are filled by position, so the fields must keep this order. The style
// is split into type and flags, which are masked and compared separately.
struct Item {
  const char* cls;
  DWORD type;   // the low style bits: BS_*, SS_* or ES_*
  DWORD flags;  // WS_TABSTOP / WS_GROUP / WS_BORDER as the template has them
  // -1 marks a static control without an id of its own; among the labels only the first one in
  // CustoMenu has one, 118.
  int id;
  const char* text;
  int x, y, cx, cy;
};

// One expected dialog. askedAs is the spelling given to the lookup and name the one stored; in
// every row but ASKPATH they differ in case, so the test also requires a lookup that ignores case.
struct Template {
  const char* askedAs;
  const char* name;
  int x, y, cx, cy;
  const char* caption;
  std::vector<Item> items;
};

constexpr DWORD T = WS_TABSTOP, G = WS_GROUP;

// Puts OK (id 1) and Cancel (id 2) in front of the other controls, as items 0 and 1. Both share
// okY and the height 14. With 57, 119, 127, 30, OK lands at 57,119 sized 24 by 14 and Cancel at
// 127,119 sized 30 by 14.
std::vector<Item> WithButtons(int okX, int okY, int cancelX, int cancelW, std::vector<Item> rest) {
  std::vector<Item> items = {{"BUTTON", BS_DEFPUSHBUTTON, T, 1, "OK", okX, okY, 24, 14},
                             {"BUTTON", BS_PUSHBUTTON, T, 2, "Cancel", cancelX, okY, cancelW, 14}};
  items.insert(items.end(), rest.begin(), rest.end());
  return items;
}

const Item Frame(int x, int y, int cx, int cy) { return {"STATIC", SS_BLACKFRAME, 0, -1, "", x, y, cx, cy}; }
// Always expects WS_GROUP. The second text line of CustoMenu lacks that bit, which is why it is
// written out as a bare row instead of using this helper.
const Item Label(const char* text, int x, int y, int cx, int cy, int id = -1) {
  return {"STATIC", SS_LEFT, G, id, text, x, y, cx, cy};
}
// Without the last argument the button is expected to have no tab stop, as in both network menus
// and for the font choices in CustoMenu; the two main menus pass T.
const Item Radio(int id, const char* text, int x, int y, int cx, int cy, DWORD flags = 0) {
  return {"BUTTON", BS_AUTORADIOBUTTON, flags, id, text, x, y, cx, cy};
}
// BS_CHECKBOX, not the automatic kind: a click does not change the mark by itself, so the dialog
// procedure has to set it.
const Item Check(int id, const char* text, int x, int y, int cx, int cy) {
  return {"BUTTON", BS_CHECKBOX, T, id, text, x, y, cx, cy};
}
// Both path dialogs expect this same field. ES_AUTOHSCROLL lets a path wider than the field scroll
// while it is typed.
const Item PathEdit() { return {"EDIT", ES_AUTOHSCROLL, T | WS_BORDER, 156, "", 24, 53, 164, 12}; }

TEST(ZelkonResourcesTest, DialogTemplatesAsDesigned) {
  // Rows follow template order, which in Windows is also the tab order, not the order on screen:
  // NOVXMainMenu lists 109 at y 52 before 108 at y 38.
  const std::vector<Template> templates = {
      {"MainMenu", "MAINMENU", 9, 30, 212, 140, "Zelkon Installation",
       WithButtons(57, 119, 127, 30,
                   {Frame(18, 11, 180, 96), Label("Select an Install Option", 24, 7, 76, 8),
                    Radio(106, "&Full Install", 75, 24, 44, 12, T), Radio(107, "&Custom Install", 75, 44, 57, 12, T),
                    Radio(108, "&Network Install", 75, 64, 58, 12, T), Radio(109, "&De-Install", 75, 84, 45, 12, T)})},
      {"NOVXMainMenu", "NOVXMAINMENU", 26, 22, 212, 103, "NOVX Installation",
       WithButtons(61, 82, 127, 30,
                   {Frame(18, 11, 180, 61), Label("Select an Install Option", 24, 7, 76, 8),
                    Radio(106, "&Full Install", 75, 24, 62, 12, T), Radio(109, "&Remove NOVX", 75, 52, 59, 12, T),
                    Radio(108, "&Network Install", 75, 38, 58, 12, T)})},
      {"ASKPATH", "ASKPATH", 7, 18, 212, 140, "Zelkon Installation",
       WithButtons(54, 119, 123, 29,
                   {Frame(17, 12, 180, 96), Label(" Enter the Path: ", 21, 7, 52, 8), PathEdit(),
                    Label("&Path Name", 26, 41, 35, 8)})},
      {"AskPathCD", "ASKPATHCD", 7, 18, 212, 140, "NOVX Installation",
       WithButtons(54, 119, 123, 29,
                   {Frame(17, 12, 180, 96), Label(" Enter the CD-ROM Path: ", 21, 7, 85, 8), PathEdit(),
                    Label("&Path Name", 26, 41, 35, 8)})},
      {"CustoMenu", "CUSTOMENU", 9, 30, 212, 140, "Zelkon Installation",
       WithButtons(55, 121, 126, 33,
                   {Frame(15, 25, 180, 92), Label("In addition to basic Zelkon, ", 24, 5, 117, 8, 118),
                    {"STATIC", SS_LEFT, 0, -1, " select Custom Options: ", 21, 14, 80, 8},
                    Check(110, "&DOS Capture", 68, 27, 52, 12), Check(111, "&PCL IV Interpretation", 68, 40, 80, 12),
                    Check(116, "&Sample Graphics", 68, 53, 65, 12), Check(114, "&WordPerfect Interface", 68, 66, 81, 12),
                    Label("DOS Screen Capture Fonts", 55, 84, 88, 8), Radio(117, "&US Fonts", 69, 94, 81, 10),
                    Radio(113, "&Code Page 850 (European)", 69, 104, 108, 10)})},
      {"NetworkMenu", "NETWORKMENU", 8, 19, 212, 140, "Zelkon Installation",
       WithButtons(54, 119, 125, 29,
                   {Frame(15, 11, 180, 96), Label(" Select a Network Option: ", 21, 7, 85, 8),
                    Radio(101, "Full Install on &Server", 61, 23, 82, 10),
                    Radio(102, "&Workstation Install", 61, 74, 77, 10), Label("DOS Screen Capture Fonts", 82, 35, 88, 8),
                    Radio(105, "US Fonts", 91, 46, 84, 10), Radio(104, "Code Page 850 (European)", 91, 59, 99, 10)})},
      {"NOVXNetworkMenu", "NOVXNETWORKMENU", 18, 19, 187, 101, "NOVX Installation",
       WithButtons(49, 81, 105, 29,
                   {Label(" Select a Network Option: ", 11, 7, 85, 8),
                    Radio(101, "Full Install on &Server", 51, 23, 82, 10),
                    Radio(102, "&Workstation Install", 51, 42, 77, 10)})},
  };
  const auto& set = ZelkonResources();
  // Catches a dialog that has no row here, which the loop below would not notice.
  EXPECT_EQ(set.dialogCount, templates.size());
  for (const Template& t : templates) {
    const DialogResource* d = host::win16::FindDialog(set, t.askedAs);
    ASSERT_NE(d, nullptr) << t.askedAs;
    EXPECT_STREQ(d->name, t.name);
    // The whole style is compared, so an additional bit such as WS_VISIBLE fails the test.
    EXPECT_EQ(d->style, static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) << t.name;
    EXPECT_STREQ(d->fontName, "") << t.name;  // the system font
    // Positions and sizes are in dialog units, not pixels. Comparing them as vectors shows all
    // four numbers when one is off.
    EXPECT_EQ(std::vector<int>({d->x, d->y, d->cx, d->cy}), std::vector<int>({t.x, t.y, t.cx, t.cy})) << t.name;
    EXPECT_STREQ(d->caption, t.caption) << t.name;
    // Must hold before the loop, which indexes d->items up to the expected count and would run
    // past a shorter array.
    ASSERT_EQ(d->itemCount, t.items.size()) << t.name;
    for (std::size_t i = 0; i < t.items.size(); ++i) {
      const auto& got = d->items[i];
      const Item& want = t.items[i];
      std::string where = std::string(t.name) + " item " + std::to_string(i);
      EXPECT_STREQ(got.className, want.cls) << where;
      // The low byte is wide enough for each type used here, including ES_AUTOHSCROLL, which is
      // 0x80.
      EXPECT_EQ(got.style & 0xFF, want.type) << where;
      EXPECT_EQ(got.style & (WS_TABSTOP | WS_GROUP | WS_BORDER), want.flags) << where;
      // WS_DISABLED is in the mask but not in the expected value, so each control must be a
      // visible child and start enabled.
      EXPECT_EQ(got.style & (WS_CHILD | WS_VISIBLE | WS_DISABLED), static_cast<DWORD>(WS_CHILD | WS_VISIBLE)) << where;
      EXPECT_EQ(got.id, want.id) << where;
      EXPECT_STREQ(got.text, want.text) << where;
      EXPECT_EQ(std::vector<int>({got.x, got.y, got.cx, got.cy}), std::vector<int>({want.x, want.y, want.cx, want.cy}))
          << where;
    }
  }
}

}  // namespace
