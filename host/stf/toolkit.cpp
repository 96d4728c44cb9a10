/*
 * Keeps one process-wide pointer to the toolkit in use, makes the default one on first demand, and
 * passes reports of calls and failures on to the hook, the transcript and the front end.
 */
#include "host/stf/toolkit.h"

#include "host/ui/session.h"

namespace host::stf {

namespace {

Toolkit* gCurrent = nullptr;

}  // namespace

Toolkit& CurrentToolkit() {
  if (gCurrent == nullptr) {
    static Toolkit processToolkit;
    gCurrent = &processToolkit;
  }
  return *gCurrent;
}

ScopedToolkit::ScopedToolkit(ToolkitHooks hooks) : toolkit_(new Toolkit), previous_(&CurrentToolkit()) {
  toolkit_->hooks = std::move(hooks);
  gCurrent = toolkit_.get();
}

// Scopes must end in the reverse order of their creation, or gCurrent would go back to a toolkit
// already destroyed.
ScopedToolkit::~ScopedToolkit() { gCurrent = previous_; }

void Called(const char* operation) {
  Toolkit& toolkit = CurrentToolkit();
  if (toolkit.hooks.onCall) toolkit.hooks.onCall(operation);
}

void ReportFailure(const char* operation, const std::string& reason) {
  if (ui::Transcript* transcript = ui::CurrentTranscript()) {
    transcript->Line(std::string("toolkit ") + operation + " failed " + ui::Transcript::Quote(reason));
  }
  // The transcript is not where a person looks: the front end shows why.
  if (ui::FrontEnd* front = ui::CurrentFrontEnd()) front->OperationFailed(reason);
}

}  // namespace host::stf
