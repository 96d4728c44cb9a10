#include "tests/support/x/xvfb_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include "tests/support/files.h"

namespace xtest {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: two slow cores, sanitizers, other tests starting servers too.
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(20);

}  // namespace

bool XvfbServer::Installed() { return !zktest::FindOnPath("Xvfb").empty(); }

XvfbServer::XvfbServer() { Start(); }

XvfbServer::~XvfbServer() {
  if (server_) Reap(SIGTERM);
  if (!log_.empty()) {
    std::error_code ignored;
    fs::remove(log_, ignored);
  }
}

std::string XvfbServer::Log() const { return zktest::ReadWhole(log_); }

void XvfbServer::Start() {
  fs::path binary = zktest::FindOnPath("Xvfb");
  if (binary.empty()) {
    error_ = "Xvfb is not on the PATH";
    return;
  }
  char logName[] = "/tmp/zk-xvfb-XXXXXX";
  int logFd = ::mkstemp(logName);
  if (logFd < 0) {
    error_ = std::string("cannot make the server's log file: ") + std::strerror(errno);
    return;
  }
  ::close(logFd);
  log_ = logName;
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  zktest::ChildOptions options;
  options.argv = {binary.string(), "-displayfd", std::to_string(ready[1]), "-screen", "0", "800x600x24",
                  "-nolisten", "tcp",
                  // no reset when the last client goes: one test may run the
                  // program more than once on the same display
                  "-noreset"};
  options.env = zktest::InheritedEnvironment();
  options.output = zktest::ChildOutput::kFile;
  options.outputFile = log_;
  options.keepDescriptor = ready[1];  // the one descriptor the server keeps
  // A terminal's Ctrl+C reaches the test, which ends us, and so does the
  // test's own end, however it comes.
  options.ownProcessGroup = true;
  options.deathSignal = SIGTERM;
  server_ = std::make_unique<zktest::Child>(options);
  ::close(ready[1]);
  if (!server_->started()) {
    ::close(ready[0]);
    error_ = server_->error();
    server_.reset();
    return;
  }

  // The server writes its display number and a newline once it listens.
  std::string number;
  const auto until = Clock::now() + kStartLimit;
  while (number.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{ready[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[32];
    ssize_t n = ::read(ready[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(ready[0]);
  if (number.find('\n') == std::string::npos) {
    Reap(SIGKILL);
    error_ = "Xvfb gave no display number within " + std::to_string(kStartLimit.count()) + " s: " + Log();
    return;
  }
  number_ = std::stoi(number);
  const std::string name = ":" + std::to_string(number_);

  // And the display must take a connection before a program is started on it.
  while (Clock::now() < until) {
    if (Display* d = ::XOpenDisplay(name.c_str())) {
      ::XCloseDisplay(d);
      display_ = name;
      return;
    }
    if (server_->Wait(std::chrono::milliseconds(0))) {
      server_.reset();
      error_ = "Xvfb ended before it took a connection: " + Log();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Reap(SIGKILL);
  error_ = "display " + name + " took no connection within " + std::to_string(kStartLimit.count()) + " s: " + Log();
}

void XvfbServer::Reap(int signal) {
  if (!server_) return;
  server_->Signal(signal);
  if (signal != SIGKILL && !server_->Wait(kStopLimit)) server_->Signal(SIGKILL);
  server_->Finish();
  server_.reset();
}

void XvfbServer::Kill() {
  const pid_t pid = server_ ? server_->pid() : -1;
  Reap(SIGKILL);
  if (number_ < 0) return;
  // A killed server leaves its socket (and, where it makes one, its lock
  // file holding its pid); they are ours to take away. The socket only
  // while nobody answers on it: another server may have the number now.
  const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number_);
  int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe >= 0) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    if (::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED)
      ::unlink(socketPath.c_str());
    ::close(probe);
  }
  const fs::path lock = "/tmp/.X" + std::to_string(number_) + "-lock";
  std::ifstream in(lock);
  long holder = -1;
  if (in >> holder && holder == pid) {
    std::error_code ignored;
    fs::remove(lock, ignored);
  }
}

}  // namespace xtest
