/*
 * Stands before another front end, keeps a Screen of its own in step with the calls and passes
 * them on. The model is changed and painted to a PNG before the inner front end is asked for an
 * action, so a picture shows what the user is about to answer. Actions, gauge answers and the
 * abort status come back unchanged. CreatePictureSeries checks the directory and opens the painter
 * before it wraps anything.
 */
#include "host/ui/picture/picture_series.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "host/ui/picture/png_file.h"
#include "host/ui/picture/screen.h"
#include "host/ui/picture/screen_painter.h"
#include "host/ui/picture/win31_look.h"

namespace host::ui::picture {
namespace {

class PictureSeries final : public FrontEnd {
 public:
  PictureSeries(std::unique_ptr<FrontEnd> inner, std::string directory, std::unique_ptr<ScreenPainter> painter)
      : inner_(std::move(inner)), directory_(std::move(directory)), painter_(std::move(painter)) {}

  void ShowFrame(const std::string& title) override {
    screen_.DropHeldGauge();
    screen_.ShowFrame(title);
    inner_->ShowFrame(title);
  }
  void HideFrame() override {
    screen_.DropHeldGauge();
    screen_.HideFrame();
    inner_->HideFrame();
  }

  DialogAction NextDialogAction(const DialogView& dialog, bool first) override {
    screen_.DropHeldGauge();
    screen_.ShowDialog(dialog);
    Take(dialog.resource);
    DialogAction action = inner_->NextDialogAction(dialog, first);
    // The picture just taken still has the failure reason in its status band; an answer other than
    // an abort clears it for later pictures.
    if (action.kind != DialogAction::Kind::kAbort) screen_.UserActed();
    return action;
  }
  void DialogEnded(const DialogView& dialog) override {
    screen_.EndDialog(dialog);
    inner_->DialogEnded(dialog);
  }

  MessageAction NextMessageAction(const MessageView& message) override {
    screen_.DropHeldGauge();
    screen_.ShowMessage(message);
    Take("MESSAGE");
    return inner_->NextMessageAction(message);
  }
  void MessageEnded(const MessageView& message) override {
    screen_.EndMessage();
    inner_->MessageEnded(message);
  }

  void CopyBegin(int filesTotal, std::uint64_t bytesTotal) override {
    screen_.DropHeldGauge();
    screen_.BeginGauge(filesTotal, bytesTotal);
    // EndGauge measures the least showing time from here, before the picture is painted and
    // written, so that work counts towards it.
    shown_ = Screen::Clock::now();
    Take("GAUGE");
    inner_->CopyBegin(filesTotal, bytesTotal);
  }
  GaugeAction CopyProgressed(const CopyProgress& progress) override {
    // The result, whether to redraw at once, has no use here: progress takes no picture, but a
    // message box over the gauge is painted with these figures.
    screen_.UpdateGauge(progress);
    return inner_->CopyProgressed(progress);
  }
  void CopyEnd(int result) override {
    // Held as the window holds it, so the next picture is taken as the
    // window shows the next screen (the hold's wait is the inner front end's).
    if (result == 0) screen_.CompleteGauge();
    screen_.EndGauge(shown_, Screen::Clock::now());
    inner_->CopyEnd(result);
  }

  void OperationFailed(const std::string& reason) override {
    screen_.OperationFailed(reason);
    inner_->OperationFailed(reason);
  }
  int AbortStatus() const override { return inner_->AbortStatus(); }

 private:
  // A picture that cannot be written is told once; the run goes on.
  void Take(const std::string& name) {
    screen_.Paint(*painter_);
    char number[16];
    // Counted up before use, so the seventh picture gives "0007-". A failed write still uses up
    // its number, and the longest int with the dash fits in the 16 bytes.
    std::snprintf(number, sizeof number, "%04d-", ++count_);
    std::string path = directory_ + "/" + number + name + ".png";
    std::string error;
    Image image = painter_->canvas().Snapshot(Rect{0, 0, win31::kScreenWidth, win31::kScreenHeight});
    // WritePng stands first in the condition so that each picture is still tried after one failure
    // has been told.
    if (!WritePng(image, path, &error) && !told_) {
      told_ = true;
      std::cerr << "zkmedia: ZKMEDIA_PICTURES: " << error << "\n";
    }
  }

  std::unique_ptr<FrontEnd> inner_;
  std::string directory_;
  std::unique_ptr<ScreenPainter> painter_;
  Screen screen_;
  std::optional<Screen::Clock::time_point> shown_;
  int count_ = 0;
  bool told_ = false;
};

}  // namespace

// Taken by value, `inner` is destroyed when a check fails and null is returned.
std::unique_ptr<FrontEnd> CreatePictureSeries(std::unique_ptr<FrontEnd> inner, const std::string& directory,
                                              std::string* error) {
  struct stat st;
  if (directory.empty()) {
    *error = "no directory given";
    return nullptr;
  }
  if (stat(directory.c_str(), &st) != 0) {
    *error = directory + ": " + std::strerror(errno);
    return nullptr;
  }
  if (!S_ISDIR(st.st_mode)) {
    *error = directory + ": not a directory";
    return nullptr;
  }
  // Making a file in a directory needs search permission as well as write permission.
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    *error = directory + ": cannot be written to (" + std::strerror(errno) + ")";
    return nullptr;
  }
  std::unique_ptr<ScreenPainter> painter = ScreenPainter::Create(error);
  if (!painter) return nullptr;
  return std::make_unique<PictureSeries>(std::move(inner), directory, std::move(painter));
}

}  // namespace host::ui::picture
