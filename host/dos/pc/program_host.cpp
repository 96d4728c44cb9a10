// A program's host for its whole run: the virtual PC from the environment.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "host/dos/faults/faults.h"
#include "host/dos/memory/faulty_memory.h"
#include "host/dos/pc/variable_names.h"
#include "host/dos/pc/virtual_pc.h"

namespace host::dos {
namespace {

[[noreturn]] void BadConfig(const std::string& message) {
  std::fprintf(stderr, "zkmedia: %s\n", message.c_str());
  std::fflush(stderr);
  std::exit(kExitBadHostConfig);
}

}  // namespace

struct ProgramHost::Impl {
  std::unique_ptr<Dos> dos;
  std::unique_ptr<Memory> memory;
  std::unique_ptr<Speaker> speaker;
  std::unique_ptr<FaultScope> faults;
  std::unique_ptr<Memory> faultyMemory;
  std::unique_ptr<ScopedDos> dosScope;
  std::unique_ptr<ScopedMemory> memoryScope;
  std::unique_ptr<ScopedSpeaker> speakerScope;
};

ProgramHost::ProgramHost(char** envp) : impl_(std::make_unique<Impl>()) {
  VirtualPcConfig config;
  std::string error;
  if (!ParseVirtualPcConfig(envp, &config, &error)) BadConfig(error);
  // After the drives, whose own family of names has its own messages.
  RefuseUnknownVariables(envp);
  FaultPlan plan;
  const char* faults = FindVariable(envp, "ZKMEDIA_FAULTS");
  if (faults != nullptr && !ParseFaultPlan(faults, &plan, &error)) BadConfig(error);

  impl_->dos = CreateVirtualPcDos(config, &error);
  if (impl_->dos == nullptr) BadConfig(error);
  if (!config.cwd.empty()) {
    // The starting directory must exist: a run in the wrong place is worse
    // than none.
    char here[80];
    int drive = config.cwd[0] - 'A';
    std::string want = config.cwd.substr(3);
    if (impl_->dos->GetCurrentDirectory(drive, here, sizeof here) != kDosOk || want != here) {
      BadConfig("ZKMEDIA_CWD: " + config.cwd + " is not a directory of a ready drive");
    }
  }
  impl_->memory = CreateHostMemory();
  impl_->speaker = CreateHostSpeaker();
  Memory* memory = impl_->memory.get();
  if (faults != nullptr) {
    // The DOS service stays the one users run: the plan sets entries of
    // the table of host calls beneath it.
    impl_->faults = std::make_unique<FaultScope>(plan);
    impl_->faultyMemory = CreateFaultyMemory(*memory, plan);
    memory = impl_->faultyMemory.get();
  }
  impl_->dosScope = std::make_unique<ScopedDos>(*impl_->dos);
  impl_->memoryScope = std::make_unique<ScopedMemory>(*memory);
  impl_->speakerScope = std::make_unique<ScopedSpeaker>(*impl_->speaker);
}

ProgramHost::~ProgramHost() = default;

}  // namespace host::dos
