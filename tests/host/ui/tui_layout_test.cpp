// Where the text front end puts dialogs and controls on terminals of
// several sizes, and the texts the controls show.
#include "host/ui/tui_layout.h"

#include <gtest/gtest.h>

#include "tests/host/ui/tui_fixtures.h"

namespace host::ui::tui {
namespace {

TEST(TuiLabel, TakesOutMnemonicMarkers) {
  struct Case {
    const char* raw;
    const char* text;
    int index;
    char mnemonic;
  } cases[] = {
      {"&Full Install", "Full Install", 0, 'F'},
      {"Full Install on &Server", "Full Install on Server", 16, 'S'},
      {"&code", "code", 0, 'C'},
      {"Fish && Chips", "Fish & Chips", -1, 0},
      {"&&&x", "&x", 1, 'X'},
      {"trailing&", "trailing", -1, 0},
      {"", "", -1, 0},
  };
  for (const Case& c : cases) {
    Label l = ParseLabel(c.raw);
    EXPECT_EQ(l.text, c.text) << c.raw;
    EXPECT_EQ(l.mnemonicIndex, c.index) << c.raw;
    EXPECT_EQ(l.mnemonic, c.mnemonic) << c.raw;
  }
}

TEST(TuiLayout, MainMenuOnAStandardTerminal) {
  DialogView v = tuitest::MainMenu();
  DialogLayout l = LayoutDialog(v, Scale(80, 24));
  // Centred on the 640x480 screen: 424x280 pixels are 53x14 cells of
  // client area, plus the caption row and the borders.
  EXPECT_EQ(l.box.row, 5);
  EXPECT_EQ(l.box.col, 13);
  EXPECT_EQ(l.box.rows, 16);
  EXPECT_EQ(l.box.cols, 55);
  const ControlCell& ok = l.controls[0];
  const ControlCell& cancel = l.controls[1];
  const ControlCell& frame = l.controls[2];
  const ControlCell& label = l.controls[3];
  EXPECT_EQ(ok.text, "[[ OK ]]");
  EXPECT_EQ(cancel.text, "[ Cancel ]");
  EXPECT_EQ(ok.row, cancel.row);
  EXPECT_LT(ok.col + ok.width, cancel.col);
  // The group label sits on the frame's top line, as in Windows.
  EXPECT_EQ(label.row, frame.row);
  EXPECT_EQ(l.controls[4].text, "(*) Full Install");
  EXPECT_EQ(l.controls[5].text, "( ) Custom Install");
  EXPECT_EQ(l.controls[4].mnemonicCol, l.controls[4].col + 4);
  for (int i = 4; i < 8; ++i) {
    EXPECT_GT(l.controls[i].row, frame.row);
    EXPECT_LT(l.controls[i].row, frame.row + frame.height - 1);
    if (i > 4) {
      EXPECT_GT(l.controls[i].row, l.controls[i - 1].row);
    }
  }
  EXPECT_GT(ok.row, frame.row + frame.height - 1);
}

TEST(TuiLayout, ScalesToLargerTerminalsKeepingEverythingInside) {
  struct Size {
    int cols, rows;
  } sizes[] = {{80, 24}, {100, 30}, {132, 43}, {200, 60}, {81, 25}};
  for (const DialogView& v : {tuitest::MainMenu(), tuitest::AskPath()}) {
    for (Size s : sizes) {
      SCOPED_TRACE(v.resource + " " + std::to_string(s.cols) + "x" + std::to_string(s.rows));
      DialogLayout l = LayoutDialog(v, Scale(s.cols, s.rows));
      EXPECT_GE(l.box.row, 0);
      EXPECT_GE(l.box.col, 0);
      EXPECT_LE(l.box.bottom(), s.rows - 1);
      EXPECT_LE(l.box.right(), s.cols - 1);
      // Proportional: the box covers about as much of the screen as the
      // dialog covers of 640x480.
      EXPECT_NEAR(l.box.cols, 424.0 * s.cols / 640, 3);
      EXPECT_NEAR(l.box.rows, 280.0 * s.rows / 480, 3);
      for (const ControlCell& c : l.controls) {
        EXPECT_GT(c.row, l.box.row);
        EXPECT_LT(c.row + c.height - 1, l.box.bottom());
        EXPECT_GT(c.col, l.box.col);
        EXPECT_LT(c.col + std::min<int>(c.width, static_cast<int>(c.text.size())) - 1, l.box.right());
      }
    }
  }
}

TEST(TuiLayout, DialogPlacedOffTheScreenIsMovedBackOntoIt) {
  DialogView v = tuitest::MainMenu();
  v.x = 600;
  v.y = 470;
  DialogLayout l = LayoutDialog(v, Scale(80, 24));
  EXPECT_EQ(l.box.right(), 79);
  EXPECT_EQ(l.box.bottom(), 23);
  v.x = -50;
  v.y = -50;
  l = LayoutDialog(v, Scale(80, 24));
  EXPECT_EQ(l.box.row, 0);
  EXPECT_EQ(l.box.col, 0);
}

TEST(TuiLayout, CheckMarksAndAlignedTexts) {
  EXPECT_EQ(CheckMark(ControlKind::kRadioButton, 0), "( )");
  EXPECT_EQ(CheckMark(ControlKind::kRadioButton, 1), "(*)");
  EXPECT_EQ(CheckMark(ControlKind::kCheckBox, 0), "[ ]");
  EXPECT_EQ(CheckMark(ControlKind::kCheckBox, 1), "[X]");
  EXPECT_EQ(CheckMark(ControlKind::kAutoCheckBox, 2), "[-]");

  DialogView v = tuitest::MainMenu();
  v.controls.resize(1);
  v.controls.push_back(tuitest::Control(-1, ControlKind::kStaticText, "ab", 0, 0, 40, 8));  // 10 columns
  v.controls.push_back(v.controls.back());
  v.controls.back().align = 1;
  v.controls.push_back(v.controls.back());
  v.controls.back().align = 2;
  DialogLayout l = LayoutDialog(v, Scale(80, 24));
  EXPECT_EQ(l.controls[2].col - l.controls[1].col, 4);
  EXPECT_EQ(l.controls[3].col - l.controls[1].col, 8);
}

TEST(TuiLayout, EditWindowKeepsTheCursorInView) {
  int scroll = 0;
  EXPECT_EQ(EditWindow("abcdefghij", 10, 4, &scroll), "hij");
  EXPECT_EQ(scroll, 7);
  EXPECT_EQ(EditWindow("abcdefghij", 8, 4, &scroll), "hij");  // still in view: no jump
  EXPECT_EQ(EditWindow("abcdefghij", 2, 4, &scroll), "cdef");
  EXPECT_EQ(scroll, 2);
  scroll = 5;
  EXPECT_EQ(EditWindow("ab", 2, 4, &scroll), "ab");  // the text got shorter
  EXPECT_EQ(scroll, 0);
}

TEST(TuiLayout, WrapsMessageTexts) {
  EXPECT_EQ(WrapText("Installation complete.  \nPlease Restart", 40),
            (std::vector<std::string>{"Installation complete.  ", "Please Restart"}));
  EXPECT_EQ(WrapText("one two three", 8), (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(WrapText("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  EXPECT_EQ(WrapText("", 10), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace host::ui::tui
