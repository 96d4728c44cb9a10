// A program in a pseudo-terminal and a small xterm screen model: cursor
// moves, erasing, inserting and deleting, scroll regions, the alternate
// screen, attributes and the line-drawing character set that curses uses.
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// Runs a program on a pseudo-terminal and keeps a model of the screen it draws. Pty builds the
// environment and forks the program; its PtyTerminal holds the descriptors, and Pump reads a piece
// of output, keeps the raw bytes and feeds them to Screen. Screen's state machine separates text
// from escape sequences and changes the cells. Nothing is read in the background, so the waiting
// calls pump until their condition holds, the time is up or the output ends.
extern char** environ;

namespace zktest {
namespace {

// Splits the parameters of a control sequence after dropping a leading private mark. Empty ones
// get the default, so "5;;7" with default 0 gives 5, 0, 7. The result is padded to count, which
// lets callers index that far unchecked, and may be longer.
std::vector<int> Params(const std::string& p, std::size_t count, int defaultValue) {
  std::vector<int> out;
  std::string s = p;
  if (!s.empty() && (s[0] == '?' || s[0] == '>' || s[0] == '!')) s.erase(0, 1);
  std::size_t start = 0;
  // The test is <= so that a trailing semicolon still gives a last, empty parameter.
  while (start <= s.size()) {
    std::size_t semi = s.find(';', start);
    std::string part = s.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    out.push_back(part.empty() ? defaultValue : std::atoi(part.c_str()));
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  while (out.size() < count) out.push_back(defaultValue);
  return out;
}

// The line-drawing set read as the ASCII that tests look for.
char32_t LineDrawing(char32_t c) {
  switch (c) {
    case 'q': return '-';
    case 'x': return '|';
    case 'l': case 'k': case 'm': case 'j': case 't': case 'u': case 'v': case 'w': case 'n': return '+';
    case 'a': return '#';
    case '`': return '*';
    case '~': return 'o';
    default: return c;
  }
}

// The lines and corners a wide curses may write as Unicode instead.
char32_t BoxDrawing(char32_t c) {
  switch (c) {
    case 0x2500: return '-';
    case 0x2502: return '|';
    case 0x250C: case 0x2510: case 0x2514: case 0x2518: case 0x251C: case 0x2524: case 0x252C: case 0x2534:
    case 0x253C: return '+';
    default: return c;
  }
}

// Encodes one character in one to four bytes by its size; U+FFFD, for example, becomes EF BF BD.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

Screen::Screen(int rows, int cols) : rows_(rows), cols_(cols) {
  cells_.assign(static_cast<std::size_t>(rows), std::vector<Cell>(static_cast<std::size_t>(cols)));
  // Both ends of the scroll region are inclusive and count from 0.
  bottom_ = rows - 1;
}

// Cuts or pads the visible cells at the right and bottom and makes the scroll region the whole
// screen again. The other screen keeps its old size until Csi switches to it.
void Screen::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  cells_.resize(static_cast<std::size_t>(rows));
  for (auto& r : cells_) r.resize(static_cast<std::size_t>(cols));
  top_ = 0;
  bottom_ = rows - 1;
  row_ = std::min(row_, rows - 1);
  col_ = std::min(col_, cols - 1);
  pendingWrap_ = false;
}

const Screen::Cell& Screen::At(int row, int col) const {
  return cells_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col));
}

// Gives one character per cell, trailing cells included. The text can have more bytes than the row
// has columns when a character is not ASCII.
std::string Screen::Row(int row) const {
  std::string s;
  for (const Cell& c : cells_.at(static_cast<std::size_t>(row))) AppendUtf8(c.ch, &s);
  return s;
}

std::string Screen::Text() const {
  std::string s;
  for (int r = 0; r < rows_; ++r) s += Row(r) + "\n";
  return s;
}

// Looks at each row by itself, so a text that runs on into the next row is not found. The result
// is row and column from 0, or -1, -1. A two-byte character before the match moves the byte offset
// by 2 but the column by 1.
std::pair<int, int> Screen::Find(std::string_view text) const {
  for (int r = 0; r < rows_; ++r) {
    const std::string row = Row(r);
    std::size_t at = row.find(text);
    if (at == std::string::npos) continue;
    // Cells before it: the bytes that start a character.
    int col = 0;
    for (std::size_t i = 0; i < at; ++i)
      if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
    return {r, col};
  }
  return {-1, -1};
}

