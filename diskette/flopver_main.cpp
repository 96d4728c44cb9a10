// The flopver program: the virtual PC from the environment, then one run.
#include "diskette/flopver.h"
#include "host/dos/virtual_pc.h"

int main(int argc, char** argv, char** envp) {
  host::dos::ProgramHost host(envp);
  return FlopverMain(argc, argv);
}
