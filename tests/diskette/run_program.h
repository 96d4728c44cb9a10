// Runs a built program the way a user would: its own arguments, a clean
// environment of our choosing, standard input from a string, standard
// output and error captured.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace zktest {

struct ProgramResult {
  std::string out;
  std::string err;
  int exitCode = -1;
};

// In a forked child: becomes the program, or ends with 127.
[[noreturn]] inline void ExecProgram(const std::string& binary, const std::string& argv0,
                                     const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv{const_cast<char*>(argv0.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // The test ignores SIGPIPE (below); the program gets it as a user's would.
  signal(SIGPIPE, SIG_DFL);
  execve(binary.c_str(), argv.data(), envp.data());
  _exit(127);
}

inline ProgramResult RunProgram(const std::string& binary, const std::string& argv0,
                                const std::vector<std::string>& args, const std::vector<std::string>& env,
                                const std::string& input) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  // A program that ends before it reads its input must not end the test
  // with SIGPIPE when the input is written.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    ExecProgram(binary, argv0, args, env);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Small inputs fit in the pipe, so writing them first cannot block.
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  close(in[1]);

  ProgramResult result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  char buffer[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        open--;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// A program run whose output is read while it runs, so a test can act in
// the middle of it: wait for a text, send input, signal it, change its
// files. Standard input stays open until CloseInput or Finish.
class LiveProgram {
 public:
  LiveProgram(const std::string& binary, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    signal(SIGPIPE, SIG_IGN);  // as in RunProgram
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      ExecProgram(binary, binary, args, env);
    }
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
  }
  ~LiveProgram() {
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    CloseInput();
    if (out_ >= 0) close(out_);
  }
  LiveProgram(const LiveProgram&) = delete;
  LiveProgram& operator=(const LiveProgram&) = delete;

  // Reads until the output holds `text` (true) or the output ends or the
  // limit passes (false): a guard against a hang, not a measure of speed.
  bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Pump(static_cast<int>(left.count()))) return false;
    }
    return true;
  }
  void Send(const std::string& input) {
    if (in_ >= 0 && write(in_, input.data(), input.size()) < 0) {
    }
  }
  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }
  void Signal(int sig) { kill(pid_, sig); }
  pid_t pid() const { return pid_; }
  // Reads the rest of the output and waits for the end.
  ProgramResult Finish() {
    CloseInput();
    while (Pump(-1)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    finished_ = true;
    ProgramResult result;
    result.out = output_;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
  }
  const std::string& output() const { return output_; }

 private:
  bool Pump(int timeoutMs) {
    if (out_ < 0) return false;
    pollfd fd{out_, POLLIN, 0};
    int ready = poll(&fd, 1, timeoutMs);
    if (ready <= 0) return ready == 0 && timeoutMs != 0;
    char buffer[65536];
    ssize_t n = read(out_, buffer, sizeof buffer);
    if (n <= 0) {
      close(out_);
      out_ = -1;
      return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  bool finished_ = false;
  std::string output_;
};

}  // namespace zktest
