// curses set-up and tear-down with the terminal restored on every way out.
// The restore that runs in a signal handler uses only write() and
// tcsetattr(), both safe there, with bytes prepared while the terminal is
// taken; that state is process-wide because signals are. The signals that
// stop a run (SIGINT, SIGTERM, SIGHUP, SIGQUIT) are the process's stop
// handling's (host/dos/stop_signals.h), which runs this restore first; the
// other signals that end a process restore here and then go on as before.
#include "host/ui/tui_terminal.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/dos/stop/stop_signals.h"
#include "host/ui/code_page.h"

namespace host::ui::tui {
namespace {

namespace stop = host::dos::stop;

// Signals whose default is to end the process, besides the stop signals.
constexpr int kFatalSignals[] = {SIGABRT, SIGALRM, SIGBUS,  SIGFPE,  SIGILL,  SIGPIPE,   SIGPROF,
                                 SIGSEGV, SIGSYS,  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM};
constexpr int kFatalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

struct Saved {
  std::atomic<bool> active{false};
  int ttyFd = -1;
  int outFd = -1;
  bool haveModes = false;
  struct termios modes {};
  char leave[256] = {};  // bytes that take the terminal out of full-screen mode
  std::size_t leaveLen = 0;
  struct sigaction before[kFatalCount] {};
  bool handled[kFatalCount] = {};
  bool handlersInstalled = false;
  bool atexitRegistered = false;
};
Saved g_saved;

void AppendCap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  std::size_t n = std::strlen(s);
  // Padding marks ($<5>) mean nothing written raw; drop them.
  for (std::size_t i = 0; i < n && g_saved.leaveLen + 1 < sizeof g_saved.leave; ++i) {
    if (s[i] == '$' && i + 1 < n && s[i + 1] == '<') {
      while (i < n && s[i] != '>') ++i;
      continue;
    }
    g_saved.leave[g_saved.leaveLen++] = s[i];
  }
}

// Safe in a signal handler.
void RestoreRaw() {
  if (!g_saved.active.exchange(false)) return;
  if (g_saved.leaveLen) {
    ssize_t ignored = write(g_saved.outFd, g_saved.leave, g_saved.leaveLen);
    (void)ignored;
  }
  if (g_saved.haveModes) tcsetattr(g_saved.ttyFd, TCSANOW, &g_saved.modes);
}

// Restores the terminal, then lets the signal do what it did before: the
// disposition from before goes back, and the signal is raised again (it
// arrives when this handler returns). A fault the processor raised is not
// raised again: returning repeats the faulting instruction, which meets
// the old disposition (a sanitizer's report, or the default end).
void OnFatalSignal(int sig, siginfo_t* info, void*) {
  int saved = errno;
  RestoreRaw();
  for (int i = 0; i < kFatalCount; ++i) {
    if (kFatalSignals[i] != sig) continue;
    sigaction(sig, &g_saved.before[i], nullptr);
    g_saved.handled[i] = false;
  }
  bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info && info->si_code > 0;
  if (!fault) raise(sig);
  errno = saved;
}

// The curses code of a key the terminal's description names beyond the
// standard set (xterm's kLFT5 for Ctrl+Left); 0 when it has none.
int ExtendedKeyCode(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return 0;
  int code = key_defined(s);
  return code > 0 ? code : 0;
}

void AtExit() {
  if (g_saved.active) {
    endwin();
    RestoreRaw();
  }
}

}  // namespace

Terminal::Terminal(int inputFd, int outputFd, std::string type, bool installSignalHandlers)
    : inputFd_(inputFd), outputFd_(outputFd), type_(std::move(type)), signals_(installSignalHandlers) {}

Terminal::~Terminal() { Stop(); }

