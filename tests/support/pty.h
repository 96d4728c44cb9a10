// Test support: a program run in a pseudo-terminal of a given size, fed
// keys as a person types them, with a screen model of what it drew (enough
// of an xterm to read curses output back as rows of text).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zktest {

// The keys as an xterm in keypad mode sends them.
namespace keys {
inline constexpr const char* kTab = "\t";
inline constexpr const char* kShiftTab = "\x1b[Z";
inline constexpr const char* kUp = "\x1bOA";
inline constexpr const char* kDown = "\x1bOB";
inline constexpr const char* kRight = "\x1bOC";
inline constexpr const char* kLeft = "\x1bOD";
inline constexpr const char* kHome = "\x1bOH";
inline constexpr const char* kEnd = "\x1bOF";
inline constexpr const char* kEnter = "\r";
inline constexpr const char* kEscape = "\x1b";
inline constexpr const char* kBackspace = "\x7f";
inline constexpr const char* kDelete = "\x1b[3~";
inline constexpr const char* kF10 = "\x1b[21~";
inline constexpr const char* kAltF4 = "\x1b[1;3S";
inline std::string Alt(char c) { return std::string("\x1b") + c; }
}  // namespace keys

// A screen of rows x cols cells fed with terminal output, decoded as UTF-8
// (rows read back as UTF-8, one character a cell).
class Screen {
 public:
  struct Cell {
    char32_t ch = U' ';
    bool bold = false, dim = false, underline = false, reverse = false;
  };

  Screen(int rows, int cols);
  void Feed(std::string_view bytes);
  void Resize(int rows, int cols);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  std::string Row(int row) const;  // trailing blanks kept, in UTF-8
  std::string Text() const;        // every row, '\n' after each
  const Cell& At(int row, int col) const;
  // The first cell where `text` (UTF-8) starts, as row and column of
  // cells; {-1, -1} when it is not shown.
  std::pair<int, int> Find(std::string_view text) const;
  bool Contains(std::string_view text) const { return Find(text).first >= 0; }
  bool alternateScreen() const { return alternate_; }
  bool cursorVisible() const { return cursorVisible_; }
  int cursorRow() const { return row_; }
  int cursorCol() const { return col_; }

 private:
  void Put(char32_t ch);
  void PutByte(unsigned char byte);  // UTF-8, a byte at a time
  void Csi(char final, const std::string& params);
  void Clear(int fromRow, int fromCol, int toRow, int toCol);
  void ScrollUp(int top, int bottom, int n);
  void ScrollDown(int top, int bottom, int n);
  void LineFeed();

  int rows_, cols_;
  std::vector<std::vector<Cell>> cells_;
  int row_ = 0, col_ = 0;
  bool pendingWrap_ = false;
  Cell pen_;
  bool lineDrawing_ = false;
  bool insert_ = false;
  char charsetSlot_ = '(';
  std::vector<std::vector<Cell>> other_;  // the screen not shown (normal or alternate)
  int top_ = 0, bottom_ = 0;  // scroll region
  int savedRow_ = 0, savedCol_ = 0;
  bool alternate_ = false;
  bool cursorVisible_ = true;
  char32_t lastPrinted_ = U' ';
  char32_t pendingChar_ = 0;  // a UTF-8 character under way
  int pendingBytes_ = 0;      // continuation bytes it still needs
  // Parser state across Feed calls.
  enum class State { kText, kEsc, kCsi, kCharset, kOsc, kOscEsc } state_ = State::kText;
  std::string params_;
};

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is the binary's path
  std::vector<std::pair<std::string, std::string>> env;  // on top of a clean copy of ours
  std::string cwd;  // empty: ours
  int rows = 24, cols = 80;
  std::string term = "xterm";
};

// The terminal side of a pseudo-terminal pair: what is written to the
// other side lands on the screen model; keys are sent as typed.
class PtyTerminal {
 public:
  // A new pair of the given size, the other side's fd kept open for the
  // caller (for a program run in this process).
  PtyTerminal(int rows, int cols);
  // Takes over the master of a pair made elsewhere (forkpty).
  PtyTerminal(int master, int rows, int cols);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  int program() const { return slave_; }  // the fd a program uses as its terminal (first constructor)
  void Send(std::string_view keys);
  // Reads what the program writes until `ready` holds or `limit` passes
  // (a guard against a hang, not a measure of speed).
  bool WaitFor(const std::function<bool(const Screen&)>& ready,
               std::chrono::milliseconds limit = std::chrono::seconds(20));
  bool WaitForText(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Until every one of the texts is on the screen (drawing may come in pieces).
  bool WaitForAll(std::initializer_list<std::string_view> texts,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Until `bytes` stand in the output written from offset `from` on (a
  // beep, say, which the screen does not show).
  bool WaitForOutput(std::string_view bytes, std::size_t from,
                     std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Reads for a while, for output that may or may not come.
  void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300));
  void Resize(int rows, int cols);  // the kernel tells the program (SIGWINCH)
  void HangUp();                    // closes this side: the program's terminal goes away
  void CloseProgramSide();          // closes the fd kept for the program
  // The terminal's modes as the program left them.
  struct termios Modes() const;
  bool Pump(int timeoutMs);  // false at the end of the output

  const Screen& screen() const { return screen_; }
  const std::string& output() const { return output_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  Screen screen_;
  std::string output_;
};

class Pty {
 public:
  explicit Pty(const PtyOptions& options);  // starts the program
  ~Pty();  // kills it if it still runs
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool started() const { return pid_ > 0; }
  void Send(std::string_view keys) { term_->Send(keys); }
  bool WaitFor(const std::function<bool(const Screen&)>& ready,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return term_->WaitFor(ready, limit);
  }
  bool WaitForText(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return term_->WaitForText(text, limit);
  }
  bool WaitForAll(std::initializer_list<std::string_view> texts,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return term_->WaitForAll(texts, limit);
  }
  bool WaitForOutput(std::string_view bytes, std::size_t from,
                     std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return term_->WaitForOutput(bytes, from, limit);
  }
  void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300)) { term_->Settle(quiet); }
  void Resize(int rows, int cols) { term_->Resize(rows, cols); }
  void HangUp() { term_->HangUp(); }
  void Signal(int sig);

  // The exit status (0-255), or 128+signal when a signal ended it; nullopt
  // when it has not ended within `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

  struct termios Modes() const { return term_->Modes(); }
  const Screen& screen() const { return term_->screen(); }
  const std::string& output() const { return term_->output(); }

 private:
  pid_t pid_ = -1;
  std::unique_ptr<PtyTerminal> term_;
  std::optional<int> status_;
};

}  // namespace zktest
