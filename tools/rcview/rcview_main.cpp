// rcview: shows a dialog or a message box of a build's resources in the
// front end of choice, as the setup program would show it.
//
//   rcview [--build zelkon|novx] <dialog>
//   rcview [--build zelkon|novx] --message <id> [--style <style>]
//   rcview --png FILE ...   draws it to a PNG instead, with no display
//   rcview --help | --version
//
// Styles: plain, okcancel, yesno, retrycancel, exclamation, information.
// A dialog ends on OK (status 0), Cancel or Close (status 1).
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "host/dos/pc/variable_names.h"
#include "host/ui/picture/png_preview.h"
#include "host/ui/session.h"
#include "host/win16/program.h"
#include "host/win16/resources.h"
#include "host/win16/session.h"
#include "host/win16/windows.h"
#include "setup/resources.h"
#include "zkmedia/version.h"

namespace {

// Turns the command line into one request, a dialog name or a string id with a style, and checks
// it against the chosen build's resources before anything is drawn. The request then runs either
// through RunWindowsProgram or, with --png, off screen through PreviewToPng. Both ways call the
// same PreviewWinMain, whose fixed WinMain signature has no place for the request, so main must
// fill gRequest before it starts either one.
struct Request {
  std::string dialog;
  int message = 0;
  UINT style = MB_OK;
} gRequest;

const char kUsage[] =
    "usage: rcview [--build zelkon|novx] <dialog>\n"
    "       rcview [--build zelkon|novx] --message <id> [--style plain|okcancel|yesno|retrycancel|exclamation|information]\n"
    "       --png FILE with either: the picture of it as Windows 3.1 draws it, written to FILE\n"
    "       rcview --help | --version\n";

// Printed right after kUsage, and only for --help; errors print kUsage alone. The leading newline
// makes the blank line between the two.
const char kHelpTail[] =
    "\n"
    "Shows a dialog or a message box of the setup program's resources, as the\n"
    "program shows it, in the front end ZKMEDIA_UI or the usual rule chooses.\n"
    "\n"
    "Exit status: 0 OK (a message box: OK, Yes or Retry), or the picture written;\n"
    "1 Cancel or Close (a message box: any other answer), or the picture not\n"
    "written; 2 a bad option, or a dialog or string the build does not have;\n"
    "3 the run was stopped; 125 an unusable ZKMEDIA_ variable. More: man rcview.\n";

// Matches the whole word, case included. On an unknown word *style is left as it was, so the
// caller must look at the result.
bool StyleFromWord(const std::string& word, UINT* style) {
  static const struct {
    const char* word;
    UINT style;
  } kStyles[] = {
      {"plain", MB_OK},
      {"okcancel", MB_OKCANCEL | MB_ICONQUESTION},
      {"yesno", MB_YESNO | MB_ICONQUESTION},
      {"retrycancel", MB_RETRYCANCEL | MB_ICONEXCLAMATION},
      {"exclamation", MB_ICONEXCLAMATION},
      {"information", MB_ICONASTERISK},
  };
  for (const auto& s : kStyles)
    if (word == s.word) {
      *style = s.style;
      return true;
    }
  return false;
}

// Ends on OK, Cancel (and so Close); radio buttons look after themselves.
BOOL PreviewDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    EndDialog(dialog, wParam == IDOK ? 0 : 1);
    return TRUE;
  }
  return FALSE;
}

int PreviewWinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // A dialog name wins over a message; main has already made sure that exactly one of them was
  // given.
  if (!gRequest.dialog.empty())
    return DialogBox(instance, gRequest.dialog.c_str(), 0, PreviewDialogProc);
  char caption[48];
  // Holds the longest string the resource compiler allows, 255 characters, and its terminating
  // null.
  char text[256];
  LoadString(instance, 24, caption, sizeof caption);
  LoadString(instance, static_cast<UINT>(gRequest.message), text, sizeof text);
  int answer = MessageBox(0, text, caption, gRequest.style);
  // With yesno, for example, Yes gives 0 and No gives 1.
  return answer == IDOK || answer == IDYES || answer == IDRETRY ? 0 : 1;
}