bool Terminal::Start() {
  if (started_) return true;
  if (gone_ || !isatty(inputFd_)) return false;
  // An unknown or unusable terminal type: refuse here, as curses would end
  // the process.
  const char* type = type_.empty() ? nullptr : type_.c_str();
  int err = 0;
  if (setupterm(type, outputFd_, &err) != OK) return false;
  bool addressable = tigetstr(const_cast<char*>("cup")) != nullptr && tigetstr(const_cast<char*>("cup")) != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) return false;
  int inCopy = dup(inputFd_);
  int outCopy = dup(outputFd_);
  FILE* in = inCopy >= 0 ? fdopen(inCopy, "r") : nullptr;
  FILE* out = outCopy >= 0 ? fdopen(outCopy, "w") : nullptr;
  if (!in || !out) {
    if (in) fclose(in); else if (inCopy >= 0) close(inCopy);
    if (out) fclose(out); else if (outCopy >= 0) close(outCopy);
    return false;
  }
  g_saved.ttyFd = inputFd_;
  g_saved.outFd = outputFd_;
  g_saved.haveModes = tcgetattr(inputFd_, &g_saved.modes) == 0;

  // Dispositions from before curses, so that Stop() puts them back and not
  // the handlers curses adds itself.
  if (signals_) {
    for (int i = 0; i < kFatalCount; ++i) sigaction(kFatalSignals[i], nullptr, &g_saved.before[i]);
  }
  SCREEN* screen = newterm(type, out, in);
  if (!screen) {
    fclose(in);
    fclose(out);
    return false;
  }
  set_term(screen);
  screen_ = screen;
  in_ = in;
  out_ = out;
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  wordLeftCode_ = ExtendedKeyCode("kLFT5");
  wordRightCode_ = ExtendedKeyCode("kRIT5");
  selectWordLeftCode_ = ExtendedKeyCode("kLFT6");
  selectWordRightCode_ = ExtendedKeyCode("kRIT6");
  if (has_colors()) {
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);   // backdrop
    init_pair(2, COLOR_BLACK, COLOR_WHITE);  // dialog
    init_pair(3, COLOR_WHITE, COLOR_CYAN);   // caption
  }
  g_saved.leaveLen = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) AppendCap(cap);
  g_saved.active = true;
  if (!g_saved.atexitRegistered) {
    std::atexit(AtExit);
    g_saved.atexitRegistered = true;
  }
  if (signals_) {
    stop::SetRestorer(RestoreRaw);
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kFatalCount; ++i) {
      // An ignored signal ends nothing; it stays ignored.
      g_saved.handled[i] = g_saved.before[i].sa_handler != SIG_IGN;
      if (g_saved.handled[i]) sigaction(kFatalSignals[i], &sa, nullptr);
    }
    g_saved.handlersInstalled = true;
  }
  started_ = true;
  return true;
}

void Terminal::Stop() {
  if (!started_) return;
  started_ = false;
  if (!gone()) {
    curs_set(1);
    endwin();
  }
  if (!g_saved.active.exchange(false) && g_saved.leaveLen) {
    // A signal restored the terminal already, but what was drawn after it
    // may have taken the screen again: leave full-screen mode once more.
    ssize_t ignored = write(g_saved.outFd, g_saved.leave, g_saved.leaveLen);
    (void)ignored;
  }
  if (g_saved.haveModes) tcsetattr(g_saved.ttyFd, TCSANOW, &g_saved.modes);
  if (g_saved.handlersInstalled) {
    stop::SetRestorer(nullptr);
    for (int i = 0; i < kFatalCount; ++i)
      if (g_saved.handled[i]) sigaction(kFatalSignals[i], &g_saved.before[i], nullptr);
    g_saved.handlersInstalled = false;
  }
  delscreen(static_cast<SCREEN*>(screen_));
  fclose(static_cast<FILE*>(in_));
  fclose(static_cast<FILE*>(out_));
  screen_ = in_ = out_ = nullptr;
}

// A stop signal (a hang-up among them) ends the wait as a terminal gone.
bool Terminal::gone() const { return gone_ || stop::Requested(); }

int Terminal::cols() const { return started_ ? COLS : 0; }
int Terminal::rows() const { return started_ ? LINES : 0; }

