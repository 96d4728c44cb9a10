// The Setup Toolkit stand-in's state for one run: the frame, the install
// library, the INF source description and the copy queue. The operations
// of setup_toolkit.h act on the current Toolkit; a program has one for its
// whole run, tests make their own with ScopedToolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/stf/copy_queue.h"
#include "host/stf/inf_source.h"
#include "host/win16/windows.h"

namespace host::stf {

// Test seam: results forced on the start-up operations, the space check
// and the copy run, and a report of every operation as it is called (by
// its name, "FrameOpen" ...).
struct ToolkitHooks {
  std::optional<int> frameOpenResult;        // FrameOpen returns this, opening nothing
  std::optional<int> installerAttachResult;  // InstallerAttach returns this
  std::optional<std::int32_t> copyQueueShortfallResult;  // CopyQueueShortfall returns this, checking nothing
  std::optional<int> copyQueueRunResult;     // CopyQueueRun empties the queue and returns this, copying nothing
  std::function<void(const char* operation)> onCall;
};

struct Toolkit {
  // The frame.
  bool frameOpen = false;
  int token = 0;
  HWND frameWindow = 0;
  // The install library.
  bool attached = false;
  // The source description, once read, and the queue.
  std::optional<InfSource> source;
  CopyQueue queue;
  ToolkitHooks hooks;
};

// The toolkit the operations act on (one for the process unless a
// ScopedToolkit is alive).
Toolkit& CurrentToolkit();

class ScopedToolkit {
 public:
  explicit ScopedToolkit(ToolkitHooks hooks = {});
  ~ScopedToolkit();
  ScopedToolkit(const ScopedToolkit&) = delete;
  ScopedToolkit& operator=(const ScopedToolkit&) = delete;
  Toolkit& toolkit() { return *toolkit_; }

 private:
  std::unique_ptr<Toolkit> toolkit_;
  Toolkit* previous_;
};

// Tells the test seam's watcher that an operation was called.
void Called(const char* operation);

// A text argument of an operation; a null pointer reads as empty.
inline std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// A reason for a failed operation, into the transcript:
//   toolkit <operation> failed "<reason>"
void ReportFailure(const char* operation, const std::string& reason);

}  // namespace host::stf
