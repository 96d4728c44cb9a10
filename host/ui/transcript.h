// The transcript: one line per event of a run, written (and flushed) as it
// happens, so a test or a person can follow what the program showed and
// what the user did. Texts stand in double quotes with C escapes.
//
//   frame "Zelkon Installation"
//   dialog ASKPATH title="Zelkon Installation" owner=main
//     control 156 edit enabled "c:\\zkwin"
//   action click OK
//   message yesno owner=ASKPATH title="Zelkon Installation" "Directory exists. Overwrite? "
//   action click Yes
//   copy begin files=14 bytes=1234567
//   copy end result=0
//   group "Zelkon for Windows"
//   item "Zelkon for Windows" "C:\\ZKWIN\\ZKWIN.EXE"
//   end status=0
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "host/ui/frontend.h"

namespace host::ui {

class Transcript {
 public:
  // Writes to `out`, which must outlive the transcript.
  explicit Transcript(std::ostream& out);
  // Writes to a new file; null (with a reason) when it cannot be created.
  static std::unique_ptr<Transcript> OpenFile(const std::string& path, std::string* error);

  void Frame(const std::string& title);
  // The dialog line and one line per control that has an id, in template
  // order, as the dialog stands when it first waits for the user.
  void Dialog(const DialogView& dialog);
  void Message(const MessageView& message);
  // What the user did in a dialog: click (named OK and Cancel for ids 1
  // and 2), type, close.
  void DialogActionTaken(const DialogAction& action);
  // The button that answered a message box (IDOK ... IDNO).
  void MessageAnswered(int answer);
  // What the gauge counts: every file, the bytes of those whose size is
  // known, and (when any) how many are not ("unsized=").
  void CopyBegin(int files, std::uint64_t bytes, int unsized = 0);
  void CopyCancelled();  // "action cancel-copy"
  void CopyEnd(int result);
  void Group(const std::string& name);
  void Item(const std::string& title, const std::string& path);
  void End(int status);
  // Any other event line, written as it stands.
  void Line(const std::string& line);
  // Why the transcript file could not take a line (the first time), naming
  // the file; empty while every line went.
  const std::string& failure() const { return failure_; }

  // `text` in double quotes with C escapes (\n, \t, \r, \", \\, and three
  // octal digits for other control bytes and bytes above 126); the spelling
  // of host/dos/quoted_text.h, which messages echoing outside text share.
  static std::string Quote(const std::string& text);
  static const char* StyleWord(MessageStyle style);
  static const char* AnswerWord(int answer);  // "OK", "Cancel", "Retry", "Yes", "No"

 private:
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_;
  std::string path_;  // of file_
  std::string failure_;
};

}  // namespace host::ui
