// The terminal the text front end draws on: curses taken and given back,
// the terminal's modes restored on every way out (normal end, exit(), the
// fatal signals), and the keyboard read as Keys.
#pragma once

#include <string>

#include "host/ui/tui_input.h"

namespace host::ui::tui {

class Terminal {
 public:
  Terminal(int inputFd, int outputFd, std::string type, bool installSignalHandlers);
  ~Terminal();  // gives the terminal back
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Takes the terminal (full screen, keys one by one, no echo). False when
  // it cannot be had: no terminal, an unknown TERM.
  bool Start();
  void Stop();
  bool started() const { return started_; }

  // The terminal hung up or its input ended.
  bool gone() const;

  int cols() const;
  int rows() const;

  // The next key; waits for one. Never spins: it sleeps in the read.
  Key Read();
  // A key if one is waiting, else kNone at once.
  Key Poll();
  // Forgets every key typed and not yet read, so that what was typed for
  // one screen cannot act on the next.
  void DropUnread();

 private:
  Key ReadWithin(int timeoutMs);
  Key Translate(int c);
  Key LocaleCharacter(int first);

  int inputFd_, outputFd_;
  std::string type_;
  bool signals_;
  bool started_ = false;
  bool gone_ = false;
  void* screen_ = nullptr;  // the curses SCREEN
  void* in_ = nullptr;      // FILE* of the curses input and output
  void* out_ = nullptr;
  // Ctrl+Left and Ctrl+Right, and with Shift, where curses reads them
  // itself; 0 for none.
  int wordLeftCode_ = 0;
  int wordRightCode_ = 0;
  int selectWordLeftCode_ = 0;
  int selectWordRightCode_ = 0;
};

}  // namespace host::ui::tui
