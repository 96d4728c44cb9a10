// The running program's front end and transcript, reachable by every part
// of the host that shows something (the Windows stand-in, the Setup Toolkit
// stand-in). A UiSession installs them for its lifetime; sessions nest.
#pragma once

#include <string>

#include "host/ui/frontend.h"
#include "host/ui/recorder.h"
#include "host/ui/transcript.h"

namespace host::ui {

// Null when no session is installed.
FrontEnd* CurrentFrontEnd();
// Null when no transcript is written.
Transcript* CurrentTranscript();
// Null when nothing is recorded (ZKMEDIA_RECORD unset).
Recorder* CurrentRecorder();

class UiSession {
 public:
  UiSession(FrontEnd* frontEnd, Transcript* transcript, Recorder* recorder = nullptr);
  ~UiSession();
  UiSession(const UiSession&) = delete;
  UiSession& operator=(const UiSession&) = delete;

 private:
  FrontEnd* previousFrontEnd_;
  Transcript* previousTranscript_;
  Recorder* previousRecorder_;
};

// Thrown by the host when the front end cannot go on (the response file
// stopped the run, the terminal went away). The front end has already told
// the user why; the program driver ends the run with `status`.
struct RunAborted {
  int status;
};

// The exit status of a run the script front end stopped.
inline constexpr int kExitScriptStopped = 3;

}  // namespace host::ui
