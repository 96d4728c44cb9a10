// Where the text front end puts dialogs and controls on terminals of
// several sizes, and the texts the controls show.
#include "host/ui/tui_layout.h"

#include <gtest/gtest.h>

#include <map>

#include "host/win16/windows.h"
#include "tests/host/ui/tui_fixtures.h"
#include "tests/support/fake_front_end.h"

namespace host::ui::tui {
namespace {

BOOL EndOnCommand(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

// A dialog of the setup program's templates as the Windows stand-in shows
// it to a front end.
DialogView FromTemplate(const char* resource) {
  bool novx = std::string(resource).rfind("NOVX", 0) == 0 || std::string(resource) == "ASKPATHCD";
  zktest::WindowsFixture fx(novx ? NovxResources() : ZelkonResources());
  fx.front.Click(IDCANCEL);
  DialogBox(fx.windows.instance(), resource, 0, EndOnCommand);
  EXPECT_EQ(fx.front.dialogs.size(), 1u) << resource;
  return fx.front.dialogs.empty() ? DialogView{} : fx.front.dialogs.front();
}

const char* const kTemplates[] = {"MAINMENU",  "NOVXMAINMENU", "ASKPATH",        "ASKPATHCD",
                                  "CUSTOMENU", "NETWORKMENU",  "NOVXNETWORKMENU"};

bool IsFrame(const ControlView& c) { return c.kind == ControlKind::kBlackFrame || c.kind == ControlKind::kGroupBox; }

// Each control's row below the caption bar, in the template's order; a
// frame as top-bottom.
std::string Rows(const DialogView& v, const DialogLayout& l) {
  std::string out;
  for (std::size_t i = 0; i < v.controls.size(); ++i) {
    const ControlCell& c = l.controls[i];
    if (!out.empty()) out += ' ';
    out += std::to_string(c.row - l.clientRow);
    if (IsFrame(v.controls[i])) out += "-" + std::to_string(c.row + c.height - 1 - l.clientRow);
  }
  return out;
}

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
  // Centred on the 640x480 screen, which has the 22 rows above the status
  // and hint lines: 424x280 pixels are 53x13 cells of client area, plus
  // the caption row and the borders.
  EXPECT_EQ(l.box.row, 4);
  EXPECT_EQ(l.box.col, 13);
  EXPECT_EQ(l.box.rows, 15);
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

// The double border is on the push button with the focus, else on the
// default one; the labels stay where they are as it moves.
TEST(TuiLayout, TheDoubleBorderFollowsTheFocusedPushButton) {
  struct Case {
    int focus;  // index of the focused control
    const char* ok;
    const char* cancel;
  } cases[] = {{0, "[[ OK ]]", "[ Cancel ]"}, {1, "[ OK ]", "[[ Cancel ]]"}, {4, "[[ OK ]]", "[ Cancel ]"}};
  int okLabel = -1, cancelLabel = -1;
  for (const Case& c : cases) {
    DialogView v = tuitest::MainMenu();
    for (ControlView& cv : v.controls) cv.focused = false;
    v.controls[static_cast<std::size_t>(c.focus)].focused = true;
    DialogLayout l = LayoutDialog(v, Scale(80, 24));
    const ControlCell& ok = l.controls[0];
    const ControlCell& cancel = l.controls[1];
    EXPECT_EQ(ok.text, c.ok) << c.focus;
    EXPECT_EQ(cancel.text, c.cancel) << c.focus;
    int okAt = ok.col + static_cast<int>(ok.text.find("OK"));
    int cancelAt = cancel.col + static_cast<int>(cancel.text.find("Cancel"));
    if (okLabel < 0) okLabel = okAt, cancelLabel = cancelAt;
    EXPECT_EQ(okAt, okLabel) << c.focus;
    EXPECT_EQ(cancelAt, cancelLabel) << c.focus;
    EXPECT_EQ(l.box.cols, 55) << c.focus;
  }
}

// The rows of every dialog of both builds on the standard terminal and a
// large one, control by control in the template's order (see
// setup/dialogs.rc): the install options on equal steps, a label over a
// frame's top line on that line, OK and Cancel on one row, every other
// control on a row of its own, a text close above the next control (the
// custom options' heading, "Path Name", the fonts' label of the network
// options) on the row just above it.
TEST(TuiLayout, RowsOfTheSetupDialogs) {
  const std::map<std::string, std::pair<const char*, const char*>> expected = {
      //                   80x24                      132x43
      {"MAINMENU", {"11 11 1-9 1 2 4 6 8", "21 21 1-18 1 5 8 11 14"}},
      {"NOVXMAINMENU", {"8 8 1-6 1 2 4 3", "15 15 1-12 1 5 9 7"}},
      {"ASKPATH", {"11 11 1-9 1 5 4", "21 21 2-18 2 10 9"}},
      {"ASKPATHCD", {"11 11 1-9 1 5 4", "21 21 2-18 2 10 9"}},
      {"CUSTOMENU", {"12 12 2-11 0 1 3 4 5 6 8 9 10", "21 21 4-20 2 3 5 7 9 11 15 17 19"}},
      {"NETWORKMENU", {"11 11 1-9 1 2 7 3 4 5", "21 21 1-18 1 4 13 7 8 10"}},
      {"NOVXNETWORKMENU", {"8 8 1 2 4", "15 15 1 4 8"}},
  };
  for (const char* name : kTemplates) {
    SCOPED_TRACE(name);
    DialogView v = FromTemplate(name);
    EXPECT_EQ(Rows(v, LayoutDialog(v, Scale(80, 24))), expected.at(name).first);
    EXPECT_EQ(Rows(v, LayoutDialog(v, Scale(132, 43))), expected.at(name).second);
  }
}

// The same rules at every size: texts inside their frames and never cut,
// a text close above a control on the row just above it.
TEST(TuiLayout, SetupDialogsKeepTheirOrderAndFramesAtEverySize) {
  struct Size {
    int cols, rows;
  } sizes[] = {{80, 24}, {81, 25}, {90, 27}, {100, 30}, {120, 36}, {132, 43}, {160, 50}, {200, 60}};
  // Runs of controls at equal steps, by their template y.
  const std::multimap<std::string, std::vector<int>> runs = {{"MAINMENU", {24, 44, 64, 84}},
                                                             {"NOVXMAINMENU", {24, 38, 52}},
                                                             {"CUSTOMENU", {27, 40, 53, 66}},
                                                             {"CUSTOMENU", {84, 94, 104}}};
  // A text (at the first y) and the control under it (the second y).
  const std::multimap<std::string, std::pair<int, int>> closeAbove = {
      {"CUSTOMENU", {5, 14}}, {"ASKPATH", {41, 53}}, {"ASKPATHCD", {41, 53}}, {"NETWORKMENU", {35, 46}}};
  for (const char* name : kTemplates) {
    DialogView v = FromTemplate(name);
    for (Size s : sizes) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(s.cols) + "x" + std::to_string(s.rows));
      DialogLayout l = LayoutDialog(v, Scale(s.cols, s.rows));
      EXPECT_LE(l.box.bottom(), s.rows - 3);  // the status and hint lines stay clear
      const std::size_t n = v.controls.size();
      for (std::size_t f = 0; f < n; ++f) {
        if (!IsFrame(v.controls[f])) continue;
        const ControlView& frame = v.controls[f];
        const ControlCell& fc = l.controls[f];
        int top = fc.row, bottom = fc.row + fc.height - 1, right = fc.col + fc.width - 1;
        for (std::size_t i = 0; i < n; ++i) {
          const ControlView& c = v.controls[i];
          const ControlCell& cc = l.controls[i];
          if (i == f) continue;
          bool caption = c.kind == ControlKind::kStaticText && c.y <= frame.y && frame.y < c.y + c.cy;
          bool inside = c.y > frame.y && c.y < frame.y + frame.cy;
          if (caption) {
            EXPECT_EQ(cc.row, top) << c.text << " on the top line";
          }
          if (inside) {
            EXPECT_GT(cc.row, top) << c.text;
            EXPECT_LT(cc.row, bottom) << c.text;
          }
          if (c.y >= frame.y + frame.cy) {
            EXPECT_GT(cc.row, bottom) << c.text;
          }
          // Nothing is drawn over the frame's upright lines.
          if (cc.row >= top && cc.row <= bottom && cc.col < right) {
            EXPECT_LT(cc.col + static_cast<int>(cc.text.size()), right + 1) << c.text;
          }
        }
      }
      for (std::size_t a = 0; a < n; ++a) {
        const ControlView& ca = v.controls[a];
        const ControlCell& la = l.controls[a];
        EXPECT_LE(la.col + static_cast<int>(la.text.size()), l.box.right()) << ca.text;
        if (IsFrame(ca)) continue;
        for (std::size_t b = 0; b < n; ++b) {
          const ControlView& cb = v.controls[b];
          if (b == a || IsFrame(cb)) continue;
          bool captionA = false, captionB = false;
          for (const ControlView& f : v.controls) {
            if (!IsFrame(f)) continue;
            captionA = captionA || (ca.y <= f.y && f.y < ca.y + ca.cy);
            captionB = captionB || (cb.y <= f.y && f.y < cb.y + cb.cy);
          }
          if (captionA || captionB) continue;  // on their frames' lines, checked above
          if (ca.y < cb.y) {
            EXPECT_LT(la.row, l.controls[b].row) << ca.text << " above " << cb.text;
          } else if (ca.y == cb.y) {
            EXPECT_EQ(la.row, l.controls[b].row) << ca.text << " beside " << cb.text;
          }
        }
      }
      for (std::size_t i = 0; i < n; ++i) {
        const ControlView& c = v.controls[i];
        if (IsFrame(c) || c.kind == ControlKind::kEdit) continue;
        EXPECT_NE(l.controls[i].text.find(ParseLabel(c.text).text), std::string::npos) << c.text << " cut";
      }
      auto rowAt = [&](int y) {
        for (std::size_t i = 0; i < n; ++i)
          if (v.controls[i].y == y && !IsFrame(v.controls[i])) return l.controls[i].row;
        return -100;
      };
      auto [pairFrom, pairTo] = closeAbove.equal_range(name);
      for (auto pair = pairFrom; pair != pairTo; ++pair)
        EXPECT_EQ(rowAt(pair->second.first) + 1, rowAt(pair->second.second)) << "y " << pair->second.first;
      auto [from, to] = runs.equal_range(name);
      for (auto run = from; run != to; ++run) {
        std::vector<int> rows;
        for (int y : run->second)
          for (std::size_t i = 0; i < n; ++i)
            if (v.controls[i].y == y && !IsFrame(v.controls[i])) rows.push_back(l.controls[i].row);
        ASSERT_EQ(rows.size(), run->second.size());
        std::sort(rows.begin(), rows.end());
        for (std::size_t k = 2; k < rows.size(); ++k) EXPECT_EQ(rows[k] - rows[k - 1], rows[1] - rows[0]) << run->second[0];
      }
    }
  }
}

// At 80 columns "( ) Code Page 850 (European)" is wider than its control
// at the proportional scale: the columns widen until it is whole, the
// frame's right line just after it and the box still centred. A text too
// long for any width the terminal has is clipped to its control.
TEST(TuiLayout, ColumnsWidenSoThatNoTextIsCut) {
  DialogView v = FromTemplate("NETWORKMENU");
  DialogLayout l = LayoutDialog(v, Scale(80, 24));
  const ControlCell& frame = l.controls[2];
  const ControlCell& cp850 = l.controls[8];
  EXPECT_EQ(cp850.text, "( ) Code Page 850 (European)");
  EXPECT_LT(cp850.col + static_cast<int>(cp850.text.size()), frame.col + frame.width - 1);  // a blank before the line
  EXPECT_GT(l.box.cols, 55);  // wider than 424 pixels at 80 columns
  EXPECT_LE(l.box.right(), 79);
  // Centred where the proportional box is (the template's place here),
  // moved back onto the screen where that would stand out of it.
  EXPECT_EQ(l.box.col, std::max(0, Scale(80, 24).Col(v.x + v.cx / 2) - l.box.cols / 2));
  // Where there is room nothing widens.
  l = LayoutDialog(v, Scale(132, 43));
  EXPECT_EQ(l.controls[8].text, "( ) Code Page 850 (European)");
  EXPECT_NEAR(l.box.cols, 424.0 * 132 / 640, 3);

  DialogView wide = tuitest::MainMenu();
  wide.controls[5].text = "&Custom Install" + std::string(100, 'x');
  for (int cols : {80, 132}) {
    l = LayoutDialog(wide, Scale(cols, 24));
    const ControlCell& f = l.controls[2];
    const ControlCell& custom = l.controls[5];
    EXPECT_EQ(custom.col + custom.width, f.col + f.width - 1) << cols;
    EXPECT_LT(custom.text.size(), wide.controls[5].text.size()) << cols;
    EXPECT_LE(l.box.right(), cols - 1) << cols;
  }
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
  EXPECT_EQ(l.box.bottom(), 21);  // above the status line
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
