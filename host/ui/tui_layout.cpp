// Scaling of the 640x480 screen and the dialog units to terminal cells, and
// the texts of the controls.
#include "host/ui/tui_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace host::ui::tui {
namespace {

constexpr int kScreenWidthPx = 640;
constexpr int kScreenHeightPx = 480;
constexpr int kPxPerUnit = 2;  // dialog units of the system font, across and down

bool IsBox(ControlKind kind) { return kind == ControlKind::kBlackFrame || kind == ControlKind::kGroupBox; }

}  // namespace

Label ParseLabel(const std::string& raw) {
  Label label;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '&' && i + 1 < raw.size()) {
      ++i;
      if (raw[i] != '&' && label.mnemonicIndex < 0) {
        label.mnemonicIndex = static_cast<int>(label.text.size());
        label.mnemonic = static_cast<char>(std::toupper(static_cast<unsigned char>(raw[i])));
      }
      label.text += raw[i];
      continue;
    }
    if (c == '&') continue;  // a lone trailing marker shows nothing
    label.text += c;
  }
  return label;
}

int Scale::Col(int px) const {
  // Floor division that also holds for pixels left of or above the screen.
  long long n = static_cast<long long>(px) * screenCols_;
  long long q = n / kScreenWidthPx;
  if (n % kScreenWidthPx != 0 && n < 0) --q;
  return static_cast<int>(q);
}

int Scale::Row(int py) const {
  long long n = static_cast<long long>(py) * screenRows();
  long long q = n / kScreenHeightPx;
  if (n % kScreenHeightPx != 0 && n < 0) --q;
  return static_cast<int>(q);
}

double Scale::ExactRow(int py) const { return static_cast<double>(py) * screenRows() / kScreenHeightPx; }

std::string PushButtonText(const std::string& label, bool isDefault) {
  return isDefault ? "[[ " + label + " ]]" : "[ " + label + " ]";
}

std::string CheckMark(ControlKind kind, int checkState) {
  if (kind == ControlKind::kRadioButton) return checkState ? "(*)" : "( )";
  if (checkState == 2) return "[-]";
  return checkState ? "[X]" : "[ ]";
}

std::string EditWindow(const std::string& text, int cursor, int width, int* scroll) {
  if (width <= 0) return {};
  int len = static_cast<int>(text.size());
  cursor = std::clamp(cursor, 0, len);
  int s = std::clamp(*scroll, 0, len);
  // The cursor stands on a cell of its own, so the window ends one short of
  // the width when the cursor is past the last character.
  s = std::min(s, std::max(0, len + 1 - width));  // no blank tail while text is hidden
  if (cursor < s) s = cursor;
  if (cursor >= s + width) s = cursor - width + 1;
  *scroll = s;
  return text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(width));
}