// Clears in reading order with both ends included. From 2,5 to 23,79 on a 24x80 screen this is row
// 2 from column 5 on and all of rows 3 to 23. Cleared cells are default cells and do not take the
// pen's attributes.
void Screen::Clear(int fromRow, int fromCol, int toRow, int toCol) {
  for (int r = fromRow; r <= toRow; ++r) {
    if (r < 0 || r >= rows_) continue;
    int c0 = r == fromRow ? fromCol : 0;
    int c1 = r == toRow ? toCol : cols_ - 1;
    for (int c = std::max(0, c0); c <= std::min(c1, cols_ - 1); ++c) cells_[r][c] = Cell{};
  }
}

// Removes the region's top row and puts a blank one at its bottom, n times. With top 1 and bottom
// 3, rows 2 and 3 become 1 and 2, row 3 is blank, and row 4 is back where it was.
void Screen::ScrollUp(int top, int bottom, int n) {
  for (int k = 0; k < n; ++k) {
    cells_.erase(cells_.begin() + top);
    cells_.insert(cells_.begin() + bottom, std::vector<Cell>(static_cast<std::size_t>(cols_)));
  }
}

void Screen::ScrollDown(int top, int bottom, int n) {
  for (int k = 0; k < n; ++k) {
    cells_.erase(cells_.begin() + bottom);
    cells_.insert(cells_.begin() + top, std::vector<Cell>(static_cast<std::size_t>(cols_)));
  }
}

// Scrolls only on the region's last row. Below the region the cursor moves down and stops at the
// last row of the screen. The column is left as it is.
void Screen::LineFeed() {
  if (row_ == bottom_) ScrollUp(top_, bottom_, 1);
  else if (row_ < rows_ - 1) ++row_;
}

// Decodes UTF-8 one byte at a time, keeping the unfinished character in members so that it may be
// split between two reads. E2 94 80 builds up as 2, 0x94, 0x2500, which Put then shows as '-'.
void Screen::PutByte(unsigned char byte) {
  if (byte < 0x80) {
    pendingBytes_ = 0;
    Put(byte);
    return;
  }
  if ((byte & 0xC0) == 0x80) {
    if (pendingBytes_ == 0) {
      // A continuation byte with no character begun is shown as the replacement character.
      Put(0xFFFD);
      return;
    }
    pendingChar_ = (pendingChar_ << 6) | (byte & 0x3F);
    if (--pendingBytes_ == 0) Put(pendingChar_);
    return;
  }
  if (pendingBytes_ > 0) Put(0xFFFD);  // the one before was cut short
  if ((byte & 0xE0) == 0xC0) pendingChar_ = byte & 0x1F, pendingBytes_ = 1;
  else if ((byte & 0xF0) == 0xE0) pendingChar_ = byte & 0x0F, pendingBytes_ = 2;
  else if ((byte & 0xF8) == 0xF0) pendingChar_ = byte & 0x07, pendingBytes_ = 3;
  else { pendingBytes_ = 0; Put(0xFFFD); }
}

void Screen::Put(char32_t ch) {
  // A character in the last column leaves the cursor there, and the wrap waits for the next one.
  // On 80 columns the 81st character goes to column 0 of the next row, and a full bottom row does
  // not scroll until then.
  if (pendingWrap_) {
    pendingWrap_ = false;
    col_ = 0;
    LineFeed();
  }
  ch = lineDrawing_ ? LineDrawing(ch) : BoxDrawing(ch);
  Cell cell = pen_;
  cell.ch = ch;
  // Taken after the wrap, which may have changed the row.
  auto& line = cells_[static_cast<std::size_t>(row_)];
  if (insert_) {
    line.insert(line.begin() + col_, cell);
    // Dropping the last cell keeps the row at its width.
    line.pop_back();
  } else {
    line[static_cast<std::size_t>(col_)] = cell;
  }
  lastPrinted_ = ch;
  if (col_ == cols_ - 1) pendingWrap_ = true;
  else ++col_;
}

