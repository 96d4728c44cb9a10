// _TEV_STF, the Zelkon build of the setup program.
#include "host/win16/program.h"
#include "setup/info_request.h"
#include "setup/resources.h"
#include "setup/start_up.h"

int main(int argc, char** argv, char** envp) {
  int answered = AnswerInfoRequest(argc, argv, "_tev_stf");
  if (answered >= 0) return answered;
  return host::win16::RunWindowsProgram(argc, argv, envp, WinMain, ZelkonResources());
}