namespace {

// One thing that needs a row: a control's text, or a frame's top or bottom
// line. `key` orders them as the template does, in half dialog units so
// that a bottom line (the last unit the frame covers) comes before a
// control that starts where the frame ends.
struct RowNeed {
  int key = 0;
  double exact = 0;  // where the scale puts it, in rows
  bool line = false; // a frame's line (breaks a run of controls)
  bool label = false;  // a static text
  int end = 0;         // where it ends in the template, in half units
};

// Consecutive needs with one key share a row: a level.
struct Level {
  int key = 0;
  double exact = 0;
  bool line = false;
  bool label = false;  // every need of it is a static text
  int end = 0;
  int row = 0;
  bool inRun = false;  // placed with a run of equal steps
};

// Rows for the levels, top to bottom: each below the one before, at its
// scaled place or as near below it as the order allows; a run of three or
// more control levels at equal template steps gets equal row steps.
void AssignRows(std::vector<Level>& levels) {
  const int n = static_cast<int>(levels.size());
  auto step = [&](int i) { return levels[static_cast<std::size_t>(i + 1)].key - levels[static_cast<std::size_t>(i)].key; };
  // The last level of the run of equal steps that starts at i (i itself
  // when there is no run of at least two steps).
  auto runEnd = [&](int i) {
    if (levels[static_cast<std::size_t>(i)].line) return i;
    int j = i;
    while (j + 1 < n && !levels[static_cast<std::size_t>(j + 1)].line && step(j) == step(i)) ++j;
    return j >= i + 2 ? j : i;
  };
  std::vector<bool> placed(static_cast<std::size_t>(n), false);
  int previous = -1;
  int i = 0;
  while (i < n) {
    Level& first = levels[static_cast<std::size_t>(i)];
    int j = runEnd(i);
    if (j > i) {
      int start = placed[static_cast<std::size_t>(i)]
                      ? first.row
                      : std::max(previous + 1, static_cast<int>(std::floor(first.exact)));
      double ideal = (levels[static_cast<std::size_t>(j)].exact - first.exact) / (j - i);
      int d = std::max(1, static_cast<int>(std::lround(ideal)));
      for (int k = i; k <= j; ++k) {
        levels[static_cast<std::size_t>(k)].row = start + (k - i) * d;
        levels[static_cast<std::size_t>(k)].inRun = true;
        placed[static_cast<std::size_t>(k)] = true;
      }
      previous = levels[static_cast<std::size_t>(j)].row;
      // The run's last level may begin the next run.
      i = runEnd(j) > j ? j : j + 1;
      continue;
    }
    if (!placed[static_cast<std::size_t>(i)]) {
      first.row = std::max(previous + 1, static_cast<int>(std::floor(first.exact)));
      placed[static_cast<std::size_t>(i)] = true;
    }
    previous = first.row;
    ++i;
  }
  // A text that stands close above what follows it in the template (less
  // than a line of text between them: a label over its field, the lines of
  // a heading) stays on the row just above it, however the scale spreads
  // the rows. Bottom to top, so a heading's lines close up in turn.
  constexpr int kTextLine = 2 * 8;  // the system font's height, in half units
  for (int k = n - 2; k >= 0; --k) {
    Level& above = levels[static_cast<std::size_t>(k)];
    const Level& below = levels[static_cast<std::size_t>(k + 1)];
    if (above.label && !above.inRun && below.key - above.end < kTextLine) above.row = std::max(above.row, below.row - 1);
  }
}

// The frame whose top line the label crosses, as a group label drawn over
// a black frame does; -1 for none.
int FrameCaptioned(const std::vector<ControlView>& controls, std::size_t label) {
  const ControlView& c = controls[label];
  if (c.kind != ControlKind::kStaticText) return -1;
  for (std::size_t b = 0; b < controls.size(); ++b) {
    const ControlView& f = controls[b];
    if (!IsBox(f.kind)) continue;
    if (c.y <= f.y && f.y < c.y + c.cy && c.x >= f.x && c.x < f.x + f.cx) return static_cast<int>(b);
  }
  return -1;
}

bool IsPush(ControlKind kind) { return kind == ControlKind::kPushButton || kind == ControlKind::kDefPushButton; }

// The push button with the double border: the focused one while a push
// button has the focus, else the default one (-1 for none), as Windows
// draws it.
int HeavyButton(const std::vector<ControlView>& controls) {
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].focused && controls[i].visible && IsPush(controls[i].kind)) return static_cast<int>(i);
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i].kind == ControlKind::kDefPushButton) return static_cast<int>(i);
  return -1;
}

// The layout at one scale, and whether a text had to be cut or the box is
// wider than the terminal.
struct Attempt {
  DialogLayout layout;
  bool cut = false;
  bool tooWide = false;
};

