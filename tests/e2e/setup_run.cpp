/*
 * Builds a throwaway virtual PC below a temporary directory, plays a scripted session of the setup
 * program on it and compares the file tree before and after. One environment map carries what a
 * run sees: the constructor fills it, Set and MakeCImage change it, and Run passes it to the child
 * along with the response and transcript paths. Variables must therefore be set before Run, and
 * they stay in force for later runs of the same PC. Take, called on either side of Run, gives the
 * snapshots that Changes and ChangesOutside compare by path and content.
 */
#include "tests/e2e/setup_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <regex>

namespace e2e {

namespace {

using zktest::ReadWhole;

}  // namespace

// root_ is taken from base_, and members initialise in declaration order, so base_ must stay
// declared ahead of root_.
SetupPc::SetupPc(Build build) : build_(build), root_(base_.path()) {
  fs::create_directories(C() / "WINDOWS");
  const char* name = build == Build::kZelkon ? "zelkon" : "novx";
  media_ = root_ / (build == Build::kZelkon ? "a" : "e");
  // Each PC gets its own copy of the media, so a test may rewrite them, as MakeCopySlow does,
  // without altering the build tree other tests copy from.
  fs::copy(fs::path(ZK_BINARY_DIR) / "media" / name, media_, fs::copy_options::recursive);
  env_["ZKMEDIA_DRIVE_C"] = C().string();
  env_[build == Build::kZelkon ? "ZKMEDIA_DRIVE_A" : "ZKMEDIA_DRIVE_E"] = media_.string();
  env_["ZKMEDIA_UI"] = "script";
}

void SetupPc::WriteC(const std::string& relative, const std::string& bytes) const {
  zktest::WriteWhole(C() / relative, bytes);
}

std::string SetupPc::ReadC(const std::string& relative) const { return ReadWhole(C() / relative); }

std::vector<std::string> SetupPc::FilesBelowC(const std::string& relative) const {
  std::vector<std::string> names;
  fs::path top = C() / relative;
  if (!fs::is_directory(top)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(top))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), top).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string SetupPc::Binary() const {
  return std::string(ZK_BINARY_DIR) + (build_ == Build::kZelkon ? "/bin/_tev_stf" : "/bin/_tev_stf_novx");
}

std::vector<std::pair<std::string, std::string>> SetupPc::Environment() const {
  return {env_.begin(), env_.end()};
}

zktest::PtyOptions SetupPc::AtTheTerminal() const {
  zktest::PtyOptions options;
  options.argv = {Binary(), "A:\\"};
  // The constructor's ZKMEDIA_UI=script is dropped here, since it would select the scripted front
  // end instead of the terminal's.
  for (const auto& [name, value] : env_)
    if (name != "ZKMEDIA_UI") options.env.push_back({name, value});
  return options;
}

// Each call overwrites the same run.rsp, so one PC can serve only one set of responses at a time.
std::vector<std::string> SetupPc::RunEnvironment(const std::string& responses) const {
  fs::path rsp = root_ / "run.rsp";
  zktest::WriteWhole(rsp, responses);
  std::vector<std::string> env;
  for (const auto& [name, value] : env_) env.push_back(name + "=" + value);
  env.push_back("ZKMEDIA_RESPONSES=" + rsp.string());
  env.push_back("ZKMEDIA_TRANSCRIPT=" + (root_ / "transcript.txt").string());
  return env;
}

std::string SetupPc::MakeCImage(const std::string& size, bool whole) {
  const std::string zkdisk = std::string(ZK_BINARY_DIR) + "/bin/zkdisk";
  std::vector<std::string> format{"format", CImage().string(), size};
  if (whole) format.push_back("--whole");
  for (const std::vector<std::string>& args : {format, {"put", CImage().string(), C().string()}}) {
    std::vector<std::string> argv{zkdisk};
    argv.insert(argv.end(), args.begin(), args.end());
    zktest::ChildResult run = zktest::RunChild({.argv = argv});
    if (run.exitCode != 0) return "zkdisk " + args[0] + " failed (" + std::to_string(run.exitCode) + "): " + run.err;
  }
  // Reached only when both steps worked; after a failure drive C: is still the directory.
  wholeImage_ = whole;
  env_["ZKMEDIA_DRIVE_C"] = CImage().string();
  return "";
}

