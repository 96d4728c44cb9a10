// curses drawing of the elements. Everything is drawn on stdscr in order,
// bottom to top; curses sends only what changed.
#include "host/ui/tui_draw.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>

#include "host/ui/tui_hints.h"
#include "host/ui/tui_text.h"

namespace host::ui::tui {
namespace {

// Without colours every pair becomes A_NORMAL, so parts that must stand out, the caption and the
// hint line, add A_REVERSE themselves. The pairs must have been set up with init_pair before
// drawing.
attr_t Pair(int n) { return has_colors() ? COLOR_PAIR(n) : A_NORMAL; }
attr_t BackdropAttr() { return Pair(1); }
attr_t DialogAttr() { return Pair(2); }
attr_t CaptionAttr() { return Pair(3) | A_BOLD | (has_colors() ? A_NORMAL : A_REVERSE); }
attr_t HintAttr() { return Pair(3) | (has_colors() ? A_NORMAL : A_REVERSE); }
// The rows the 640x480 screen takes: all but the status and hint lines.
int ScreenRows() { return Scale(COLS, LINES).screenRows(); }

// Puts text at a cell, cut at column `limit` (exclusive) and at the screen.
void Put(int row, int col, const std::string& text, attr_t attr, int limit = -1) {
  // Text is placed one byte to a cell and clipped on all sides. A start left of the screen loses
  // its first characters: "abcd" at column -2 shows "cd" from column 0.
  if (row < 0 || row >= LINES) return;
  if (limit < 0 || limit > COLS) limit = COLS;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c < 0) continue;
    if (c >= limit) break;
    PutCharacter(row, c, text[i], attr);
  }
}

// Both ends are inclusive. Cells off the screen are skipped, so a rectangle may hang over an edge.
void Fill(const CellRect& r, attr_t attr) {
  for (int row = r.row; row <= r.bottom(); ++row)
    for (int col = r.col; col <= r.right(); ++col)
      if (row >= 0 && row < LINES && col >= 0 && col < COLS) mvaddch(row, col, ' ' | attr);
}

void Frame(const CellRect& r, attr_t attr) {
  // Below two rows or columns the corners would fall on each other, so nothing is drawn.
  if (r.rows < 2 || r.cols < 2) return;
  auto at = [&](int row, int col, chtype ch) {
    if (row >= 0 && row < LINES && col >= 0 && col < COLS) mvaddch(row, col, ch | attr);
  };
  for (int col = r.col + 1; col < r.right(); ++col) {
    at(r.row, col, ACS_HLINE);
    at(r.bottom(), col, ACS_HLINE);
  }
  for (int row = r.row + 1; row < r.bottom(); ++row) {
    at(row, r.col, ACS_VLINE);
    at(row, r.right(), ACS_VLINE);
  }
  at(r.row, r.col, ACS_ULCORNER);
  at(r.row, r.right(), ACS_URCORNER);
  at(r.bottom(), r.col, ACS_LLCORNER);
  at(r.bottom(), r.right(), ACS_LRCORNER);
}

// A window's box: the caption bar with its system-menu box, and the border.
void Window(const CellRect& box, const std::string& title) {
  // The order matters: the fill clears what lies beneath, the border goes on it, and the caption
  // bar then covers the border's top row.
  Fill(box, DialogAttr());
  Frame(CellRect{box.row, box.col, box.rows, box.cols}, DialogAttr());
  CellRect bar{box.row, box.col, 1, box.cols};
  Fill(bar, CaptionAttr());
  Put(box.row, box.col, "[-]", CaptionAttr(), box.col + box.cols);
  // Leaves out the three cells of "[-]" and one at the right. In a box of 30 columns the width is
  // 26, so a title of 10 characters starts at box.col + 3 + 8; a longer one is cut at its end.
  int width = box.cols - 4;
  std::string t = title.size() > static_cast<std::size_t>(std::max(0, width)) ? title.substr(0, std::max(0, width)) : title;
  int col = box.col + 3 + std::max(0, (width - static_cast<int>(t.size())) / 2);
  Put(box.row, col, t, CaptionAttr(), box.right() + 1);
}