Key Terminal::Translate(int c) {
  switch (c) {
    case '\t': return Key::Of(Key::Kind::kTab);
    case KEY_BTAB: return Key::Of(Key::Kind::kBackTab);
    case KEY_UP: return Key::Of(Key::Kind::kUp);
    case KEY_DOWN: return Key::Of(Key::Kind::kDown);
    case KEY_LEFT: return Key::Of(Key::Kind::kLeft);
    case KEY_RIGHT: return Key::Of(Key::Kind::kRight);
    case KEY_HOME: return Key::Of(Key::Kind::kHome);
    case KEY_END: return Key::Of(Key::Kind::kEnd);
    case KEY_SLEFT: return Key::Shifted(Key::Kind::kLeft);
    case KEY_SRIGHT: return Key::Shifted(Key::Kind::kRight);
    case KEY_SHOME: return Key::Shifted(Key::Kind::kHome);
    case KEY_SEND: return Key::Shifted(Key::Kind::kEnd);
    case KEY_SR: return Key::Shifted(Key::Kind::kUp);
    case KEY_SF: return Key::Shifted(Key::Kind::kDown);
    case '\r': case '\n': case KEY_ENTER: return Key::Of(Key::Kind::kEnter);
    case KEY_BACKSPACE: case 127: case 8: return Key::Of(Key::Kind::kBackspace);
    case KEY_DC: return Key::Of(Key::Kind::kDelete);
    case KEY_RESIZE: return Key::Of(Key::Kind::kResize);
    case KEY_F(10): return Key::Of(Key::Kind::kF10);
    case KEY_F(52): return Key::Of(Key::Kind::kAltF4);  // xterm's Alt+F4
    case 27: {
      // Escape alone, Alt+key, or a key sent as a sequence that curses does
      // not know for this terminal: read whole, so no byte of it is typed.
      wtimeout(stdscr, kEscapeDelayMs);
      int next = wgetch(stdscr);
      if (next == KEY_F(4)) return Key::Of(Key::Kind::kAltF4);  // ESC, then F4 as curses read it
      if (next == KEY_RESIZE) {  // not a key typed with Alt: the Escape stands
        ungetch(next);
        return Key::Of(Key::Kind::kEscape);
      }
      EscapeReader reader;
      bool unread = false;
      std::optional<Key> key = reader.Feed(next == ERR ? -1 : next, &unread);
      while (!key) {
        wtimeout(stdscr, kEscapeDelayMs);
        next = wgetch(stdscr);
        key = reader.Feed(next == ERR ? -1 : next, &unread);
      }
      if (unread && next >= 128 && next <= 255) {
        // Alt and a character of the locale (ESC, then its bytes): the
        // character's mnemonic, never Escape and then the character.
        Key typed = LocaleCharacter(next);
        return typed.kind == Key::Kind::kChar ? Key::Alt(typed.ch) : typed;
      }
      if (unread) ungetch(next);
      return *key;
    }
    default:
      if (wordLeftCode_ > 0 && c == wordLeftCode_) return Key::Of(Key::Kind::kWordLeft);
      if (wordRightCode_ > 0 && c == wordRightCode_) return Key::Of(Key::Kind::kWordRight);
      if (selectWordLeftCode_ > 0 && c == selectWordLeftCode_) return Key::Shifted(Key::Kind::kWordLeft);
      if (selectWordRightCode_ > 0 && c == selectWordRightCode_) return Key::Shifted(Key::Kind::kWordRight);
      if (c >= 32 && c < 127) return Key::Char(static_cast<char>(c));
      if (c >= 128 && c < 256) return LocaleCharacter(c);
      return Key::Of(Key::Kind::kNone);
  }
}

// A byte above ASCII starts a character in the locale's encoding (a UTF-8
// 'é' is two bytes): the rest is read at once, as the terminal sent it.
// A character code page 1252 cannot hold is refused with a beep.
Key Terminal::LocaleCharacter(int first) {
  code_page::LocaleReader reader;
  unsigned char character = 0;
  code_page::LocaleReader::Result result = reader.Feed(static_cast<char>(first), &character);
  while (result == code_page::LocaleReader::Result::kMore) {
    wtimeout(stdscr, kEscapeDelayMs);
    int next = wgetch(stdscr);
    if (next < 0 || next > 255) {
      // Cut short: what came is no character; a key that came is kept.
      if (next != ERR) ungetch(next);
      result = code_page::LocaleReader::Result::kRefused;
      break;
    }
    result = reader.Feed(static_cast<char>(next), &character);
  }
  if (result == code_page::LocaleReader::Result::kRefused || character < 32 || character == 127) {
    beep();
    return Key::Of(Key::Kind::kNone);
  }
  return Key::Char(static_cast<char>(character));
}

Key Terminal::ReadWithin(int timeoutMs) {
  if (!started_ || gone()) return Key::Of(Key::Kind::kGone);
  wtimeout(stdscr, timeoutMs);
  int c = wgetch(stdscr);
  if (c != ERR) return Translate(c);
  if (stop::Requested()) return Key::Of(Key::Kind::kGone);
  // No key: a timeout, or the input is gone. A hang-up or an error shows in
  // poll(); an input at its end reads as ready yet gives nothing.
  struct pollfd p {inputFd_, POLLIN, 0};
  if (poll(&p, 1, 0) > 0) {
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      gone_ = true;
      return Key::Of(Key::Kind::kGone);
    }
    wtimeout(stdscr, 0);
    c = wgetch(stdscr);
    if (c != ERR) return Translate(c);
    gone_ = true;
    return Key::Of(Key::Kind::kGone);
  }
  return Key::Of(Key::Kind::kNone);
}

Key Terminal::Read() {
  while (true) {
    // Short sleeps in the read, so a hang-up is seen even where no byte
    // arrives to wake it.
    Key k = ReadWithin(250);
    if (k.kind != Key::Kind::kNone) return k;
  }
}

Key Terminal::Poll() { return ReadWithin(0); }

// Both what curses holds and what the terminal's driver holds.
void Terminal::DropUnread() {
  if (started_ && !gone()) flushinp();
}

}  // namespace host::ui::tui