// The preview drawn off screen and written to `path`: 0 when written.
int PreviewToPng(const host::win16::ResourceSet& resources, const std::string& path) {
  std::string error;
  std::unique_ptr<host::ui::picture::PngPreview> preview = host::ui::picture::PngPreview::Create(path, &error);
  if (!preview) {
    std::cerr << "rcview: " << error << "\n";
    return 1;
  }
  {
    // These objects live in an inner block so that both sessions have ended before the preview is
    // asked whether it was written. The preview is declared outside because the UI session holds a
    // bare pointer to it.
    host::ui::UiSession ui(preview.get(), nullptr);
    host::win16::WindowsSession windows(resources);
    char noCommandLine[] = "";
    try {
      // The answer is dropped, since with --png the status tells only whether the picture was
      // written. A RunAborted is swallowed for the same reason: written() decides.
      PreviewWinMain(windows.instance(), 0, noCommandLine, SW_SHOWNORMAL);
    } catch (const host::ui::RunAborted&) {
    }
  }
  if (!preview->written()) {
    std::cerr << "rcview: " << preview->error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  const host::win16::ResourceSet* resources = &ZelkonResources();
  std::string styleWord;
  std::string pngPath;
  bool haveMessage = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Moves the loop's own index on, so the value is not read again as an option. It takes the
    // next argument whatever it looks like, even one that begins with a dash.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "rcview: " << arg << " needs a value\n" << kUsage;
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--build") {
      std::string build = value();
      if (build == "zelkon") resources = &ZelkonResources();
      else if (build == "novx") resources = &NovxResources();
      else {
        std::cerr << "rcview: unknown build '" << build << "' (zelkon, novx)\n";
        return 2;
      }
    } else if (arg == "--message") {
      std::string id = value();
      char* end = nullptr;
      long n = std::strtol(id.c_str(), &end, 10);
      // An empty id needs its own test, because strtol leaves end at the terminator and returns 0
      // for it. "12x" stops at the x and is refused. The upper bound matters because the id is
      // later cut to 16 bits: 65536 would turn into string 0.
      if (id.empty() || *end || n < 0 || n > 0xFFFF) {
        std::cerr << "rcview: '" << id << "' is not a string id\n";
        return 2;
      }
      gRequest.message = static_cast<int>(n);
      haveMessage = true;
    } else if (arg == "--png") {
      pngPath = value();
    } else if (arg == "--style") {
      styleWord = value();
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << kHelpTail;
      return 0;
    } else if (arg == "--version") {
      std::cout << "rcview (zkmedia) " << ZK_PROJECT_VERSION << "\n";
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "rcview: unknown option " << arg << "\n" << kUsage;
      return 2;
    } else if (gRequest.dialog.empty()) {
      gRequest.dialog = arg;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  // True when both a message and a dialog were given, or neither.
  if (haveMessage == !gRequest.dialog.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  if (!styleWord.empty() && !StyleFromWord(styleWord, &gRequest.style)) {
    std::cerr << "rcview: unknown style '" << styleWord << "'\n" << kUsage;
    return 2;
  }
  if (!styleWord.empty() && !haveMessage) {
    std::cerr << "rcview: --style goes with --message\n";
    return 2;
  }
  // Looked up only after the whole command line is read, so --build may stand before or after
  // --message.
  if (haveMessage && !host::win16::FindString(*resources, static_cast<std::uint16_t>(gRequest.message))) {
    std::cerr << "rcview: the " << resources->buildName << " build has no string " << gRequest.message << "\n";
    return 2;
  }
  if (!haveMessage && !host::win16::FindDialog(*resources, gRequest.dialog.c_str())) {
    std::cerr << "rcview: the " << resources->buildName << " build has no dialog " << gRequest.dialog << "; it has";
    for (std::size_t i = 0; i < resources->dialogCount; ++i) std::cerr << " " << resources->dialogs[i].name;
    std::cerr << "\n";
    return 2;
  }
  // A picture reads no variable, but one misspelt is refused as in a run.
  host::dos::RefuseUnknownVariables(envp);
  if (!pngPath.empty()) return PreviewToPng(*resources, pngPath);
  // The preview gets no command line of its own.
  char* programOnly[] = {argv[0], nullptr};
  return host::win16::RunWindowsProgram(1, programOnly, envp, PreviewWinMain, *resources);
}
