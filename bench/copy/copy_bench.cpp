// Copies a directory tree with the toolkit stand-in's copy, as the setup
// program does, and prints the seconds it took. The tree is the source
// drive's root. With ZKMEDIA_DRIVE_D set (a FAT image, say) the copy goes
// into that drive, the destination's last name the directory made there. The INF naming every file is made beforehand, as it stands
// on distribution media, so the timed run reads it like the setup does.
//
//   copy_bench --inf <source dir> <inf file>       write the INF
//   copy_bench <source dir> <destination dir> <inf file>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "host/dos/pc/virtual_pc.h"
#include "host/stf/copy_engine.h"
#include "host/stf/copy_queue.h"
#include "host/stf/inf_source.h"

namespace fs = std::filesystem;

namespace {

class Quiet : public host::stf::CopyObserver {
 public:
  void Begin(const host::ui::CopyProgress&) override {}
  bool Progressed(const host::ui::CopyProgress&) override { return true; }
  bool AskForDisk(const std::string&, const std::string&) override { return false; }
  void End(int) override {}
  void Failed(const std::string& reason) override { std::fprintf(stderr, "copy: %s\n", reason.c_str()); }
};

fs::path SourceRoot(const char* arg) {
  fs::path source = fs::absolute(arg).lexically_normal();
  if (source.filename().empty()) source = source.parent_path();
  return source;
}

// An INF with one section that names every file below the source.
std::string MakeInf(const fs::path& source) {
  // The names below the source, by cutting its prefix: fs::relative would
  // resolve every component of every path.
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
  return inf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--inf") {
    std::ofstream(argv[3], std::ios::binary) << MakeInf(SourceRoot(argv[2]));
    return 0;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: copy_bench --inf <source dir> <inf file>\n"
                         "       copy_bench <source dir> <destination dir> <inf file>\n");
    return 2;
  }
  const fs::path source = SourceRoot(argv[1]);
  const fs::path dest = fs::absolute(argv[2]);
  const bool ownDrive = std::getenv("ZKMEDIA_DRIVE_D") != nullptr;
  if (!ownDrive) fs::create_directories(dest.parent_path());
  std::ifstream infFile(argv[3], std::ios::binary);
  const std::string inf((std::istreambuf_iterator<char>(infFile)), std::istreambuf_iterator<char>());

  // ZKMEDIA_COPY_THREADS and the like apply as in the programs.
  host::dos::VirtualPcConfig config;
  std::string configError;
  if (!host::dos::ParseVirtualPcConfig(environ, &config, &configError)) {
    std::fprintf(stderr, "copy_bench: %s\n", configError.c_str());
    return 2;
  }
  config.driveRoots['S' - 'A'] = source.string();
  if (!ownDrive) config.driveRoots['D' - 'A'] = dest.parent_path().string();
  config.defaultDrive = 'D' - 'A';
  config.cwd = "D:\\";
  std::string driveError;
  auto dos = host::dos::CreateVirtualPcDos(config, &driveError);
  if (!dos) {
    std::fprintf(stderr, "copy_bench: %s\n", driveError.c_str());
    return 2;
  }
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
