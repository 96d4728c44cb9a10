// A front end for tests: each wait is answered by the next queued answer
// (an action for a dialog, a button for a message box); every view shown
// is kept. With nothing queued it gives up, so a test never hangs.
#pragma once

#include <deque>
#include <functional>
#include <sstream>
#include <vector>

#include "host/ui/frontend.h"
#include "host/ui/session.h"
#include "host/ui/transcript.h"
#include "host/win16/session.h"
#include "setup/resources.h"

namespace zktest {

class FakeFrontEnd : public host::ui::FrontEnd {
 public:
  using DialogStep = std::function<host::ui::DialogAction(const host::ui::DialogView&)>;

  // Queue an action for the next dialog wait.
  void Then(host::ui::DialogAction action) {
    steps_.push_back([action](const host::ui::DialogView&) { return action; });
  }
  void Then(DialogStep step) { steps_.push_back(std::move(step)); }
  void Click(int id) { Then(host::ui::DialogAction{host::ui::DialogAction::Kind::kClick, id, {}}); }
  // A key as the tui hands it on, for the dialog manager to act on.
  void Press(host::ui::Key key) { Then(host::ui::DialogAction::Pressed(key)); }
  void Press(host::ui::Key::Kind kind) { Press(host::ui::Key::Of(kind)); }
  void Close() { Then(host::ui::DialogAction{host::ui::DialogAction::Kind::kClose}); }
  void Type(int id, const std::string& text) {
    Then(host::ui::DialogAction{host::ui::DialogAction::Kind::kType, id, text});
  }
  // Queue an action for the next message box wait: a click on a button, a
  // key, the system-menu Close.
  void Answer(int button) { answers_.push_back(host::ui::MessageAction(host::ui::MessageAction::Kind::kClick, button)); }
  void AnswerKey(host::ui::Key key) { answers_.push_back(host::ui::MessageAction::Pressed(key)); }
  void AnswerClose() { answers_.push_back(host::ui::MessageAction(host::ui::MessageAction::Kind::kClose)); }

  void ShowFrame(const std::string&) override {}
  void HideFrame() override {}
  host::ui::DialogAction NextDialogAction(const host::ui::DialogView& dialog, bool) override {
    dialogs.push_back(dialog);
    if (steps_.empty()) return host::ui::DialogAction{};  // kAbort
    DialogStep step = steps_.front();
    steps_.pop_front();
    return step(dialog);
  }
  void DialogEnded(const host::ui::DialogView& dialog) override { ended.push_back(dialog.resource); }
  host::ui::MessageAction NextMessageAction(const host::ui::MessageView& message) override {
    messages.push_back(message);
    if (answers_.empty()) return host::ui::MessageAction{};  // kAbort
    host::ui::MessageAction a = answers_.front();
    answers_.pop_front();
    return a;
  }
  void CopyBegin(int, std::uint64_t) override {}
  host::ui::GaugeAction CopyProgressed(const host::ui::CopyProgress&) override { return {}; }
  void CopyEnd(int) override {}

  std::vector<host::ui::DialogView> dialogs;
  std::vector<host::ui::MessageView> messages;
  std::vector<std::string> ended;

 private:
  std::deque<DialogStep> steps_;
  std::deque<host::ui::MessageAction> answers_;
};

// A Windows session over the Zelkon resources with a fake front end and a
// transcript kept in memory.
struct WindowsFixture {
  explicit WindowsFixture(const host::win16::ResourceSet& resources = ZelkonResources(),
                          host::win16::WindowsConfig config = {})
      : transcript(out), ui(&front, &transcript), windows(resources, config) {}
  FakeFrontEnd front;
  std::ostringstream out;
  host::ui::Transcript transcript;
  host::ui::UiSession ui;
  host::win16::WindowsSession windows;
};

inline const host::ui::ControlView* ControlIn(const host::ui::DialogView& view, int id) {
  for (const auto& c : view.controls)
    if (c.id == id) return &c;
  return nullptr;
}

}  // namespace zktest