// Carries out one control sequence from its final byte and raw parameters. Positions arrive
// counted from 1 and are stored from 0, so "3;10" with H gives row 2, column 9.
void Screen::Csi(char final, const std::string& params) {
  bool priv = !params.empty() && params[0] == '?';
  std::vector<int> p = Params(params, 2, 0);
  // A missing or zero count means 1.
  auto n1 = [&](std::size_t i) { return std::max(1, p[i]); };
  // Keeps the cursor on the screen after a move, and a move also cancels a waiting wrap.
  auto clampCursor = [&] {
    row_ = std::clamp(row_, 0, rows_ - 1);
    col_ = std::clamp(col_, 0, cols_ - 1);
    pendingWrap_ = false;
  };
  auto& line = cells_[static_cast<std::size_t>(row_)];
  switch (final) {
    case 'H': case 'f': row_ = n1(0) - 1; col_ = n1(1) - 1; clampCursor(); break;
    case 'A': row_ -= n1(0); clampCursor(); break;
    case 'B': row_ += n1(0); clampCursor(); break;
    case 'C': col_ += n1(0); clampCursor(); break;
    case 'D': col_ -= n1(0); clampCursor(); break;
    case 'G': case '`': col_ = n1(0) - 1; clampCursor(); break;
    case 'd': row_ = n1(0) - 1; clampCursor(); break;
    case 'J':
      if (p[0] == 0) Clear(row_, col_, rows_ - 1, cols_ - 1);
      else if (p[0] == 1) Clear(0, 0, row_, col_);
      else Clear(0, 0, rows_ - 1, cols_ - 1);
      break;
    case 'K':
      if (p[0] == 0) Clear(row_, col_, row_, cols_ - 1);
      else if (p[0] == 1) Clear(row_, 0, row_, col_);
      else Clear(row_, 0, row_, cols_ - 1);
      break;
    case 'X': Clear(row_, col_, row_, std::min(cols_ - 1, col_ + n1(0) - 1)); break;
    case 'P':
      // Each cell taken out is replaced by a blank at the end, so the rest shifts left and the
      // width stays.
      for (int k = 0; k < n1(0); ++k) {
        line.erase(line.begin() + col_);
        line.push_back(Cell{});
      }
      break;
    case '@':
      for (int k = 0; k < n1(0); ++k) {
        line.insert(line.begin() + col_, Cell{});
        line.pop_back();
      }
      break;
    // Lines are inserted and deleted between the cursor's row and the region's bottom; with the
    // cursor outside the region nothing happens.
    case 'L': if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, n1(0)); break;
    case 'M': if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, n1(0)); break;
    case 'S': ScrollUp(top_, bottom_, n1(0)); break;
    case 'T': ScrollDown(top_, bottom_, n1(0)); break;
    case 'r': {
      std::vector<int> q = Params(params, 2, 0);
      top_ = q[0] > 0 ? q[0] - 1 : 0;
      // "3;20" gives rows 2 to 19. A missing bottom means the last row, and a larger one is cut to
      // it.
      bottom_ = q[1] > 0 ? std::min(q[1], rows_) - 1 : rows_ - 1;
      row_ = 0;
      col_ = 0;
      pendingWrap_ = false;
      break;
    }
    case 'b':
      // The stored character is already mapped, and the mapped signs map to themselves, so Put can
      // take it again.
      for (int k = 0; k < n1(0); ++k) Put(lastPrinted_);
      break;
    case 'm': {
      std::vector<int> q = Params(params, 1, 0);
      // One sequence may set several attributes, as "1;7" does bold and reverse. No parameters at
      // all count as a single 0, the reset.
      for (int v : q) {
        switch (v) {
          case 0: pen_ = Cell{}; break;
          case 1: pen_.bold = true; break;
          case 2: pen_.dim = true; break;
          case 4: pen_.underline = true; break;
          case 7: pen_.reverse = true; break;
          case 22: pen_.bold = pen_.dim = false; break;
          case 24: pen_.underline = false; break;
          case 27: pen_.reverse = false; break;
          default: break;  // colours and the rest
        }
      }
      break;
    }
    case 'h': case 'l': {
      bool on = final == 'h';
      for (int v : Params(params, 1, 0)) {
        if (priv && (v == 1049 || v == 1047 || v == 47)) {
          // A repeated request is ignored, as a second swap would bring back the wrong screen.
          if (on != alternate_) {
            if (on) {
              savedRow_ = row_;
              savedCol_ = col_;
            }
            std::swap(cells_, other_);
            // The screen swapped in may be unused so far or date from before a resize. With
            // another row count it starts blank; otherwise only its width is adjusted.
            if (cells_.size() != static_cast<std::size_t>(rows_)) {
              cells_.assign(static_cast<std::size_t>(rows_), std::vector<Cell>(static_cast<std::size_t>(cols_)));
            }
            for (auto& r : cells_) r.resize(static_cast<std::size_t>(cols_));
            alternate_ = on;
            if (on) Clear(0, 0, rows_ - 1, cols_ - 1);
            else {
              row_ = savedRow_;
              col_ = savedCol_;
              // The screen may have shrunk since the position was saved.
              clampCursor();
            }
          }
        } else if (priv && v == 25) {
          cursorVisible_ = on;
        } else if (!priv && v == 4) {
          insert_ = on;
        }
      }
      break;
    }
    default: break;  // reports, window operations and the like
  }
}

