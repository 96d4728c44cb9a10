// Where the text front end puts things: the 640x480 screen and the dialog
// units of the templates scaled to the terminal's cells, and the texts the
// controls show. Pure computation, so it can be tested without a terminal.
#pragma once

#include <string>
#include <vector>

#include "host/ui/frontend.h"

namespace host::ui::tui {

// The smallest terminal the front end draws on.
inline constexpr int kMinCols = 80;
inline constexpr int kMinRows = 24;
// The rows at the bottom of the terminal that are not the 640x480 screen:
// the status line and, below it, the key-hint line.
inline constexpr int kStatusRows = 2;

struct CellRect {
  int row = 0, col = 0, rows = 0, cols = 0;
  int bottom() const { return row + rows - 1; }
  int right() const { return col + cols - 1; }
};

// A control's text with its '&' markers taken out: "&Full Install" shows
// "Full Install" with the mnemonic 'F' at index 0; "&&" shows one '&'.
struct Label {
  std::string text;
  int mnemonicIndex = -1;  // index in `text`, -1 for none
  char mnemonic = 0;       // upper case, 0 for none
};
Label ParseLabel(const std::string& raw);

// Screen pixels to cells for a terminal of `cols` x `rows`. The 640x480
// screen takes every column and the rows above the status line; widened,
// its 640 pixels take `screenCols` columns instead (more than the
// terminal has), for dialogs whose texts would be cut.
class Scale {
 public:
  Scale(int cols, int rows, int screenCols = 0)
      : cols_(cols), rows_(rows), screenCols_(screenCols > 0 ? screenCols : cols) {}
  int Col(int px) const;  // the cell column that holds pixel column px
  int Row(int py) const;  // the cell row that holds pixel row py
  // Pixel row py in rows, with its fraction (where equal steps are kept).
  double ExactRow(int py) const;
  int cols() const { return cols_; }  // the terminal's
  bool widened() const { return screenCols_ != cols_; }
  int rows() const { return rows_; }  // the terminal's
  int screenRows() const { return rows_ > kStatusRows ? rows_ - kStatusRows : rows_; }
  int statusRow() const { return screenRows(); }
  int hintRow() const { return rows_ - 1; }

 private:
  int cols_, rows_, screenCols_;
};

// What one control looks like on the terminal.
struct ControlCell {
  int row = 0;        // the row of its text (boxes: the top row)
  int col = 0;        // the first column of its text (boxes: the left column)
  int width = 0;      // columns the control may use
  int height = 1;     // boxes: rows from top to bottom border
  std::string text;   // what it shows, marks included: "(*) Full Install"
  int mnemonicCol = -1;  // column of the mnemonic letter, -1 for none
  int cursorCol = -1;    // where the terminal cursor goes when it has the focus
};

struct DialogLayout {
  CellRect box;       // the whole dialog: caption row, borders, client area
  int clientRow = 0;  // cell of the client area's origin
  int clientCol = 0;
  std::vector<ControlCell> controls;  // one per control of the view, same order
};

// The marks a control shows ahead of or around its text.
std::string PushButtonText(const std::string& label, bool isDefault);
std::string CheckMark(ControlKind kind, int checkState);  // "( )", "(*)", "[ ]", "[X]", "[-]"

// The visible part of an edit field's text: the window of `width`
// characters that keeps the cursor in view, starting at `*scroll` (updated).
std::string EditWindow(const std::string& text, int cursor, int width, int* scroll);

// Lays the dialog out on a terminal of scale `scale`: the box where the
// program put the dialog, grown so that every control fits and moved back
// onto the screen when it would stand out of it.
//
// Rows follow the template's y: a control lower in the template is on a
// lower row, controls at different y never share a row (those at the same
// y, as OK and Cancel, do), a frame's lines have rows of their own with
// its controls between them, and a run of controls at equal steps (the
// install options) keeps equal steps. A label that crosses a frame's top
// line is the frame's caption and sits on that line. A control's text is
// clipped to its control, which reaches right to the next frame line or
// control on its row (cells are coarser than the font); push buttons are
// as wide as their label in its marks, the focused push button (else the
// default one) in the double ones. A text that stands just above the
// next control in the template (a label over its field) is on the row
// just above it. Where a text would be cut, the columns are widened
// beyond the proportional scale, up to the terminal's width, and the box
// stays centred where it was.
DialogLayout LayoutDialog(const DialogView& view, const Scale& scale);

// A message box: its text wrapped into lines no wider than `maxWidth`.
std::vector<std::string> WrapText(const std::string& text, int maxWidth);

}  // namespace host::ui::tui
