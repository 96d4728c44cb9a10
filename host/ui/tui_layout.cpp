// Scaling of the 640x480 screen and the dialog units to terminal cells, and
// the texts of the controls.
#include "host/ui/tui_layout.h"

#include <algorithm>
#include <cctype>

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
  long long n = static_cast<long long>(px) * cols_;
  long long q = n / kScreenWidthPx;
  if (n % kScreenWidthPx != 0 && n < 0) --q;
  return static_cast<int>(q);
}

int Scale::Row(int py) const {
  long long n = static_cast<long long>(py) * rows_;
  long long q = n / kScreenHeightPx;
  if (n % kScreenHeightPx != 0 && n < 0) --q;
  return static_cast<int>(q);
}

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

DialogLayout LayoutDialog(const DialogView& view, const Scale& scale) {
  DialogLayout out;
  // Dialog units to cells, relative to the client area's origin.
  auto colOf = [&](int du) { return scale.Col(du * kPxPerUnit); };
  auto rowOf = [&](int du) { return scale.Row(du * kPxPerUnit); };

  // The client area as large as the program made the dialog, rounded up.
  int clientCols = std::max(1, scale.Col(std::max(0, view.cx) - 1) + 1);
  int clientRows = std::max(1, scale.Row(std::max(0, view.cy) - 1) + 1);

  for (const ControlView& c : view.controls) {
    ControlCell cell;
    Label label = ParseLabel(c.text);
    int left = colOf(c.x);
    int right = std::max(left, scale.Col((c.x + c.cx) * kPxPerUnit - 1));
    cell.col = left;
    cell.width = right - left + 1;
    if (IsBox(c.kind)) {
      cell.row = rowOf(c.y);
      int bottom = scale.Row((c.y + c.cy) * kPxPerUnit - 1);
      cell.height = std::max(2, bottom - cell.row + 1);
      if (c.kind == ControlKind::kGroupBox && !label.text.empty()) {
        cell.text = label.text;
        cell.mnemonicCol = label.mnemonicIndex < 0 ? -1 : cell.col + 1 + label.mnemonicIndex;
      }
    } else {
      // Single-line controls stand on the row of their vertical centre,
      // where Windows draws their text.
      cell.row = scale.Row(c.y * kPxPerUnit + c.cy * kPxPerUnit / 2);
      switch (c.kind) {
        case ControlKind::kPushButton:
        case ControlKind::kDefPushButton: {
          bool def = c.kind == ControlKind::kDefPushButton;
          cell.text = PushButtonText(label.text, def);
          int prefix = def ? 3 : 2;
          int centre = (left + right + 1) / 2;
          cell.col = std::max(0, centre - static_cast<int>(cell.text.size()) / 2);
          cell.width = static_cast<int>(cell.text.size());
          if (label.mnemonicIndex >= 0) cell.mnemonicCol = cell.col + prefix + label.mnemonicIndex;
          cell.cursorCol = cell.col + prefix;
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
      // Texts may run past their control up to the client edge, as the
      // terminal's cells are coarser than the font's.
      if (c.kind != ControlKind::kEdit) cell.width = std::max(cell.width, static_cast<int>(cell.text.size()));
    }
    if (c.visible) {
      clientCols = std::max(clientCols, cell.col + cell.width);
      clientRows = std::max(clientRows, cell.row + cell.height);
    }
    out.controls.push_back(cell);
  }

  // The box: caption row and borders around the client area.
  CellRect box;
  box.row = scale.Row(view.y);
  box.col = scale.Col(view.x);
  box.rows = clientRows + 2;
  box.cols = clientCols + 2;
  box.rows = std::min(box.rows, scale.rows());
  box.cols = std::min(box.cols, scale.cols());
  box.row = std::clamp(box.row, 0, scale.rows() - box.rows);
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
  return out;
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