// The system menu: in menu mode its box in the caption in reverse; open,
// under the caption's left corner, Move (greyed) and Close with its key
// (greyed where Close does nothing), the highlighted one in reverse.
void DrawSystemMenu(const CellRect& box, const SystemMenuView& menu) {
  // Menu mode stands out of the caption: reversed where the caption has
  // colours, plain where the caption itself is reversed.
  if (menu.selected) Put(box.row, box.col, "[-]", has_colors() ? DialogAttr() | A_REVERSE : A_NORMAL, box.col + box.cols);
  if (!menu.open) {
    curs_set(0);
    return;
  }
  // Four rows are two items and the border. The 16 inner columns split into 9 for the item's name
  // and 7 for its key, which the two resize calls below pad with blanks so that the highlight
  // covers the full row.
  CellRect r{box.row + 1, box.col, 4, 18};
  Fill(r, DialogAttr());
  Frame(r, DialogAttr());
  const char* items[] = {"Move", "Close"};
  const char* keys[] = {"", "Alt+F4"};
  for (int i = 0; i < 2; ++i) {
    bool enabled = i == 1 && menu.closeEnabled;
    attr_t a = DialogAttr() | (enabled ? A_NORMAL : A_DIM) | (menu.highlighted == i ? A_REVERSE : A_NORMAL);
    std::string text = std::string(" ") + items[i];
    text.resize(static_cast<std::size_t>(r.cols - 2 - 7), ' ');
    text += keys[i];
    text.resize(static_cast<std::size_t>(r.cols - 2), ' ');
    Put(r.row + 1 + i, r.col + 1, text, a, r.right());
    // mvchgat changes the attributes of a cell already written, so it must follow Put. The column
    // skips the border and the leading blank to reach the item's first letter.
    if (enabled) mvchgat(r.row + 1 + i, r.col + 2, 1, a | A_UNDERLINE, has_colors() ? 2 : 0, nullptr);
  }
  move(r.row + 1 + menu.highlighted, r.col + 2);
  curs_set(0);
}

}  // namespace

// Must be drawn first, since it erases the whole screen. With a null `frameTitle` no caption bar
// is drawn and the top row stays backdrop.
void DrawBackdrop(const std::string* frameTitle, const std::string& status, const std::vector<std::string>& hints) {
  curs_set(0);
  // Set before erase, which fills the window with the current background.
  bkgdset(' ' | BackdropAttr());
  erase();
  Fill(CellRect{0, 0, LINES, COLS}, BackdropAttr());
  if (frameTitle) {
    Fill(CellRect{0, 0, 1, COLS}, CaptionAttr());
    int col = std::max(0, (COLS - static_cast<int>(frameTitle->size())) / 2);
    Put(0, col, *frameTitle, CaptionAttr());
  }
  Scale scale(COLS, LINES);
  Fill(CellRect{scale.statusRow(), 0, 1, COLS}, BackdropAttr());
  Put(scale.statusRow(), 1, status, BackdropAttr() | A_BOLD, COLS - 1);
  Fill(CellRect{scale.hintRow(), 0, 1, COLS}, HintAttr());
  Put(scale.hintRow(), 0, HintLine(hints, COLS), HintAttr());
}

