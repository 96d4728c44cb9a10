#include "tests/e2e/x_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

namespace xtest {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: two slow cores, sanitizers, other tests starting servers too.
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(20);

fs::path FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    fs::path candidate = fs::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

bool XvfbServer::Installed() { return !FindOnPath("Xvfb").empty(); }

XvfbServer::XvfbServer() { Start(); }

XvfbServer::~XvfbServer() {
  if (pid_ > 0) Reap(SIGTERM);
  if (!log_.empty()) {
    std::error_code ignored;
    fs::remove(log_, ignored);
  }
}

std::string XvfbServer::Log() const {
  std::ifstream in(log_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void XvfbServer::Start() {
  fs::path binary = FindOnPath("Xvfb");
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
  log_ = logName;
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) {
    ::close(logFd);
    error_ = std::string("pipe: ") + std::strerror(errno);
    return;
  }
  // Everything the child needs is made before the fork.
  const std::string fd = std::to_string(ready[1]);
  std::vector<std::string> args{binary.string(), "-displayfd", fd, "-screen", "0", "800x600x24",
                                "-nolisten", "tcp",
                                // no reset when the last client goes: one test may run the
                                // program more than once on the same display
                                "-noreset"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::fcntl(ready[1], F_SETFD, 0);  // the one descriptor the server keeps
    ::setpgid(0, 0);                     // a terminal's Ctrl+C reaches the test, which ends us,
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // and so does the test's own end, however it comes
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(logFd);
  ::close(ready[1]);
  if (pid_ < 0) {
    ::close(ready[0]);
    error_ = std::string("fork: ") + std::strerror(errno);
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
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "Xvfb ended before it took a connection: " + Log();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Reap(SIGKILL);
  error_ = "display " + name + " took no connection within " + std::to_string(kStartLimit.count()) + " s: " + Log();
}

void XvfbServer::Reap(int signal) {
  if (pid_ <= 0) return;
  ::kill(pid_, signal);
  const auto until = Clock::now() + kStopLimit;
  for (;;) {
    pid_t done = ::waitpid(pid_, nullptr, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) break;
    if (Clock::now() >= until && signal != SIGKILL) {
      signal = SIGKILL;
      ::kill(pid_, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

void XvfbServer::Kill() {
  const pid_t pid = pid_;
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