// The state outlives the call, so a sequence cut by the end of one read goes on with the next.
void Screen::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    unsigned char u = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::kText:
        if (u == 0x1b) {
          pendingBytes_ = 0;
          state_ = State::kEsc;
        }
        else if (u == '\r') { col_ = 0; pendingWrap_ = false; }
        else if (u == '\n' || u == 0x0b || u == 0x0c) { pendingWrap_ = false; LineFeed(); }
        else if (u == 0x08) { if (col_ > 0) --col_; pendingWrap_ = false; }
        else if (u == '\t') { col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8); pendingWrap_ = false; }
        else if (u >= 0x20 && u != 0x7f) PutByte(u);
        break;
      case State::kEsc:
        // Most of these sequences end with this byte, so text is the next state unless a case
        // below chooses a longer one.
        state_ = State::kText;
        switch (ch) {
          case '[': state_ = State::kCsi; params_.clear(); break;
          case '(': case ')': case '*': case '+': state_ = State::kCharset; charsetSlot_ = ch; break;
          case ']': state_ = State::kOsc; break;
          case '7': savedRow_ = row_; savedCol_ = col_; break;
          case '8': row_ = savedRow_; col_ = savedCol_; pendingWrap_ = false; break;
          // Moves up a row, or at the region's top scrolls the region down instead.
          case 'M': if (row_ == top_) ScrollDown(top_, bottom_, 1); else if (row_ > 0) --row_; break;
          case 'D': LineFeed(); break;
          case 'E': col_ = 0; LineFeed(); break;
          case 'c': *this = Screen(rows_, cols_); break;
          default: break;  // keypad modes and the like
        }
        break;
      case State::kCharset:
        // Only the set named after '(' is followed; the other slots are read and ignored. '0'
        // turns line drawing on and any other letter turns it off.
        if (charsetSlot_ == '(') lineDrawing_ = ch == '0';
        state_ = State::kText;
        break;
      case State::kCsi:
        // Bytes in this range end the sequence and the rest are collected. ESC [ ? 2 5 l arrives
        // in Csi as 'l' with "?25" and hides the cursor.
        if (u >= 0x40 && u <= 0x7e) {
          state_ = State::kText;
          Csi(ch, params_);
        } else {
          params_ += ch;
        }
        break;
      case State::kOsc:
        // The text of these sequences is dropped up to BEL or ESC backslash.
        if (u == 0x07) state_ = State::kText;
        else if (u == 0x1b) state_ = State::kOscEsc;
        break;
      case State::kOscEsc:
        state_ = ch == '\\' ? State::kText : State::kOsc;
        break;
    }
  }
}

PtyTerminal::PtyTerminal(int rows, int cols) : screen_(rows, cols) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // After a failure both descriptors are -1, and the other methods test for that.
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) master_ = slave_ = -1;
}

// Takes over a master that is already open; the destructor closes it.
PtyTerminal::PtyTerminal(int master, int rows, int cols) : master_(master), screen_(rows, cols) {}