std::string SetupPc::MtoolsImage() const {
  // 63 sectors of 512 bytes precede the partition, giving 32256. The quotes are for a shell
  // command line.
  return "'" + CImage().string() + "'" + (wholeImage_ ? "" : "@@32256");
}

fs::path SetupPc::CVolume() const {
  if (wholeImage_) return CImage();
  fs::path volume = root_ / "c-volume.img";
  int in = ::open(CImage().c_str(), O_RDONLY);
  int out = ::open(volume.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  static char block[65536];
  static const char kZeros[sizeof block] = {};
  off_t at = 0;
  // Copies from byte 32256 to the image's end in 64 KiB steps, skipping all-zero blocks so they
  // stay holes. A 1 MiB image yields 1016320 bytes: 15 full blocks, then one of 33280.
  for (ssize_t got; in >= 0 && out >= 0 && (got = ::pread(in, block, sizeof block, 63 * 512 + at)) > 0; at += got) {
    if (std::memcmp(block, kZeros, static_cast<std::size_t>(got)) != 0 &&
        ::pwrite(out, block, static_cast<std::size_t>(got), at) != got)
      break;
  }
  // A skipped zero block at the end does not extend the file, so its length is set explicitly.
  if (out >= 0 && ::ftruncate(out, at) != 0) {
  }
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  return volume;
}

SetupResult SetupPc::Run(const std::string& responses, const std::vector<std::string>& args) {
  fs::path rsp = root_ / "run.rsp";
  fs::path transcript = root_ / "transcript.txt";
  // Keeps a run that writes no transcript from being credited with an earlier one.
  fs::remove(transcript);
  std::vector<std::string> env = RunEnvironment(responses);
  std::vector<std::string> argv{Binary()};
  argv.insert(argv.end(), args.begin(), args.end());
  zktest::ChildResult run = zktest::RunChild({.argv = argv, .env = env});
  SetupResult result;
  result.exitCode = run.exitCode;
  result.out = run.out;
  result.err = run.err;
  static const std::regex kCounts("copy begin files=[0-9]+ bytes=[0-9]+( unsized=[0-9]+)?");
  const std::string written = ReadWhole(transcript);
  for (std::sregex_iterator at(written.begin(), written.end(), kCounts), end; at != end; ++at) {
    result.copyBegins.push_back(at->str());
  }
  // "copy begin files=12 bytes=3400" becomes "copy begin", so expected lines hold when the sample
  // media change.
  result.transcript = std::regex_replace(written, kCounts, "copy begin");
  // Both files lie below root_, where Take would otherwise report them as changes made by the run.
  fs::remove(rsp);
  fs::remove(transcript);
  return result;
}

Snapshot SetupPc::Take() const {
  Snapshot snapshot;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    std::string name = fs::relative(entry.path(), root_).generic_string();
    snapshot[name] = entry.is_directory() ? "<dir>" : ReadWhole(entry.path());
  }
  return snapshot;
}

std::set<std::string> Changes(const Snapshot& before, const Snapshot& after) {
  std::set<std::string> changed;
  // This pass finds removed and altered paths, the next one added paths. A new directory is
  // reported along with everything in it.
  for (const auto& [name, bytes] : before) {
    auto found = after.find(name);
    if (found == after.end() || found->second != bytes) changed.insert(name);
  }
  for (const auto& [name, bytes] : after)
    if (!before.count(name)) changed.insert(name);
  return changed;
}

std::set<std::string> ChangesOutside(const Snapshot& before, const Snapshot& after,
                                     const std::vector<std::string>& allowed) {
  std::set<std::string> outside;
  for (const std::string& name : Changes(before, after)) {
    bool inside = false;
    // The added slash keeps "c/SRV" from covering "c/SRV2", while "c/SRV/README.WRI" still
    // matches.
    for (const std::string& prefix : allowed)
      if (name == prefix || name.rfind(prefix + "/", 0) == 0) inside = true;
    if (!inside) outside.insert(name);
  }
  return outside;
}

std::string SampleResponses(const std::string& name) {
  return ReadWhole(fs::path(ZK_BINARY_DIR) / "media" / "responses" / name);
}

// Each line can satisfy only one wanted entry, so a repeated entry needs that many separate lines.
// Lines must match whole, and an empty wanted list is true.
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  std::size_t next = 0;
  for (const std::string& line : lines)
    if (next < wanted.size() && line == wanted[next]) next++;
  return next == wanted.size();
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

}  // namespace e2e
