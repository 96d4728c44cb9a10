// The program driver: everything a Windows program's main() does on Linux.
#include "host/win16/program.h"

#include <unistd.h>

#include <clocale>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/drive/quoted_text.h"
#include "host/dos/stop/stop_signals.h"
#include "host/dos/pc/virtual_pc.h"
#include "host/ui/front_end_choice.h"
#include "host/ui/picture/picture_series.h"
#include "host/ui/script_frontend.h"
#include "host/ui/session.h"
#include "host/ui/transcript.h"
#include "host/ui/tui.h"
#include "host/ui/window/display_link.h"
#include "host/ui/window/window_frontend.h"
#include "host/win16/session.h"

namespace host::win16 {
namespace {

std::string ProgramName(const char* argv0) {
  std::string name = argv0 ? argv0 : "program";
  std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

[[noreturn]] void BadConfig(const std::string& program, const std::string& message) {
  std::cerr << program << ": " << message << "\n";
  std::exit(host::dos::kExitBadHostConfig);
}

}  // namespace

int RunWindowsProgram(int argc, char** argv, char** envp, WinMainFn winMain, const ResourceSet& resources) {
  // The terminal's character set, for the text front end's drawing and keys.
  std::setlocale(LC_CTYPE, "");
  std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
  host::dos::ProgramHost dosHost(envp);  // ends the process itself on a malformed variable
  // A terminating signal is told to the program, which stops where it next
  // goes on (a copy as by Cancel) and ends with status 3; a second one ends
  // the process at once.
  host::dos::stop::Install(host::dos::stop::Mode::kTell);

  WindowsConfig config;
  std::string error;
  if (!ParseWindowsConfig(envp, &config, &error)) BadConfig(program, error);

  host::ui::FrontEndSituation situation;
  situation.ui = host::dos::FindVariable(envp, "ZKMEDIA_UI");
  situation.responses = host::dos::FindVariable(envp, "ZKMEDIA_RESPONSES");
  situation.inputIsTerminal = isatty(0);
  situation.outputIsTerminal = isatty(1);
  situation.displayReachable = host::ui::window::DisplayReachable;
  std::optional<host::ui::FrontEndKind> kind = host::ui::ChooseFrontEndKind(situation, &error);
  if (!kind) BadConfig(program, error);
  const bool script = *kind == host::ui::FrontEndKind::kScript;
  // Asked for by name, the window needs a display to be there.
  if (*kind == host::ui::FrontEndKind::kWindow && situation.ui && *situation.ui &&
      !host::ui::window::DisplayReachable()) {
    const char* display = host::dos::FindVariable(envp, "DISPLAY");
    BadConfig(program, std::string("no display for the window front end: ") +
                           (display && *display ? "DISPLAY " + host::dos::QuoteText(display) + " cannot be opened"
                                                : std::string("DISPLAY is not set")));
  }
  const char* picturesDir = host::dos::FindVariable(envp, "ZKMEDIA_PICTURES");

  std::unique_ptr<host::ui::Transcript> transcript;
  const char* transcriptPath = host::dos::FindVariable(envp, "ZKMEDIA_TRANSCRIPT");
  if (transcriptPath && *transcriptPath) {
    transcript = host::ui::Transcript::OpenFile(transcriptPath, &error);
    if (!transcript) BadConfig(program, "ZKMEDIA_TRANSCRIPT: " + error);
  } else if (script) {
    transcript = std::make_unique<host::ui::Transcript>(std::cerr);
  }

  // The recording, like the transcript, is the dialog manager's: what it
  // decided each action did, whichever front end gave it.
  std::unique_ptr<host::ui::Recorder> recorder;
  const char* recordPath = host::dos::FindVariable(envp, "ZKMEDIA_RECORD");
  if (recordPath && *recordPath) {
    recorder = std::make_unique<host::ui::Recorder>();
    if (!recorder->Open(recordPath, &error)) BadConfig(program, "ZKMEDIA_RECORD: " + error);
  }

  std::unique_ptr<host::ui::FrontEnd> frontEnd;
  if (script) {
    const char* responses = host::dos::FindVariable(envp, "ZKMEDIA_RESPONSES");
    if (responses && *responses) {
      std::string text;
      if (!host::ui::ReadResponseFile(responses, &text, &error)) BadConfig(program, "ZKMEDIA_RESPONSES: " + error);
      host::ui::ScriptOptions options;
      options.sourceName = responses;
      frontEnd = host::ui::CreateScriptFrontEnd(text, options, &error);
    } else {
      host::ui::ScriptOptions options;
      options.sourceName = "no response file (ZKMEDIA_RESPONSES is not set)";
      frontEnd = host::ui::CreateScriptFrontEnd("", options, &error);
    }
    if (!frontEnd) {
      std::cerr << program << ": " << error << "\n";
      if (transcript) transcript->End(host::ui::kExitScriptStopped);
      return host::ui::kExitScriptStopped;
    }
  } else if (*kind == host::ui::FrontEndKind::kWindow) {
    host::ui::window::WindowOptions options;
    options.programName = program;
    if (resources.iconCount > 0)
      options.icon.assign(resources.icons[0].data, resources.icons[0].data + resources.icons[0].size);
    if (const char* log = host::dos::FindVariable(envp, "ZKMEDIA_FIRST_DIALOG_LOG")) options.firstFrameLog = log;
    frontEnd = host::ui::window::CreateWindowFrontEnd(options, &error);
    if (!frontEnd) BadConfig(program, "no display for the window front end: " + error);
    // Should Xlib find the display gone first, the run still ends with
    // the transcript's last line.
    host::ui::Transcript* lastLine = transcript.get();
    host::ui::window::DisplayLink::SetLastWords([lastLine] {
      if (lastLine) lastLine->End(host::ui::kExitScriptStopped);
    });
  } else {
    frontEnd = host::ui::CreateTuiFrontEnd(host::ui::TuiOptions{});
  }
  if (picturesDir && *picturesDir) {
    frontEnd = host::ui::picture::CreatePictureSeries(std::move(frontEnd), picturesDir, &error);
    if (!frontEnd) BadConfig(program, "ZKMEDIA_PICTURES: " + error);
  }

  // The command line: the arguments joined by single blanks.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  std::vector<char> commandBuffer(commandLine.begin(), commandLine.end());
  commandBuffer.push_back('\0');

  int status;
  {
    host::ui::UiSession uiSession(frontEnd.get(), transcript.get(), recorder.get());
    WindowsSession windows(resources, config);
    try {
      status = winMain(windows.instance(), 0, commandBuffer.data(), SW_SHOWNORMAL);
    } catch (const host::ui::RunAborted& aborted) {
      status = aborted.status;
    }
  }
  frontEnd.reset();  // gives the terminal back before the last line
  host::ui::window::DisplayLink::SetLastWords(nullptr);
  // A recording cut short is said so, not left for the user to find.
  if (recorder && !recorder->failure().empty())
    std::cerr << program << ": ZKMEDIA_RECORD: " << recorder->failure() << "\n";
  if (host::dos::stop::Requested()) {
    // Whatever the program had under way is not to be left half made.
    host::dos::stop::RemoveMarked();
    status = host::ui::kExitScriptStopped;
  }
  if (transcript) transcript->End(status);
  if (transcript && !transcript->failure().empty())
    std::cerr << program << ": ZKMEDIA_TRANSCRIPT: " << transcript->failure() << "\n";
  return status;
}

}  // namespace host::win16
