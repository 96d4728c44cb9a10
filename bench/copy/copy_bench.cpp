// Copies a directory tree with the toolkit stand-in's copy, as the setup
// program does, and prints the seconds it took. The tree is the source
// drive's root; an INF naming every file is made on the fly.
//
//   copy_bench <source dir> <destination dir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/dos/virtual_pc.h"
#include "host/stf/copy_engine.h"
#include "host/stf/copy_queue.h"
#include "host/stf/inf_source.h"

namespace fs = std::filesystem;

namespace {

class Quiet : public host::stf::CopyObserver {
 public:
  void Begin(int, std::uint64_t) override {}
  bool Progressed(const host::ui::CopyProgress&) override { return true; }
  bool AskForDisk(const std::string&, const std::string&) override { return false; }
  void End(int) override {}
  void Failed(const std::string& reason) override { std::fprintf(stderr, "copy: %s\n", reason.c_str()); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: copy_bench <source dir> <destination dir>\n");
    return 2;
  }
  fs::path source = fs::absolute(argv[1]).lexically_normal();
  if (source.filename().empty()) source = source.parent_path();
  const fs::path dest = fs::absolute(argv[2]);
  fs::create_directories(dest.parent_path());

  // The names below the source, by cutting its prefix: fs::relative would
  // resolve every component of every path, and that is not the copy.
  std::string inf = "[disks]\n1 = .\n[all]\n";
  const std::string prefix = source.string() + "/";
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    std::string relative = entry.path().string().substr(prefix.size());
    for (char& c : relative) {
      if (c == '/') c = '\\';
    }
    inf += "1, " + relative + "\n";
  }

  host::dos::VirtualPcConfig config;
  config.driveRoots['S' - 'A'] = source.string();
  config.driveRoots['D' - 'A'] = dest.parent_path().string();
  config.defaultDrive = 'D' - 'A';
  config.cwd = "D:\\";
  auto dos = host::dos::CreateLinuxDos(config);
  host::dos::ScopedDos scope(*dos);

  const auto start = std::chrono::steady_clock::now();
  host::stf::InfSource parsed;
  host::stf::CopyQueue queue;
  std::string reason;
  if (!host::stf::ParseInf(inf, &parsed, &reason) ||
      !queue.AddSection(parsed, "all", "S:\\", "D:\\" + dest.filename().string(), &reason)) {
    std::fprintf(stderr, "copy_bench: %s\n", reason.c_str());
    return 1;
  }
  Quiet quiet;
  const int result = host::stf::RunCopy(queue.files(), quiet);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result != host::stf::kCopyDone) return 1;
  std::printf("%.3f\n", seconds);
  return 0;
}