// Only the top dialog may place the cursor, show its system menu or use `editScroll`, which
// carries the scroll position of the focused edit field from one redraw to the next. A null
// `editScroll` means that each redraw starts from scroll 0.
void DrawDialog(const DialogView& view, bool top, EditScroll* editScroll) {
  Scale scale(COLS, LINES);
  // `layout.controls` runs parallel to `view.controls`; the loop below reads both with one index.
  DialogLayout layout = LayoutDialog(view, scale);
  Window(layout.box, view.title);
  // Used as an exclusive limit, so controls are cut before they can overwrite the border.
  int limit = layout.box.right();  // the right border
  int cursorRow = -1, cursorCol = -1;
  bool cursorShown = false;
  // Boxes first, so labels that sit on a frame's top line stand on it.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < view.controls.size(); ++i) {
      const ControlView& c = view.controls[i];
      const ControlCell& cell = layout.controls[i];
      bool box = c.kind == ControlKind::kBlackFrame || c.kind == ControlKind::kGroupBox;
      // Pass 0 takes only the boxes, pass 1 everything else.
      if (!c.visible || box != (pass == 0)) continue;
      bool focused = c.focused;
      attr_t base = DialogAttr() | (c.enabled ? A_NORMAL : A_DIM);
      if (box) {
        CellRect r{cell.row, cell.col, cell.height, std::min(cell.width, limit - cell.col)};
        Frame(r, DialogAttr());
        if (!cell.text.empty()) Put(cell.row, cell.col + 1, cell.text, base, std::min(limit, r.right()));
        continue;
      }
      if (c.kind == ControlKind::kEdit) {
        int scroll = 0;
        // The stored scroll counts only for the same control of the same dialog; after a focus
        // change the field starts from 0 again.
        bool kept = top && focused && editScroll && editScroll->resource == view.resource && editScroll->id == c.id;
        if (kept) scroll = editScroll->scroll;
        int caret = focused ? c.caret : 0;
        // EditWindow gets the scroll by pointer, so the value it leaves there, not the one passed
        // in, is stored and used to place the selection and the caret.
        std::string shown = EditWindow(c.text, caret, cell.width, &scroll);
        if (top && focused && editScroll) *editScroll = EditScroll{view.resource, c.id, scroll};
        // Padded to the field's width so that the underline marks the whole field, even an empty
        // one.
        shown.resize(static_cast<std::size_t>(std::max(0, cell.width)), ' ');
        Put(cell.row, cell.col, shown, base | A_UNDERLINE, limit);
        if (focused) {
          // The selection, where it shows, in reverse.
          int lo = std::min(c.anchor, c.caret) - scroll, hi = std::max(c.anchor, c.caret) - scroll;
          // The selection is clipped to the visible part. With anchor 2, caret 6 and scroll 3, lo
          // is -1 and hi is 3, so cells 0 to 2 are reversed.
          for (int k = std::max(0, lo); k < std::min(hi, cell.width); ++k)
            if (cell.col + k < limit)
              mvchgat(cell.row, cell.col + k, 1, base | A_UNDERLINE | A_REVERSE, has_colors() ? 2 : 0, nullptr);
          cursorRow = cell.row;
          cursorCol = cell.col + (caret - scroll);
          cursorShown = true;
        }
        continue;
      }
      bool button = c.kind == ControlKind::kPushButton || c.kind == ControlKind::kDefPushButton;
      // A label is clipped to its control (the layout cut its text already).
      int end = button ? limit : std::min(limit, cell.col + cell.width);
      Put(cell.row, cell.col, cell.text, base, end);
      if (focused) {
        // The focus shows on the text itself, as Windows' dotted rectangle.
        int from = cell.col;
        if (c.kind == ControlKind::kRadioButton || c.kind == ControlKind::kCheckBox ||
            c.kind == ControlKind::kAutoCheckBox)
          from = cell.col + 4;
        // For radio buttons and check boxes `from` skips the first four cells, so the mark in
        // front of the label is not reversed.
        for (int col = from; col < cell.col + static_cast<int>(cell.text.size()) && col < limit; ++col)
          mvchgat(cell.row, col, 1, base | A_REVERSE, has_colors() ? 2 : 0, nullptr);
        cursorRow = cell.row;
        cursorCol = cell.cursorCol;
      }
      // Comes after the focus highlight. mvchgat replaces a cell's attributes rather than adding
      // to them, so the reverse of a focused control is given again here.
      if (c.enabled && cell.mnemonicCol >= 0 && cell.mnemonicCol < limit) {
        attr_t a = (focused && c.kind != ControlKind::kStaticText) ? A_REVERSE : A_NORMAL;
        mvchgat(cell.row, cell.mnemonicCol, 1, base | a | A_UNDERLINE, has_colors() ? 2 : 0, nullptr);
      }
    }
  }
  // The menu lies over the controls and is therefore drawn last. Returning here keeps the cursor
  // hidden, as DrawSystemMenu left it.
  if (top && (view.systemMenu.open || view.systemMenu.selected)) {
    DrawSystemMenu(layout.box, view.systemMenu);
    return;
  }
  // cursorRow is still -1 when no control has the focus. The cursor is made visible only in an
  // edit field; elsewhere it is placed but hidden.
  if (top && cursorRow >= 0 && cursorCol >= 0) {
    move(cursorRow, std::min(cursorCol, COLS - 1));
    curs_set(cursorShown ? 1 : 0);
  }
}

