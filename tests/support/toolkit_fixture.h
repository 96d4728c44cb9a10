// A virtual PC with the Windows stand-in, a fresh toolkit, a front end that
// records the frame and the copy gauge, and a transcript kept in memory.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/stf/toolkit.h"
#include "host/ui/frontend.h"
#include "host/ui/session.h"
#include "host/ui/transcript.h"
#include "host/win16/session.h"
#include "tests/support/virtual_pc.h"

namespace zktest {

class GaugeFrontEnd : public host::ui::FrontEnd {
 public:
  void ShowFrame(const std::string& title) override { frames.push_back(title); }
  void HideFrame() override { frames.push_back("<hidden>"); }
  host::ui::DialogAction NextDialogAction(const host::ui::DialogView&, bool) override { return {}; }
  void DialogEnded(const host::ui::DialogView&) override {}
  // The disk prompt is the only message box here: its text is kept, and
  // onAsk says Retry (true) or Cancel.
  host::ui::MessageAction NextMessageAction(const host::ui::MessageView& message) override {
    prompts.push_back(message.text);
    bool retry = onAsk ? onAsk() : false;
    return host::ui::MessageAction(host::ui::MessageAction::Kind::kClick, retry ? host::ui::kIdRetry : host::ui::kIdCancel);
  }
  void CopyBegin(int files, std::uint64_t bytes) override {
    began.push_back(std::to_string(files) + "/" + std::to_string(bytes));
  }
  host::ui::GaugeAction CopyProgressed(const host::ui::CopyProgress& progress) override {
    ++progressCalls;
    last = progress;
    if (cancelAt == 0 || progressCalls < cancelAt) return {};
    return host::ui::GaugeAction(host::ui::GaugeAction::Kind::kCancel);
  }
  void CopyEnd(int result) override { ends.push_back(result); }

  std::vector<std::string> frames;
  std::vector<std::string> began;
  std::vector<int> ends;
  std::vector<std::string> prompts;  // the disk prompts' texts
  int progressCalls = 0;
  int cancelAt = 0;  // the Nth gauge update answers Cancel
  host::ui::CopyProgress last;
  std::function<bool()> onAsk;
};

inline const host::win16::ResourceSet& NoResources() {
  static const host::win16::ResourceSet set{"test", nullptr, 0, nullptr, 0, nullptr, 0};
  return set;
}

inline host::win16::WindowsConfig WindowsOnC() {
  host::win16::WindowsConfig config;
  config.windowsDir = "C:\\WINDOWS";
  return config;
}

struct ToolkitPc {
  explicit ToolkitPc(const host::win16::ResourceSet& resources = NoResources(),
                     host::stf::ToolkitHooks hooks = {})
      : toolkit(std::move(hooks)), transcript(out), ui(&front, &transcript), windows(resources, WindowsOnC()) {}

  std::string Transcript() const { return out.str(); }

  VirtualPc pc;
  host::stf::ScopedToolkit toolkit;
  GaugeFrontEnd front;
  std::ostringstream out;
  host::ui::Transcript transcript;
  host::ui::UiSession ui;
  host::win16::WindowsSession windows;
};

}  // namespace zktest
