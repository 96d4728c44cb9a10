/*
 * Drives windows on one X display by running the xdotool program once per request. Each request
 * builds an argument list and hands it to Run, which forks, collects both output streams under a
 * deadline and gives the standard output back only for exit status 0. Queries then parse that
 * text, while actions keep only whether there was a result. A failed run leaves its description in
 * error_; a later success does not clear it, so it has meaning only right after a failure.
 */
#include "tests/e2e/x_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

extern char** environ;

namespace xtest {

namespace {

using Clock = std::chrono::steady_clock;

// Takes the leading number only, so of several lines the first wins: "123\n456\n" gives 123. Empty
// text gives no window.
std::optional<WindowId> ParseWindow(const std::string& text) {
  std::istringstream in(text);
  WindowId id = 0;
  if (in >> id) return id;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> XdoTool::Run(const std::vector<std::string>& args, std::chrono::milliseconds limit) const {
  // A zero or negative limit stands for the object's own limit_.
  if (limit.count() <= 0) limit = limit_;
  // Argument and environment vectors are made before the fork: the child
  // only redirects and executes.
  std::vector<std::string> words{"xdotool"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // The tool's own display goes in first and an inherited DISPLAY is left out below, so the child
  // finds exactly one.
  std::vector<std::string> env{"DISPLAY=" + display_};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Close-on-exec keeps the original pipe ends out of the executed program; the copies that dup2
  // makes on 1 and 2 do not carry the flag and stay open.
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    error_ = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a search never outlives a test that was killed
    ::execvpe("xdotool", argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    error_ = std::string("fork: ") + std::strerror(errno);
    return std::nullopt;
  }

  std::string text[2];
  // Both streams are drained together: reading one to its end first could leave the child blocked
  // on the other, once that pipe is full.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  bool late = false;
  const auto until = Clock::now() + limit;
  // The loop ends when both streams have reached their end, not when the process exits, so output
  // written just before the exit is still collected.
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) {
      late = true;
      break;
    }
    int ready = ::poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline is checked above
    for (int i = 0; i < 2; ++i) {
      // POLLHUP counts too, since a pipe closed without data may report only that, and the read
      // that returns 0 is what ends the stream. A finished entry holds -1, which poll skips.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        text[i].append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);
  // The wait below has no deadline of its own, so a child that ran late must be killed first.
  if (late) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  std::string command = "xdotool";
  for (const std::string& a : args) command += " " + a;
  if (late) {
    error_ = command + ": no answer within " + std::to_string(limit.count()) + " ms";
    return std::nullopt;
  }
  // Status 127 is also what the child itself returns when execvpe fails, hence the hint about the
  // installation.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error_ = command + ": " +
             (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                : "signal " + std::to_string(WTERMSIG(status))) +
             (WIFEXITED(status) && WEXITSTATUS(status) == 127 ? " (is xdotool installed?)" : "") + ": " + text[1];
    return std::nullopt;
  }
  return text[0];
}

// With --sync xdotool waits until a visible window matches, so the limit decides how long a window
// may take to appear. The pattern is a regular expression.
std::optional<WindowId> XdoTool::SearchName(const std::string& pattern, std::chrono::milliseconds limit) const {
  std::optional<std::string> out = Run({"search", "--sync", "--onlyvisible", "--name", pattern}, limit);
  if (!out) return std::nullopt;
  std::optional<WindowId> id = ParseWindow(*out);
  if (!id) error_ = "xdotool search printed no window: " + *out;
  return id;
}

std::optional<WindowGeometry> XdoTool::Geometry(WindowId window) const {
  std::optional<std::string> out = Run({"getwindowgeometry", "--shell", std::to_string(window)});
  if (!out) return std::nullopt;
  // Lines have the form WIDTH=640. Those without an equals sign or without a number after it are
  // skipped, and the four needed keys are checked afterwards.
  std::map<std::string, int> values;
  std::istringstream in(*out);
  for (std::string line; std::getline(in, line);) {
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    try {
      values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
    } catch (const std::exception&) {
    }
  }
  for (const char* key : {"X", "Y", "WIDTH", "HEIGHT"}) {
    if (!values.count(key)) {
      error_ = "xdotool getwindowgeometry gave no " + std::string(key) + ": " + *out;
      return std::nullopt;
    }
  }
  return WindowGeometry{values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

std::optional<WindowId> XdoTool::Focused() const {
  std::optional<std::string> out = Run({"getwindowfocus", "-f"});
  if (!out) return std::nullopt;
  return ParseWindow(*out);
}

bool XdoTool::Focus(WindowId window) const {
  return Run({"windowfocus", "--sync", std::to_string(window)}).has_value();
}

bool XdoTool::Key(const std::vector<std::string>& keys) const {
  std::vector<std::string> args{"key", "--clearmodifiers"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Run(args).has_value();
}

// The "--" ends the options, so text that begins with a dash is typed too. No shell is involved,
// so blanks and quotes need no escaping.
bool XdoTool::Type(const std::string& text) const {
  return Run({"type", "--clearmodifiers", "--", text}).has_value();
}

// Move and click are chained in one xdotool run; x and y count from the window's own corner.
bool XdoTool::Click(WindowId window, int x, int y) const {
  return Run({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click", "1"})
      .has_value();
}

bool XdoTool::MoveTo(WindowId window, int x, int y) const {
  return Run({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y)}).has_value();
}

// The X server keeps the button pressed after this xdotool run has ended, so ButtonDown, MoveTo
// and ButtonUp in turn make a drag.
bool XdoTool::ButtonDown() const { return Run({"mousedown", "1"}).has_value(); }

bool XdoTool::ButtonUp() const { return Run({"mouseup", "1"}).has_value(); }

// Without --sync, success means that the request was sent, not that the window already has the new
// size.
bool XdoTool::Resize(WindowId window, int width, int height) const {
  return Run({"windowsize", std::to_string(window), std::to_string(width), std::to_string(height)}).has_value();
}

}  // namespace xtest
