/*
 * Drives the mouse, keyboard and windows of one X display by starting the xdotool program anew for
 * each command. The public calls build an argument list and hand it to Run, which returns the
 * standard output, or nullopt with the reason in error_. A success does not clear error_, so read
 * it only after a failed call.
 */
#include "tests/support/x/xdotool.h"

#include <map>
#include <sstream>

#include "tests/support/child.h"

namespace xtest {

namespace {

// Reads the first number and ignores the rest, so of several ids printed one to a line the first
// wins. Empty output gives nullopt.
std::optional<WindowId> ParseWindow(const std::string& text) {
  std::istringstream in(text);
  WindowId id = 0;
  if (in >> id) return id;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> XdoTool::Run(const std::vector<std::string>& args, std::chrono::milliseconds limit) const {
  // Zero or less stands for the limit given to the constructor; SearchName passes its own zero
  // default through to here.
  if (limit.count() <= 0) limit = limit_;
  zktest::ChildOptions options;
  options.argv = {"xdotool"};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.env = zktest::InheritedEnvironment({"DISPLAY="});
  options.env.push_back("DISPLAY=" + display_);
  zktest::ChildResult run = zktest::RunChild(options, limit);

  std::string command = "xdotool";
  for (const std::string& a : args) command += " " + a;
  if (!run.started) {
    error_ = command + ": " + run.error;
    return std::nullopt;
  }
  if (run.timedOut) {
    error_ = command + ": no answer within " + std::to_string(limit.count()) + " ms";
    return std::nullopt;
  }
  if (run.exitCode != 0) {
    error_ = command + ": " +
             (run.signal == 0 ? "exit status " + std::to_string(run.exitCode) : "signal " + std::to_string(run.signal)) +
             (run.exitCode == 127 ? " (is xdotool installed?)" : "") + ": " + run.err;
    return std::nullopt;
  }
  return run.out;
}

std::optional<WindowId> XdoTool::SearchName(const std::string& pattern, std::chrono::milliseconds limit) const {
  // With --sync xdotool waits for a match by itself, so the limit is what ends a search for a
  // window that never appears.
  std::optional<std::string> out = Run({"search", "--sync", "--onlyvisible", "--name", pattern}, limit);
  if (!out) return std::nullopt;
  std::optional<WindowId> id = ParseWindow(*out);
  if (!id) error_ = "xdotool search printed no window: " + *out;
  return id;
}

std::optional<WindowGeometry> XdoTool::Geometry(WindowId window) const {
  std::optional<std::string> out = Run({"getwindowgeometry", "--shell", std::to_string(window)});
  if (!out) return std::nullopt;
  std::map<std::string, int> values;
  std::istringstream in(*out);
  for (std::string line; std::getline(in, line);) {
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    try {
      // "WIDTH=800" is stored as 800 under "WIDTH". A value that is no number or does not fit an
      // int is skipped, which matters only for the four keys checked below.
      values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
    } catch (const std::exception&) {
    }
  }
  // Checked before the lookups below, because operator[] would quietly give 0 for a missing key.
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
  // Modifiers held down at the time are lifted for the key presses, so they don't change what is
  // typed.
  std::vector<std::string> args{"key", "--clearmodifiers"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Run(args).has_value();
}

bool XdoTool::Type(const std::string& text) const {
  // The "--" ends the options, so text that starts with a dash is typed and not parsed.
  return Run({"type", "--clearmodifiers", "--", text}).has_value();
}

bool XdoTool::Click(WindowId window, int x, int y) const {
  // Move and click are chained in one xdotool run, in that order.
  return Run({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click", "1"})
      .has_value();
}

bool XdoTool::MoveTo(WindowId window, int x, int y) const {
  return Run({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y)}).has_value();
}

// The button stays down after this run ends; MoveTo calls before ButtonUp make a drag.
bool XdoTool::ButtonDown() const { return Run({"mousedown", "1"}).has_value(); }

bool XdoTool::ButtonUp() const { return Run({"mouseup", "1"}).has_value(); }

bool XdoTool::Resize(WindowId window, int width, int height) const {
  // There is no --sync here, unlike in Focus, so the window may not have its new size yet when
  // this returns.
  return Run({"windowsize", std::to_string(window), std::to_string(width), std::to_string(height)}).has_value();
}

}  // namespace xtest
