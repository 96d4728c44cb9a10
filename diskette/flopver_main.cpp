// The flopver program: the virtual PC from the environment, then one run.
// A terminating signal ends the program at once, by that signal, once the
// files the run marked (a check file being made) are gone and what the
// console had gathered is written out.
#include "diskette/console_output.h"
#include "diskette/flopver.h"
#include "diskette/hash_threads.h"
#include "host/dos/pc/virtual_pc.h"
#include "host/dos/stop/stop_signals.h"

int main(int argc, char** argv, char** envp) {
  host::dos::ProgramHost host(envp);
  if (int bad = TakeHashThreads(envp)) return bad;
  host::dos::stop::SetRestorer(ConsoleFlushOnSignal);
  host::dos::stop::Install(host::dos::stop::Mode::kEnd);
  return FlopverMain(argc, argv);
}
