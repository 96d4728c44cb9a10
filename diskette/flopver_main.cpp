// The flopver program: the virtual PC from the environment, then one run.
// A terminating signal ends the program at once, by that signal, once the
// files the run marked (a check file being made) are gone.
#include "diskette/flopver.h"
#include "host/dos/stop/stop_signals.h"
#include "host/dos/pc/virtual_pc.h"

int main(int argc, char** argv, char** envp) {
  host::dos::ProgramHost host(envp);
  host::dos::stop::Install(host::dos::stop::Mode::kEnd);
  return FlopverMain(argc, argv);
}