// Sizes the box from its contents: the text is wrapped first, then the button line is built, and
// only then are the box's width and position known.
void DrawMessage(const MessageView& message) {
  const char* icon = nullptr;
  switch (IconOf(message)) {
    case MessageIcon::kExclamation: icon = "!"; break;
    case MessageIcon::kInformation: icon = "i"; break;
    case MessageIcon::kQuestion: icon = "?"; break;
    case MessageIcon::kNone: break;
  }
  int iconCols = icon ? 5 : 0;  // " (!) "
  // Four cells on each side and the icon are taken off, within 20 to 64. With an icon, 80 columns
  // give min(67, 64) = 64, and 60 columns give 47.
  int maxText = std::max(20, std::min(COLS - 8 - iconCols, 64));
  std::vector<std::string> lines = WrapText(message.text, maxText);
  int maxLines = std::max(1, ScreenRows() - 6);
  // A message too tall for the screen loses its last lines, so that the button row still fits.
  if (static_cast<int>(lines.size()) > maxLines) lines.resize(static_cast<std::size_t>(maxLines));
  int textCols = 0;
  for (const std::string& l : lines) textCols = std::max(textCols, static_cast<int>(l.size()));
  std::string buttonsLine;
  std::vector<int> buttonCols;
  for (const MessageButtonView& b : message.buttons) {
    if (!buttonsLine.empty()) buttonsLine += "  ";
    // Remembers where each button starts in the line, so the focus and the mnemonics can be found
    // again once the line is centred.
    buttonCols.push_back(static_cast<int>(buttonsLine.size()));
    buttonsLine += PushButtonText(b.label, false);
  }
  // The widest of text with icon, buttons and title decides, but never under 24. The box adds 4
  // for the border and a blank on each side: 30 columns of text and an icon give 35, and a box of
  // 39.
  int inner = std::max({textCols + iconCols, static_cast<int>(buttonsLine.size()),
                        static_cast<int>(message.title.size()) + 4, 24});
  CellRect box;
  box.cols = std::min(COLS, inner + 4);
  // The five extra rows are the caption, a blank row on each side of the text, the buttons and the
  // bottom border. Two lines of text make seven rows, with the buttons in the sixth.
  box.rows = std::min(ScreenRows(), static_cast<int>(lines.size()) + 5);
  box.row = (ScreenRows() - box.rows) / 2;
  box.col = (COLS - box.cols) / 2;
  Window(box, message.title);
  attr_t a = DialogAttr();
  int limit = box.right();
  if (icon) Put(box.row + 2, box.col + 2, std::string("(") + icon + ")", a | A_BOLD, limit);
  for (std::size_t i = 0; i < lines.size(); ++i)
    Put(box.row + 2 + static_cast<int>(i), box.col + 2 + iconCols, lines[i], a, limit);
  int buttonsRow = box.bottom() - 1;
  int buttonsCol = box.col + (box.cols - static_cast<int>(buttonsLine.size())) / 2;
  Put(buttonsRow, buttonsCol, buttonsLine, a, limit);
  // With no buttons the clamp below would get an upper bound of -1, under its lower one, which
  // std::clamp does not allow.
  if (message.buttons.empty()) return;
  int focus = std::clamp(message.focus, 0, static_cast<int>(message.buttons.size()) - 1);
  const MessageButtonView& f = message.buttons[static_cast<std::size_t>(focus)];
  int fc = buttonsCol + buttonCols[static_cast<std::size_t>(focus)];
  mvchgat(buttonsRow, fc, static_cast<int>(PushButtonText(f.label, false).size()), a | A_REVERSE,
          has_colors() ? 2 : 0, nullptr);
  // Only a button with a mnemonic has its letter underlined (OK and Cancel
  // have none).
  for (std::size_t i = 0; i < message.buttons.size(); ++i) {
    if (message.buttons[i].mnemonic == 0) continue;
    // The letter to underline is two cells into the button's text.
    int col = buttonsCol + buttonCols[i] + 2;
    attr_t fa = static_cast<int>(i) == focus ? A_REVERSE : A_NORMAL;
    mvchgat(buttonsRow, col, 1, a | fa | A_UNDERLINE, has_colors() ? 2 : 0, nullptr);
  }
  move(buttonsRow, fc + 2);
  curs_set(0);
  if (message.systemMenu.open || message.systemMenu.selected) DrawSystemMenu(box, message.systemMenu);
}