Attempt LayoutAt(const DialogView& view, const Scale& scale) {
  Attempt attempt;
  DialogLayout& out = attempt.layout;
  const std::vector<ControlView>& controls = view.controls;
  const std::size_t count = controls.size();
  auto colOf = [&](int du) { return scale.Col(du * kPxPerUnit); };

  // The client area as large as the program made the dialog, rounded up.
  int clientCols = std::max(1, scale.Col(std::max(0, view.cx) - 1) + 1);
  int clientRows = std::max(1, scale.Row(std::max(0, view.cy) - 1) + 1);

  // Rows. Each control's text (or a frame's two lines) needs one; a
  // frame's caption shares the frame's top line.
  std::vector<int> caption(count, -1);
  std::vector<RowNeed> needs;
  std::vector<std::pair<int, int>> needOf(count, {-1, -1});  // per control: text or top line, bottom line
  for (std::size_t i = 0; i < count; ++i) {
    const ControlView& c = controls[i];
    if (IsBox(c.kind)) {
      needOf[i] = {static_cast<int>(needs.size()), static_cast<int>(needs.size()) + 1};
      needs.push_back(RowNeed{2 * c.y, scale.ExactRow(c.y * kPxPerUnit), true});
      needs.push_back(RowNeed{2 * (c.y + c.cy) - 1, scale.ExactRow((c.y + c.cy) * kPxPerUnit - 1), true});
      continue;
    }
    caption[i] = FrameCaptioned(controls, i);
    if (caption[i] >= 0) continue;  // placed with its frame
    needOf[i].first = static_cast<int>(needs.size());
    // Single-line controls stand on the row of their vertical centre,
    // where Windows draws their text.
    needs.push_back(RowNeed{2 * c.y, scale.ExactRow(c.y * kPxPerUnit + c.cy * kPxPerUnit / 2), false,
                            c.kind == ControlKind::kStaticText, 2 * (c.y + c.cy)});
  }
  std::vector<int> order(needs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return needs[static_cast<std::size_t>(a)].key < needs[static_cast<std::size_t>(b)].key;
  });
  std::vector<Level> levels;
  std::vector<int> levelOf(needs.size(), 0);
  for (int n : order) {
    const RowNeed& need = needs[static_cast<std::size_t>(n)];
    if (levels.empty() || levels.back().key != need.key) {
      levels.push_back(Level{need.key, need.exact, need.line, need.label, need.end});
    } else {
      levels.back().exact = std::min(levels.back().exact, need.exact);
      levels.back().line = levels.back().line || need.line;
      levels.back().label = levels.back().label && need.label;
      levels.back().end = std::max(levels.back().end, need.end);
    }
    levelOf[static_cast<std::size_t>(n)] = static_cast<int>(levels.size()) - 1;
  }
  AssignRows(levels);
  auto rowOfNeed = [&](int n) { return levels[static_cast<std::size_t>(levelOf[static_cast<std::size_t>(n)])].row; };

  out.controls.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const ControlView& c = controls[i];
    ControlCell& cell = out.controls[i];
    if (IsBox(c.kind)) {
      cell.row = rowOfNeed(needOf[i].first);
      cell.height = rowOfNeed(needOf[i].second) - cell.row + 1;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (IsBox(controls[i].kind)) continue;
    out.controls[i].row = caption[i] >= 0 ? out.controls[static_cast<std::size_t>(caption[i])].row
                                          : rowOfNeed(needOf[i].first);
  }

  // Columns and texts.
  const int heavyButton = HeavyButton(controls);
  for (std::size_t i = 0; i < count; ++i) {
    const ControlView& c = controls[i];
    ControlCell& cell = out.controls[i];
    Label label = ParseLabel(c.text);
    int left = colOf(c.x);
    int right = std::max(left, scale.Col((c.x + c.cx) * kPxPerUnit - 1));
    cell.col = left;
    cell.width = right - left + 1;
    if (IsBox(c.kind)) {
      if (c.kind == ControlKind::kGroupBox && !label.text.empty()) {
        // The caption between the corners of its top line.
        cell.text = label.text.substr(0, static_cast<std::size_t>(std::max(0, cell.width - 2)));
        attempt.cut = attempt.cut || (c.visible && cell.text.size() < label.text.size());
        if (label.mnemonicIndex >= 0 && label.mnemonicIndex < static_cast<int>(cell.text.size()))
          cell.mnemonicCol = cell.col + 1 + label.mnemonicIndex;
      }
    } else {
      switch (c.kind) {
        case ControlKind::kPushButton:
        case ControlKind::kDefPushButton: {
          // Each button keeps room for the double border, which moves
          // between the buttons with the focus; its label stays put.
          bool heavy = static_cast<int>(i) == heavyButton;
          int reserved = static_cast<int>(PushButtonText(label.text, true).size());
          int centre = (left + right + 1) / 2;
          int start = std::max(0, centre - reserved / 2);
          cell.text = PushButtonText(label.text, heavy);
          cell.col = heavy ? start : start + 1;
          cell.width = static_cast<int>(cell.text.size());
          if (label.mnemonicIndex >= 0) cell.mnemonicCol = start + 3 + label.mnemonicIndex;
          cell.cursorCol = start + 3;
          break;
        }
        case ControlKind::kRadioButton:
        case ControlKind::kCheckBox:
        case ControlKind::kAutoCheckBox:
          cell.text = CheckMark(c.kind, c.checkState) + " " + label.text;
          if (label.mnemonicIndex >= 0) cell.mnemonicCol = cell.col + 4 + label.mnemonicIndex;
          cell.cursorCol = cell.col + 1;
          break;
        case ControlKind::kEdit:
          cell.text = c.text;  // an edit shows its text as it is, '&' included
          cell.cursorCol = cell.col;
          break;
        case ControlKind::kIcon:
          cell.text = "(i)";
          break;
        default: {
          cell.text = label.text;
          // Centred and right-aligned texts within their control's width.
          int room = cell.width - static_cast<int>(cell.text.size());
          if (room > 0 && c.align == 1) cell.col += room / 2;
          if (room > 0 && c.align == 2) cell.col += room;
          if (label.mnemonicIndex >= 0) cell.mnemonicCol = cell.col + label.mnemonicIndex;
          break;
        }
      }
    }
  }
  // A label reaches right to the first frame line or control on its row
  // (or the client area's edge) and is clipped there, so it never runs over
  // a frame.
  for (std::size_t i = 0; i < count; ++i) {
    const ControlView& c = controls[i];
    ControlCell& cell = out.controls[i];
    if (IsBox(c.kind) || c.kind == ControlKind::kEdit || c.kind == ControlKind::kPushButton ||
        c.kind == ControlKind::kDefPushButton)
      continue;
    int limit = std::max(clientCols, cell.col + cell.width);
    for (std::size_t j = 0; j < count; ++j) {
      if (j == i || !controls[j].visible) continue;
      const ControlCell& other = out.controls[j];
      if (IsBox(controls[j].kind)) {
        if (cell.row < other.row || cell.row > other.row + other.height - 1) continue;
        int frameRight = other.col + other.width - 1;
        for (int line : {other.col, frameRight})
          if (line > cell.col) limit = std::min(limit, line);
      } else if (other.row == cell.row && other.col > cell.col) {
        limit = std::min(limit, other.col);
      }
    }
    cell.width = std::max(0, limit - cell.col);
    // A text that fills its room to the line after it reads as cut too:
    // the columns widen until a blank is left.
    if (c.visible && !cell.text.empty() && static_cast<int>(cell.text.size()) >= cell.width) attempt.cut = true;
    if (static_cast<int>(cell.text.size()) > cell.width) cell.text.resize(static_cast<std::size_t>(cell.width));
    if (cell.mnemonicCol >= cell.col + static_cast<int>(cell.text.size())) cell.mnemonicCol = -1;
  }

  for (std::size_t i = 0; i < count; ++i) {
    const ControlCell& cell = out.controls[i];
    if (!controls[i].visible) continue;
    int used = IsBox(controls[i].kind) || controls[i].kind == ControlKind::kEdit
                   ? cell.width
                   : std::min(cell.width, static_cast<int>(cell.text.size()));
    if (IsPush(controls[i].kind) && static_cast<int>(i) != heavyButton) ++used;  // the room kept for the double border
    clientCols = std::max(clientCols, cell.col + used);
    clientRows = std::max(clientRows, cell.row + cell.height);
  }

  // The box: caption row and borders around the client area, on the screen
  // above the status line.
  CellRect box;
  box.row = scale.Row(view.y);
  box.col = scale.Col(view.x);
  box.rows = clientRows + 2;
  box.cols = clientCols + 2;
  attempt.tooWide = box.cols > scale.cols();
  if (scale.widened()) {
    // Widened: centred where the proportional box would be.
    Scale proportional(scale.cols(), scale.rows());
    box.col = proportional.Col(view.x + view.cx / 2) - box.cols / 2;
  }
  box.rows = std::min(box.rows, scale.screenRows());
  box.cols = std::min(box.cols, scale.cols());
  box.row = std::clamp(box.row, 0, scale.screenRows() - box.rows);
  box.col = std::clamp(box.col, 0, scale.cols() - box.cols);
  out.box = box;
  out.clientRow = box.row + 1;
  out.clientCol = box.col + 1;
  for (ControlCell& cell : out.controls) {
    cell.row += out.clientRow;
    cell.col += out.clientCol;
    if (cell.mnemonicCol >= 0) cell.mnemonicCol += out.clientCol;
    if (cell.cursorCol >= 0) cell.cursorCol += out.clientCol;
  }
  return attempt;
}

}  // namespace

