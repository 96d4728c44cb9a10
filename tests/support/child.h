// Test support: a program run as a child process, the one way every test
// starts one: its argument words, the whole of its environment, its
// working directory, standard input from a text, standard output and error
// captured (apart, together, to a file or dropped), and how it ended (exit
// status or signal, peak memory). A run may be watched while it goes (wait
// for a text, send input, signal it) and has an optional limit, past which
// it is killed. A pseudo-terminal run is tests/support/pty.h's.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace zktest {

enum class ChildOutput {
  kApart,     // standard output and error each captured
  kTogether,  // both captured as one stream, in the order written (into `out`)
  kFile,      // both written to outputFile
  kDropped,   // both to /dev/null
};

struct ChildOptions {
  // argv[0] is the program: a path, or a bare name looked up on the test's
  // PATH. `program`, when set, is what is run, argv[0] then only the name
  // the program is given.
  std::vector<std::string> argv{};
  std::string program{};
  // The whole environment, as NAME=value (empty: none at all).
  std::vector<std::string> env{};
  std::filesystem::path cwd{};  // empty: the test's own
  // Written to standard input, which then ends, unless keepInput holds it
  // open for Send().
  std::string input{};
  bool keepInput = false;
  ChildOutput output = ChildOutput::kApart;
  std::filesystem::path outputFile{};
  int keepDescriptor = -1;         // one more descriptor the child keeps open
  int deathSignal = SIGKILL;       // what the child gets if the test ends first
  bool ownProcessGroup = false;    // out of reach of a terminal's Ctrl+C
};

struct ChildResult {
  bool started = false;
  std::string error;      // why it did not start, or that it was killed at the limit
  std::string out, err;   // what it wrote (`err` stays empty unless kApart)
  int exitCode = -1;      // 0-255, or 128 + the signal that ended it
  int signal = 0;         // that signal; 0 when it exited
  bool timedOut = false;  // killed when the limit passed
  long peakKiB = -1;      // its peak resident memory
};

// The test's own environment without the entries that begin with one of
// `dropped` (such as "DISPLAY=" or "ZKMEDIA_").
std::vector<std::string> InheritedEnvironment(std::initializer_list<const char*> dropped = {});

// The first executable `name` on the test's PATH; empty when there is none.
std::filesystem::path FindOnPath(const std::string& name);

// `first` and then the words of `rest` split at white space (no quoting):
// an argument vector written as a command line.
std::vector<std::string> Words(const std::string& first, const std::string& rest);

// A running child. Its output is read while the test waits on it; the
// destructor kills (SIGKILL) and reaps a child still running.
class Child {
 public:
  explicit Child(const ChildOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& error() const { return result_.error; }
  pid_t pid() const { return pid_; }

  // Reads until the captured output holds `text` (true), or the output
  // ends or the limit passes (false): a guard against a hang, not a measure.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(60));
  const std::string& output() const { return result_.out; }
  void Send(const std::string& input);
  void CloseInput();
  void Signal(int signal);

  // The exit code once the child has ended, waiting for it at most `limit`
  // (zero: only a look); nullopt while it still runs.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  // Reads the rest of the output and waits for the end: with a limit, the
  // child is killed when it passes.
  ChildResult Finish(std::optional<std::chrono::milliseconds> limit = std::nullopt);

 private:
  void Start(const ChildOptions& options);
  bool Pump(int timeoutMs);
  bool Reap(bool block);
  void CloseAll();

  pid_t pid_ = -1;
  bool ended_ = false;
  int in_ = -1, out_ = -1, err_ = -1;
  std::string pending_;  // input not written yet
  bool closeInputWhenWritten_ = false;
  ChildResult result_;
};

// Runs a child to its end (killed when `limit` passes).
ChildResult RunChild(const ChildOptions& options, std::optional<std::chrono::milliseconds> limit = std::nullopt);

// Runs `command` with /bin/sh -c in the test's environment (plus `extraEnv`),
// standard output and error together.
ChildResult RunShell(const std::string& command, const std::vector<std::string>& extraEnv = {});

}  // namespace zktest