void DrawGauge(const GaugeView& gauge) {
  const CopyProgress& p = gauge.progress;
  CellRect box;
  box.cols = std::min(COLS, 60);
  box.rows = std::min(ScreenRows(), 9);
  box.row = (ScreenRows() - box.rows) / 2;
  box.col = (COLS - box.cols) / 2;
  Window(box, gauge.title.empty() ? std::string("Copying Files") : gauge.title);
  attr_t a = DialogAttr();
  int limit = box.right();
  int left = box.col + 2;
  int width = box.cols - 4;
  Put(box.row + 2, left, "Copying: " + p.file, a, limit);
  char line[128];
  // Counts the file being copied, not those finished, and stops at the total: after 14 of 14 it
  // still says 14. A total of 0 gives 1.
  const int file = std::min(p.filesDone + 1, std::max(p.filesTotal, 1));
  // "of" a total only where the total holds every byte to come.
  if (p.filesUnsized == 0 && p.bytesDone <= p.bytesTotal) {
    std::snprintf(line, sizeof line, "%llu of %llu bytes, file %d of %d",
                  static_cast<unsigned long long>(p.bytesDone), static_cast<unsigned long long>(p.bytesTotal), file,
                  p.filesTotal);
  } else {
    std::snprintf(line, sizeof line, "%llu bytes, file %d of %d", static_cast<unsigned long long>(p.bytesDone), file,
                  p.filesTotal);
  }
  Put(box.row + 3, left, line, a, limit);
  int percent = GaugePercent(p);
  // The 7 columns kept back are the two brackets and the five of " 100%". A width of 56 leaves a
  // bar of 49, and 50 percent fills 24 of it, rounded down. The percentage must lie within 0 to
  // 100, as both repeat counts are cast to size_t.
  int barCols = std::max(1, width - 7);
  int filled = barCols * percent / 100;
  std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                    std::string(static_cast<std::size_t>(barCols - filled), '.') + "]";
  std::snprintf(line, sizeof line, " %3d%%", percent);
  Put(box.row + 5, left, bar + line, a, limit);
  std::string cancel = PushButtonText("Cancel", false);
  int col = box.col + (box.cols - static_cast<int>(cancel.size())) / 2;
  Put(box.bottom() - 1, col, cancel, a | A_REVERSE, limit);
  curs_set(0);
  if (p.systemMenu.open || p.systemMenu.selected) DrawSystemMenu(box, p.systemMenu);
}

// Avoids the box layout altogether, so it can draw on a terminal of any size. The plain background
// is set before erase to remove the backdrop's colour.
void DrawTooSmall(int cols, int rows) {
  curs_set(0);
  bkgdset(' ');
  erase();
  char text[200];
  std::snprintf(text, sizeof text,
                "The terminal is %dx%d. This program needs at least %dx%d: "
                "make the window larger, or press Escape to quit.",
                cols, rows, kMinCols, kMinRows);
  // The text is wrapped to the current width but to no fewer than 10 columns; lines below the last
  // row are dropped.
  std::vector<std::string> lines = WrapText(text, std::max(10, COLS - 2));
  for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < LINES; ++i) Put(static_cast<int>(i), 0, lines[i], A_BOLD);
}

// The drawing functions only change curses' copy of the screen; nothing reaches the terminal until
// this is called.
void Show() { refresh(); }

void Beep() { beep(); }

}  // namespace host::ui::tui
