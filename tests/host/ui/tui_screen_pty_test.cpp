// The screen as a person sees it at the terminal: rcview shows each dialog
// of both builds; the key-hint line at the bottom, the status line above
// it, and no text over a frame.
#include <gtest/gtest.h>

#include "tests/support/pty.h"

namespace {

namespace keys = zktest::keys;

const char kHints[] = "Tab Next  Shift+Tab Back  Enter OK  Esc Cancel  Alt+letter Choose  Space Select";

struct Box {
  int top, left, bottom, right;
};

// The frame whose top-left corner is at (row, col), read from the screen
// by walking its left and bottom lines; false when there is none. The
// top line may carry a caption, so it is not walked.
bool FrameAt(const zktest::Screen& s, int row, int col, Box* box) {
  if (s.At(row, col).ch != '+' || row + 1 >= s.rows() || s.At(row + 1, col).ch != '|') return false;
  int bottom = row + 1;
  while (bottom < s.rows() && s.At(bottom, col).ch == '|') ++bottom;
  if (bottom >= s.rows() || s.At(bottom, col).ch != '+') return false;
  int right = col + 1;
  while (right < s.cols() && s.At(bottom, right).ch == '-') ++right;
  if (right >= s.cols() || s.At(bottom, right).ch != '+' || right == col + 1) return false;
  *box = Box{row, col, bottom, right};
  return true;
}

// Every cell of the frame's right line is a line: nothing was drawn over it.
void ExpectRightLineWhole(const zktest::Screen& s, const Box& b, bool corner) {
  if (corner) {
    EXPECT_EQ(s.At(b.top, b.right).ch, '+') << "row " << b.top << "\n" << s.Text();
  }
  for (int row = b.top + 1; row < b.bottom; ++row)
    EXPECT_EQ(s.At(row, b.right).ch, '|') << "row " << row << " col " << b.right << "\n" << s.Text();
}

TEST(TuiScreen, NoDialogRunsOverItsFramesAndTheHintLineIsAtTheBottom) {
  struct Case {
    const char* build;
    const char* dialog;
    int frames;  // black frames inside the dialog
  } cases[] = {{"zelkon", "MAINMENU", 1},     {"novx", "NOVXMAINMENU", 1}, {"zelkon", "ASKPATH", 1},
               {"novx", "ASKPATHCD", 1},      {"zelkon", "CUSTOMENU", 1},  {"zelkon", "NETWORKMENU", 1},
               {"novx", "NOVXNETWORKMENU", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    zktest::PtyOptions o;
    o.argv = {std::string(ZK_BINARY_DIR) + "/bin/rcview", "--build", c.build, c.dialog};
    o.env = {{"ZKMEDIA_UI", "tui"}};
    zktest::Pty pty(o);
    ASSERT_TRUE(pty.WaitForText("[ Cancel ]")) << pty.screen().Text();
    pty.Settle(std::chrono::milliseconds(100));
    const zktest::Screen& s = pty.screen();
    EXPECT_EQ(s.Row(23), std::string(kHints) + " ");
    EXPECT_EQ(s.Row(22), std::string(80, ' '));  // nothing has failed

    // The dialog: its caption bar starts with the system-menu box; below
    // it the borders.
    auto [row, col] = s.Find("[-]");
    ASSERT_GE(row, 0) << s.Text();
    ASSERT_EQ(s.At(row + 1, col).ch, '|') << s.Text();
    int bottom = row + 1;
    while (bottom < s.rows() && s.At(bottom, col).ch == '|') ++bottom;
    ASSERT_LT(bottom, s.rows()) << s.Text();
    Box dialog{row, col, bottom, col};
    while (dialog.right + 1 < s.cols() && s.At(bottom, dialog.right + 1).ch == '-') ++dialog.right;
    ++dialog.right;
    ASSERT_EQ(s.At(bottom, dialog.right).ch, '+') << s.Text();
    EXPECT_LT(dialog.bottom, 22) << "the dialog stays above the status line";
    ExpectRightLineWhole(s, dialog, false);

    int frames = 0;
    for (int r = dialog.top + 1; r < dialog.bottom; ++r)
      for (int cc = dialog.left + 1; cc < dialog.right; ++cc) {
        Box frame{};
        if (!FrameAt(s, r, cc, &frame)) continue;
        ++frames;
        ExpectRightLineWhole(s, frame, true);
      }
    EXPECT_EQ(frames, c.frames) << s.Text();
    pty.Send(keys::kEscape);
    EXPECT_EQ(pty.Wait(), 1);
  }
}

// Texts whole at the smallest terminal (the columns widen for the fonts'
// option of the network options), and a heading's two lines on
// consecutive rows at a large one, as a person reads them.
TEST(TuiScreen, NoTextIsCutAndAHeadingStaysTogether) {
  struct Case {
    const char* dialog;
    int rows, cols;
    const char* whole;  // shown whole, a blank before the frame's line
    const char* upper;  // two texts on consecutive rows
    const char* lower;
  } cases[] = {
      {"NETWORKMENU", 24, 80, "( ) Code Page 850 (European) |", nullptr, nullptr},
      {"CUSTOMENU", 24, 80, "( ) Code Page 850 (European)", "In addition to basic Zelkon,", "select Custom Options:"},
      {"CUSTOMENU", 43, 132, "( ) Code Page 850 (European)", "In addition to basic Zelkon,", "select Custom Options:"},
      {"NETWORKMENU", 43, 132, "( ) Code Page 850 (European)", "DOS Screen Capture Fonts", "( ) US Fonts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " " + std::to_string(c.cols) + "x" + std::to_string(c.rows));
    zktest::PtyOptions o;
    o.argv = {std::string(ZK_BINARY_DIR) + "/bin/rcview", c.dialog};
    o.env = {{"ZKMEDIA_UI", "tui"}};
    o.rows = c.rows;
    o.cols = c.cols;
    zktest::Pty pty(o);
    ASSERT_TRUE(pty.WaitForText("[ Cancel ]")) << pty.screen().Text();
    pty.Settle(std::chrono::milliseconds(100));
    const zktest::Screen& s = pty.screen();
    EXPECT_TRUE(s.Contains(c.whole)) << s.Text();
    if (c.upper) {
      EXPECT_EQ(s.Find(c.upper).first + 1, s.Find(c.lower).first) << s.Text();
    }
    pty.Send(keys::kEscape);
    EXPECT_EQ(pty.Wait(), 1);
  }
}

}  // namespace
