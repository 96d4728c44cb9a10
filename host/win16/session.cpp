#include "host/win16/session.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "host/dos/stop/stop_signals.h"
#include "host/ui/session.h"
#include "host/win16/session_state.h"

namespace host::win16 {
namespace {

WindowsSession::State* gCurrent = nullptr;

}  // namespace

WindowsSession::WindowsSession(const ResourceSet& resources, const WindowsConfig& config)
    : state_(std::make_unique<State>()), previous_(gCurrent) {
  // Only the address is kept, so the resource set must outlive the session; the configuration is
  // copied.
  state_->resources = &resources;
  state_->config = config;
  gCurrent = state_.get();
}

WindowsSession::~WindowsSession() { gCurrent = previous_; }

HINSTANCE WindowsSession::instance() const { return state_->instance; }
const ResourceSet& WindowsSession::resources() const { return *state_->resources; }
int WindowsSession::queuedMessages() const { return static_cast<int>(state_->queue.size()); }

WindowsSession::State& Current() {
  if (!gCurrent) {
    std::fputs("win16: a Windows function was called with no Windows session running\n", stderr);
    std::abort();
  }
  return *gCurrent;
}

void AbortRun(const std::string& why, int status) {
  std::cerr << why << "\n";
  throw host::ui::RunAborted{status};
}

void EndIfStopped() {
  if (host::dos::stop::Requested()) throw host::ui::RunAborted{host::ui::kExitScriptStopped};
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char ca = a[i], cb = b[i];
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
    if (ca != cb) return false;
  }
  return true;
}

}  // namespace host::win16
