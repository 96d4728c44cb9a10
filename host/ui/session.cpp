#include "host/ui/session.h"

namespace host::ui {
namespace {

FrontEnd* gFrontEnd = nullptr;
Transcript* gTranscript = nullptr;

}  // namespace

FrontEnd* CurrentFrontEnd() { return gFrontEnd; }
Transcript* CurrentTranscript() { return gTranscript; }

UiSession::UiSession(FrontEnd* frontEnd, Transcript* transcript)
    : previousFrontEnd_(gFrontEnd), previousTranscript_(gTranscript) {
  gFrontEnd = frontEnd;
  gTranscript = transcript;
}

UiSession::~UiSession() {
  gFrontEnd = previousFrontEnd_;
  gTranscript = previousTranscript_;
}

}  // namespace host::ui