DialogLayout LayoutDialog(const DialogView& view, const Scale& scale) {
  Attempt best = LayoutAt(view, Scale(scale.cols(), scale.rows()));
  // A text cut short widens the columns beyond the proportional scale, as
  // far as the terminal's width allows; the rows stay as they are.
  for (int screenCols = scale.cols() + 1; best.cut && screenCols <= 2 * scale.cols(); ++screenCols) {
    Attempt wider = LayoutAt(view, Scale(scale.cols(), scale.rows(), screenCols));
    if (wider.tooWide) break;
    best = std::move(wider);
  }
  return best.layout;
}

std::vector<std::string> WrapText(const std::string& text, int maxWidth) {
  std::vector<std::string> lines;
  maxWidth = std::max(1, maxWidth);
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    // Break at the last blank that keeps the line within the width; a word
    // longer than the width is cut.
    while (static_cast<int>(para.size()) > maxWidth) {
      std::size_t cut = para.rfind(' ', static_cast<std::size_t>(maxWidth));
      if (cut == std::string::npos || cut == 0) {
        lines.push_back(para.substr(0, static_cast<std::size_t>(maxWidth)));
        para.erase(0, static_cast<std::size_t>(maxWidth));
      } else {
        lines.push_back(para.substr(0, cut));
        para.erase(0, cut + 1);
      }
    }
    lines.push_back(para);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace host::ui::tui
