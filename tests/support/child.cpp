/*
 * Starts a program with fork and execve, pipes on its standard streams, and gathers what it writes
 * and how it ended. Start sets up the child; from then on Pump moves the bytes and Reap collects
 * the status, both filling result_. No thread works in the background: input and output move only
 * inside Send, WaitFor, Wait and Finish, so a child facing a full pipe stands still between those
 * calls. Finish drains the output before it waits for the end, then closes the streams.
 */
#include "tests/support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace zktest {

namespace {

using Clock = std::chrono::steady_clock;
// The longest Wait goes without asking whether the child has ended, as poll watches only the
// pipes.
constexpr auto kLook = std::chrono::milliseconds(20);

// The -1 makes a second close harmless and lets poll pass over the entry.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Never negative, because poll takes a negative timeout as no limit.
int MillisecondsLeft(Clock::time_point until) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

std::vector<std::string> InheritedEnvironment(std::initializer_list<const char*> dropped) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    bool keep = true;
    // Prefixes are compared, so "DISPLAY=" drops one variable and "ZKMEDIA_" a whole family.
    for (const char* prefix : dropped) keep = keep && std::strncmp(*e, prefix, std::strlen(prefix)) != 0;
    if (keep) env.emplace_back(*e);
  }
  return env;
}

std::filesystem::path FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// `first` stays one word even with blanks in it: "/my dir/x" and "-a  b" give three words.
std::vector<std::string> Words(const std::string& first, const std::string& rest) {
  std::vector<std::string> words{first};
  std::istringstream in(rest);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

Child::Child(const ChildOptions& options) { Start(options); }

void Child::Start(const ChildOptions& options) {
  if (options.argv.empty()) {
    result_.error = "no program named";
    return;
  }
  // Everything the child needs is made before the fork: it only redirects
  // and executes.
  std::string program = options.program.empty() ? options.argv[0] : options.program;
  // Looked up in the test's PATH, not the one in options.env. A name not found stays as it is and
  // is left to execve.
  if (program.find('/') == std::string::npos) {
    std::filesystem::path found = FindOnPath(program);
    if (!found.empty()) program = found.string();
  }
  // The pointer arrays point into these copies, which must not change before execve.
  std::vector<std::string> words = options.argv, env = options.env;
  std::vector<char*> argv, envp;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string cwd = options.cwd.string();

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  int sink = -1;
  // errno is read first, since closing descriptors may change it. With pid_ at -1, Finish returns
  // the error at once.
  auto fail = [&](const std::string& what) {
    result_.error = what + ": " + std::strerror(errno);
    for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1], &sink}) CloseFd(*fd);
    pid_ = -1;
  };
  // O_CLOEXEC keeps these ends out of other children; one holding a write end would keep the end
  // of output from showing.
  if (::pipe2(in, O_CLOEXEC) != 0) return fail("pipe");
  const bool captured = options.output == ChildOutput::kApart || options.output == ChildOutput::kTogether;
  if (captured && ::pipe2(out, O_CLOEXEC) != 0) return fail("pipe");
  if (options.output == ChildOutput::kApart && ::pipe2(err, O_CLOEXEC) != 0) return fail("pipe");
  if (options.output == ChildOutput::kFile) {
    sink = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (sink < 0) return fail("cannot make " + options.outputFile.string());
  } else if (options.output == ChildOutput::kDropped) {
    sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) return fail("/dev/null");
  }
  const int toOut = captured ? out[1] : sink;
  // Sharing one descriptor keeps both streams in the order written and, for a file, at one common
  // offset.
  const int toErr = options.output == ChildOutput::kApart ? err[1] : toOut;
  // A program that ends before it reads its input must not end the test
  // with SIGPIPE when the input is written; the child gets it back.
  ::signal(SIGPIPE, SIG_IGN);

  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(toOut, 1);
    ::dup2(toErr, 2);
    if (options.keepDescriptor >= 0) ::fcntl(options.keepDescriptor, F_SETFD, 0);
    if (options.ownProcessGroup) ::setpgid(0, 0);
    // Linux sends this when the thread that forked ends, so that thread must outlive the child.
    if (options.deathSignal) ::prctl(PR_SET_PDEATHSIG, options.deathSignal);
    ::signal(SIGPIPE, SIG_DFL);
    // The directory changes before execve, so a relative program path with a slash counts from
    // cwd.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid_ < 0) return fail("fork");
  result_.started = true;
  // The test must drop its copies of the child's ends, or reading would never reach the end of
  // output.
  CloseFd(in[0]);
  CloseFd(out[1]);
  CloseFd(err[1]);
  CloseFd(sink);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  ::fcntl(in_, F_SETFL, O_NONBLOCK);  // input goes in as the child takes it
  pending_ = options.input;
  closeInputWhenWritten_ = !options.keepInput;
  if (pending_.empty() && closeInputWhenWritten_) CloseInput();
}

Child::~Child() {
  // Once reaped, the process number may belong to another process, so it is signalled only before
  // that.
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
  CloseAll();
}

void Child::CloseAll() {
  CloseFd(in_);
  CloseFd(out_);
  CloseFd(err_);
}

