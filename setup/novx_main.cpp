// The NOVX build of the setup program.
#include "host/win16/program.h"
#include "setup/resources.h"
#include "setup/start_up.h"

int main(int argc, char** argv, char** envp) {
  return host::win16::RunWindowsProgram(argc, argv, envp, WinMain, NovxResources());
}
