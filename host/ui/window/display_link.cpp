#include "host/ui/window/display_link.h"

#include <X11/Xlib.h>
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // POLLRDHUP
#endif
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/dos/stop/stop_signals.h"
#include "host/ui/session.h"

namespace host::ui::window {
namespace {

// Process-wide because Xlib's handlers are plain functions.
std::function<void()>& LastWords() {
  static std::function<void()> words;
  return words;
}

// The server went away while Xlib was talking to it. Xlib ends the process
// with exit() once this returns, and SDL cannot be trusted to go on with a
// connection Xlib has given up, so nothing returns into either. What a stop
// signal would do is done here instead: no helper thread makes another
// file, the marked temporaries are removed (the copy's file in hand among
// them), the transcript is ended; then the process ends with _exit(3), the
// status of a stopped run. A display lost while the front end waits for
// the user is seen by its own look at the connection, before any call into
// SDL, and the run ends through the program (the copy stopped as Cancel
// stops it); one lost while Xlib waits for the server (drawing the gauge
// mid-copy, most often) ends here.
[[noreturn]] void EndForLostDisplay() {
  host::dos::stop::PrepareImmediateEnd();
  static const char kMessage[] = "zkmedia: the display went away\n";
  if (write(2, kMessage, sizeof kMessage - 1) < 0) {
  }
  if (LastWords()) LastWords()();
  _exit(host::ui::kExitScriptStopped);
}

int OnIoError(Display*) { EndForLostDisplay(); }

}  // namespace

bool DisplayReachable() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

void DisplayLink::SetLastWords(std::function<void()> lastWords) { LastWords() = std::move(lastWords); }

DisplayLink::DisplayLink(_XDisplay* display) : display_(display) {
  if (!display_) return;
  fd_ = ConnectionNumber(display_);
  XSetIOErrorHandler(OnIoError);
#ifdef ZK_HAVE_X_IO_ERROR_EXIT_HANDLER
  XSetIOErrorExitHandler(display_, [](Display*, void*) { EndForLostDisplay(); }, nullptr);
#endif
}

DisplayLink::~DisplayLink() {
  if (display_) XSetIOErrorHandler(nullptr);
}

bool DisplayLink::Lost() {
  if (lost_ || fd_ < 0) return lost_;
  // The server's end closed shows as POLLRDHUP even while events it sent
  // before it went are still to be read (which Xlib would read, then fail).
  struct pollfd p {fd_, POLLIN | POLLRDHUP, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return lost_ = true;
  // Readable: events, or the end of the connection (nothing to read).
  char byte;
  ssize_t n = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) lost_ = true;
  return lost_;
}

void DisplayLink::Wait(int ms) {
  if (fd_ < 0) {
    usleep(static_cast<useconds_t>(ms) * 1000);
    return;
  }
  // Events Xlib has already read (while waiting for a reply, say) would
  // not wake the poll: no wait then.
  if (!Lost() && XEventsQueued(display_, QueuedAlready) > 0) return;
  struct pollfd p {fd_, POLLIN, 0};
  poll(&p, 1, ms);  // a signal cuts it short, as it should
}

void DisplayLink::NameWindow(unsigned long window, const std::string& title) {
  if (!display_ || !window || Lost()) return;
  std::string latin1 = title;
  for (char& c : latin1)
    if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) c = '?';
  XStoreName(display_, window, latin1.c_str());
  XFlush(display_);
}

void DisplayLink::Bell() {
  if (!display_ || Lost()) return;
  XBell(display_, 0);
  XFlush(display_);
}

}  // namespace host::ui::window