// Writes what the pipe takes now; the rest goes out during later waits. After the input is closed,
// the text is dropped.
void Child::Send(const std::string& input) {
  if (in_ < 0) return;
  pending_ += input;
  Pump(0);
}

void Child::CloseInput() {
  if (pending_.empty()) {
    CloseFd(in_);
  } else {
    closeInputWhenWritten_ = true;
  }
}

void Child::Signal(int signal) {
  if (pid_ > 0 && !ended_) ::kill(pid_, signal);
}

// Moves what is ready: pending input in, output out. False once nothing is
// left to move (every stream closed) or the time passed with nothing.
bool Child::Pump(int timeoutMs) {
  // Input is watched only while some is pending: an idle pipe is always writable, and poll would
  // return at once each time.
  pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {pending_.empty() ? -1 : in_, POLLOUT, 0}};
  if (fds[0].fd < 0 && fds[1].fd < 0 && fds[2].fd < 0) return false;
  int ready = ::poll(fds, 3, timeoutMs);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return false;
  if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
    ssize_t n = ::write(in_, pending_.data(), pending_.size());
    if (n > 0) {
      pending_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      pending_.clear();  // the child closed its input: the rest has nowhere to go
    }
    if (pending_.empty() && closeInputWhenWritten_) CloseFd(in_);
  }
  for (int i = 0; i < 2; ++i) {
    // A hang-up can leave unread output behind, so the stream is closed only when read returns 0
    // or fails.
    if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[65536];
    ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      (i == 0 ? result_.out : result_.err).append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      CloseFd(i == 0 ? out_ : err_);
    }
  }
  return true;
}

bool Child::Reap(bool block) {
  if (ended_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  rusage usage{};
  pid_t done;
  while ((done = ::wait4(pid_, &status, block ? 0 : WNOHANG, &usage)) < 0 && errno == EINTR) {
  }
  if (done != pid_) return false;
  ended_ = true;
  result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
  result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + result_.signal;
  result_.peakKiB = usage.ru_maxrss;
  return true;
}

// Searches all output so far, so text that came earlier matches at once. Standard error counts
// only under kTogether.
bool Child::WaitFor(const std::string& text, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (result_.out.find(text) == std::string::npos) {
    int left = MillisecondsLeft(until);
    if (left == 0 || !Pump(left)) return result_.out.find(text) != std::string::npos;
  }
  return true;
}

std::optional<int> Child::Wait(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    // Looking before the time check lets a zero limit still find an ended child. Output left in
    // the pipes is not read here; Finish gets it.
    if (Reap(false)) return result_.exitCode;
    if (pid_ <= 0) return std::nullopt;
    int left = MillisecondsLeft(until);
    if (left == 0) return std::nullopt;
    int step = std::min(left, static_cast<int>(kLook.count()));
    // With nothing to poll, Pump would return at once and this loop would spin, hence the sleep.
    if (out_ >= 0 || err_ >= 0 || (in_ >= 0 && !pending_.empty())) {
      Pump(step);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(step));
    }
  }
}

ChildResult Child::Finish(std::optional<std::chrono::milliseconds> limit) {
  if (pid_ <= 0) return result_;
  // Ends the input even under keepInput, at once or after the last pending byte, so a child
  // reading to the end can finish.
  if (pending_.empty()) CloseInput();
  closeInputWhenWritten_ = true;
  const auto until = limit ? Clock::now() + *limit : Clock::time_point::max();
  // Goes on until every holder of the pipes has closed them, including processes the child
  // started.
  while (out_ >= 0 || err_ >= 0 || (in_ >= 0 && !pending_.empty())) {
    if (limit && MillisecondsLeft(until) == 0) break;
    Pump(limit ? std::min(MillisecondsLeft(until), 1000) : -1);
  }
  if (limit && !Wait(std::chrono::milliseconds(MillisecondsLeft(until)))) {
    ::kill(pid_, SIGKILL);
    result_.timedOut = true;
    result_.error = "no end within " + std::to_string(limit->count()) + " ms";
  }
  CloseAll();
  // Waits without limit unless the child was reaped or killed above; after a kill this sets exit
  // code 137.
  Reap(true);
  return result_;
}

ChildResult RunChild(const ChildOptions& options, std::optional<std::chrono::milliseconds> limit) {
  Child child(options);
  return child.Finish(limit);
}

ChildResult RunShell(const std::string& command, const std::vector<std::string>& extraEnv) {
  ChildOptions options;
  options.argv = {"/bin/sh", "-c", command};
  // The extra variables replace the test's own of the same names.
  std::vector<std::string> names;
  // "A=1" gives "A=", which leaves an inherited "AB=2" alone. Each entry needs its '=': without it
  // the name is empty and matches every variable.
  for (const std::string& e : extraEnv) names.push_back(e.substr(0, e.find('=') + 1));
  options.env = extraEnv;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    for (const std::string& name : names) replaced = replaced || std::strncmp(*e, name.c_str(), name.size()) == 0;
    if (!replaced) options.env.emplace_back(*e);
  }
  options.output = ChildOutput::kTogether;
  return RunChild(options);
}

}  // namespace zktest