PtyTerminal::~PtyTerminal() {
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// While a descriptor of the program side is open here, reading the master does not report the end,
// even when the program has gone.
void PtyTerminal::CloseProgramSide() {
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

// A write may take only part of the keys, so it goes on with the rest; an error other than an
// interruption drops what is left.
void PtyTerminal::Send(std::string_view keys) {
  if (master_ < 0) return;
  while (!keys.empty()) {
    ssize_t n = write(master_, keys.data(), keys.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Waits for output and reads at most one buffer of it. False means that no more can come; true
// also covers a timeout, so it does not promise new bytes.
bool PtyTerminal::Pump(int timeoutMs) {
  if (master_ < 0) return false;
  struct pollfd p {master_, POLLIN, 0};
  int r = poll(&p, 1, timeoutMs);
  if (r <= 0) return true;
  char buf[4096];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) {
    if (n < 0 && errno == EINTR) return true;
    return false;  // every program side closed (EIO), or the end
  }
  std::string_view chunk(buf, static_cast<std::size_t>(n));
  output_.append(chunk);
  screen_.Feed(chunk);
  return true;
}

// The condition is tested before the clock, so what is already on the screen counts even with a
// limit of zero. When the output ends it is tested one last time.
bool PtyTerminal::WaitFor(const std::function<bool(const Screen&)>& ready, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!ready(screen_)) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (!Pump(50)) return ready(screen_);
  }
  return true;
}

bool PtyTerminal::WaitForOutput(std::string_view bytes, std::size_t from, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  // Searches the collected output again each time, so a match split between two reads is found.
  while (output_.find(bytes, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= end || !Pump(50)) return output_.find(bytes, from) != std::string::npos;
  }
  return true;
}

bool PtyTerminal::WaitForText(std::string_view text, std::chrono::milliseconds limit) {
  return WaitFor([&](const Screen& s) { return s.Contains(text); }, limit);
}

// All the texts must be on the screen at the same moment.
bool PtyTerminal::WaitForAll(std::initializer_list<std::string_view> texts, std::chrono::milliseconds limit) {
  return WaitFor(
      [&](const Screen& s) {
        for (std::string_view text : texts)
          if (!s.Contains(text)) return false;
        return true;
      },
      limit);
}

// Reads for the whole given time, unless the output ends; new output does not start the time
// again.
void PtyTerminal::Settle(std::chrono::milliseconds quiet) {
  auto end = std::chrono::steady_clock::now() + quiet;
  while (std::chrono::steady_clock::now() < end)
    if (!Pump(20)) break;
}

void PtyTerminal::Resize(int rows, int cols) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  screen_.Resize(rows, cols);
  // The kernel tells the program of a new size with SIGWINCH.
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);
}

// Closing the master hangs up the terminal for the program. Later calls to Send and Pump see -1
// and do nothing.
void PtyTerminal::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

struct termios PtyTerminal::Modes() const {
  struct termios t {};
  if (master_ >= 0) tcgetattr(master_, &t);
  else if (slave_ >= 0) tcgetattr(slave_, &t);
  return t;
}

Pty::Pty(const PtyOptions& options) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  // The environment: ours without what says what the terminal is or how
  // the virtual PC looks, then the test's own.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    std::string name = v.substr(0, v.find('='));
    if (name == "LINES" || name == "COLUMNS" || name == "TERM" || name == "TERMCAP" || name == "LC_ALL" ||
        name.rfind("ZKMEDIA_", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back("TERM=" + options.term);
  // The C locale unless the test asks for another.
  bool ownLocale = false;
  for (const auto& [name, value] : options.env) ownLocale = ownLocale || name == "LC_ALL";
  if (!ownLocale) env.push_back("LC_ALL=C");
  for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
  // These pointers lead into the strings of env, which must not change from here on.
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = options.argv;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int master = -1;
  // The child gets the new terminal as its controlling terminal and its standard input, output and
  // error. The argument lists are built before, so the child only has to change directory and
  // start the program.
  pid_ = forkpty(&master, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
    // There is no PATH search, so the first argument has to be a path. If the start fails, the
    // child ends with 127, as in a shell.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Made even when the fork failed, so that calls through term_ find a terminal that does nothing.
  term_ = std::make_unique<PtyTerminal>(pid_ < 0 ? -1 : master, options.rows, options.cols);
}

Pty::~Pty() {
  // A status means the child has been waited for and its number may belong to another process, so
  // it is not signalled again. Otherwise it is killed and waited for, leaving no zombie.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
  }
}

void Pty::Signal(int sig) {
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

// Gives the exit code, or 128 plus the signal, so 137 after SIGKILL, and nothing when the time
// runs out. The status is kept for later calls.
std::optional<int> Pty::Wait(std::chrono::milliseconds limit) {
  if (status_ || pid_ <= 0) return status_;
  auto end = std::chrono::steady_clock::now() + limit;
  // Once the output has ended Pump returns at once, and the sleep below keeps this from being a
  // busy loop.
  while (true) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      term_->Settle(std::chrono::milliseconds(50));  // what it wrote last
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    // Keep reading, or a program with much to write would wait for us.
    if (!term_->Pump(20)) usleep(20000);
  }
}

}  // namespace zktest
