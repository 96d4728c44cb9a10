/*
 * Keeps the current front end, transcript and recorder in three globals that own nothing; a
 * UiSession replaces them when built and puts the earlier ones back when destroyed, so nested
 * sessions must end in reverse order.
 */
#include "host/ui/session.h"

namespace host::ui {
namespace {

FrontEnd* gFrontEnd = nullptr;
Transcript* gTranscript = nullptr;
Recorder* gRecorder = nullptr;

}  // namespace

FrontEnd* CurrentFrontEnd() { return gFrontEnd; }
Transcript* CurrentTranscript() { return gTranscript; }
Recorder* CurrentRecorder() { return gRecorder; }

UiSession::UiSession(FrontEnd* frontEnd, Transcript* transcript, Recorder* recorder)
    : previousFrontEnd_(gFrontEnd), previousTranscript_(gTranscript), previousRecorder_(gRecorder) {
  gFrontEnd = frontEnd;
  gTranscript = transcript;
  gRecorder = recorder;
}

UiSession::~UiSession() {
  gFrontEnd = previousFrontEnd_;
  gTranscript = previousTranscript_;
  gRecorder = previousRecorder_;
}

}  // namespace host::ui
