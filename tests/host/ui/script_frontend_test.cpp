// The script front end: response-file syntax, what each line may do to
// the element on top, and the messages that stop a run.
#include <gtest/gtest.h>

#include <sstream>

#include "host/ui/script_frontend.h"
#include "host/ui/transcript.h"
#include "host/win16/message_keyboard.h"

namespace {

using host::ui::ControlKind;
using host::ui::DialogAction;
using Kind = host::ui::DialogAction::Kind;

host::ui::DialogView AskPath() {
  host::ui::DialogView v;
  v.resource = "ASKPATH";
  v.title = "Zelkon Installation";
  v.controls = {{1, ControlKind::kDefPushButton, "OK"}, {2, ControlKind::kPushButton, "Cancel"},
                {-1, ControlKind::kStaticText, " Enter the Path: "}, {156, ControlKind::kEdit, "c:\\zkwin"},
                {109, ControlKind::kRadioButton, "&De-Install"}};
  v.controls[4].enabled = false;
  return v;
}

// A box as the dialog manager shows it, its buttons filled in.
host::ui::MessageView Box(host::ui::MessageStyle style, const std::string& text = "") {
  host::ui::MessageView m;
  m.text = text;
  m.style = style;
  host::win16::PrepareMessageView(&m);
  return m;
}

host::ui::MessageView YesNo(const std::string& text) { return Box(host::ui::MessageStyle::kYesNo, text); }

// What the front end does with a box: the button clicked, "close", or
// "abort".
std::string Answer(host::ui::FrontEnd& front, const host::ui::MessageView& m) {
  host::ui::MessageAction a = front.NextMessageAction(m);
  switch (a.kind) {
    case host::ui::MessageAction::Kind::kClick: return host::ui::Transcript::AnswerWord(a.button);
    case host::ui::MessageAction::Kind::kClose: return "close";
    default: return "abort";
  }
}

bool Cancels(host::ui::FrontEnd& front) {
  return front.CopyProgressed({}).kind == host::ui::GaugeAction::Kind::kCancel;
}

struct Script {
  explicit Script(const std::string& text) {
    host::ui::ScriptOptions options;
    options.sourceName = "r.txt";
    options.messages = &messages;
    front = host::ui::CreateScriptFrontEnd(text, options, &error);
  }
  std::ostringstream messages;
  std::string error;
  std::unique_ptr<host::ui::FrontEnd> front;
};

TEST(ScriptFrontEndTest, PlaysDialogAndMessageActions) {
  Script s(
      "# a comment\n\n"
      "expect askpath\n"
      "type 156 D:\\MY DIR \n"
      "click 156\n"
      "click OK\n"
      "expect Overwrite\n"
      "click No\n"
      "expect ASKPATH\n"
      "close\n"
      "cancel-copy\n");
  ASSERT_TRUE(s.front) << s.error;
  DialogAction a = s.front->NextDialogAction(AskPath(), true);
  EXPECT_EQ(a.kind, Kind::kType);
  EXPECT_EQ(a.control, 156);
  EXPECT_EQ(a.text, "D:\\MY DIR ");  // the rest of the line, blanks kept
  EXPECT_EQ(s.front->NextDialogAction(AskPath(), false).kind, Kind::kFocus);  // a click into the edit field
  a = s.front->NextDialogAction(AskPath(), false);
  EXPECT_EQ(a.kind, Kind::kClick);
  EXPECT_EQ(a.control, 1);
  EXPECT_EQ(Answer(*s.front, YesNo("Directory exists. Overwrite? ")), "No");
  EXPECT_EQ(s.front->NextDialogAction(AskPath(), false).kind, Kind::kClose);
  EXPECT_TRUE(Cancels(*s.front));  // cancel-copy
  EXPECT_FALSE(Cancels(*s.front));
  EXPECT_EQ(s.messages.str(), "");
}

TEST(ScriptFrontEndTest, CopyGaugeTakesOnlyCancelCopy) {
  Script s("click Yes\n");
  EXPECT_FALSE(Cancels(*s.front));  // the line waits for the next box
  EXPECT_EQ(Answer(*s.front, YesNo("Sure?")), "Yes");
}

TEST(ScriptFrontEndTest, MalformedLinesAreRefusedWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"expect\n", "r.txt line 1: expect needs"},
      {"\nclick\n", "r.txt line 2: click needs"},
      {"click Maybe\n", "not 'Maybe'"},
      {"type abc hello\n", "type needs an edit control id, not 'abc'"},
      {"type\n", "type needs an edit control id and a text"},
      {"close now\n", "close takes nothing after it"},
      {"clik OK\n", "unknown action 'clik'"},
  };
  for (const Case& c : cases) {
    Script s(c.text);
    EXPECT_FALSE(s.front) << c.text;
    EXPECT_NE(s.error.find(c.error), std::string::npos) << s.error;
  }
}

// The file is UTF-8, the program's texts 1252: type and expect texts are
// converted, and a character 1252 cannot hold stops the run at its line.
TEST(ScriptFrontEndTest, TextsAreUtf8InTheFile) {
  Script s("expect ASKPATH\ntype 156 D:\\Z\xC3\x89\nexpect caf\xC3\xA9\nclick OK\n");
  ASSERT_TRUE(s.front) << s.error;
  DialogAction a = s.front->NextDialogAction(AskPath(), true);
  EXPECT_EQ(a.kind, Kind::kType);
  EXPECT_EQ(a.text, "D:\\Z\xC9");
  EXPECT_EQ(Answer(*s.front, Box(host::ui::MessageStyle::kPlain, "Le caf\xE9 est pr\xEAt.")), "OK");
  EXPECT_EQ(s.messages.str(), "");

  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"expect ASKPATH\ntype 156 D:\\Z\xC4\x81\n",
       "r.txt line 2: type text: U+0101 is not in code page 1252 in \"type 156 D:\\\\Z\\304\\201\""},
      {"type 156 D:\\Z\xC9\n", "r.txt line 1: type text: the bytes are not UTF-8"},
      {"expect \xE2\x9C\x93 done\n", "r.txt line 1: expect text: U+2713 is not in code page 1252"},
  };
  for (const Case& c : cases) {
    Script bad(c.text);
    EXPECT_FALSE(bad.front) << c.text;
    EXPECT_NE(bad.error.find(c.error), std::string::npos) << bad.error;
  }
}

TEST(ScriptFrontEndTest, ImpossibleActionsStopWithLineAndScreen) {
  struct Case {
    const char* text;
    bool message;  // the element on top is a message box, else ASKPATH
    const char* says;
  } cases[] = {
      {"expect MainMenu\n", false, "r.txt line 1 \"expect MainMenu\": expected MainMenu, but dialog ASKPATH"},
      {"expect MAIN\n", false, "expected MAIN, but dialog ASKPATH \"Zelkon Installation\" is on screen"},
      {"click 107\n", false, "there is no control 107 in dialog ASKPATH"},
      {"click 109\n", false, "control 109 of dialog ASKPATH \"Zelkon Installation\" is disabled"},
      {"click Yes\n", false, "a dialog has no Yes button"},
      {"type 1 x\n", false, "there is no edit control 1"},
      {"cancel-copy\n", false, "not the copy gauge"},
      {"expect ASKPATH\nexpect MainMenu\n", false, "is still waiting for an action"},
      {"", false, "r.txt: the responses ended while dialog ASKPATH"},
      {"click OK\n", true, "message box (yesno) \"Sure?\" has no OK button"},
      {"type 156 x\n", true, "has no edit field"},
      {"close\n", true, "cannot be closed"},
      {"expect Other\n", true, "expected Other, but message box (yesno) \"Sure?\" is on screen"},
  };
  for (const Case& c : cases) {
    Script s(c.text);
    ASSERT_TRUE(s.front) << s.error;
    if (c.message) {
      EXPECT_EQ(Answer(*s.front, YesNo("Sure?")), "abort") << c.text;
    } else {
      EXPECT_EQ(s.front->NextDialogAction(AskPath(), true).kind, Kind::kAbort) << c.text;
    }
    EXPECT_NE(s.messages.str().find(c.says), std::string::npos) << c.text << " -> " << s.messages.str();
    EXPECT_EQ(s.front->AbortStatus(), 3);
    // Once stopped, it stays stopped.
    EXPECT_EQ(Answer(*s.front, YesNo("Sure?")), "abort");
  }
}

// Close is offered where the box has an Escape answer; on a Yes/No box it
// is an impossible action (above).
TEST(ScriptFrontEndTest, CloseOnMessageBoxes) {
  Script s("close\nclose\nclose\n");
  EXPECT_EQ(Answer(*s.front, Box(host::ui::MessageStyle::kInformation)), "close");
  EXPECT_EQ(Answer(*s.front, Box(host::ui::MessageStyle::kOkCancel)), "close");
  EXPECT_EQ(Answer(*s.front, Box(host::ui::MessageStyle::kRetryCancel)), "close");
}

TEST(TranscriptTest, QuotesWithCEscapes) {
  EXPECT_EQ(host::ui::Transcript::Quote("a\"b\\c\nd\te\x01\xe9"), "\"a\\\"b\\\\c\\nd\\te\\001\\351\"");
  std::ostringstream out;
  host::ui::Transcript t(out);
  t.Frame("Zelkon Installation");
  t.CopyBegin(14, 1234567);
  t.CopyCancelled();
  t.CopyEnd(-6);
  t.Group("Zelkon for Windows");
  t.Item("Zelkon for Windows", "C:\\ZKWIN\\ZKWIN.EXE");
  t.DialogActionTaken({Kind::kType, 156, "D:\\X"});
  t.End(0);
  EXPECT_EQ(out.str(),
            "frame \"Zelkon Installation\"\n"
            "copy begin files=14 bytes=1234567\n"
            "action cancel-copy\n"
            "copy end result=-6\n"
            "group \"Zelkon for Windows\"\n"
            "item \"Zelkon for Windows\" \"C:\\\\ZKWIN\\\\ZKWIN.EXE\"\n"
            "action type 156 \"D:\\\\X\"\n"
            "end status=0\n");
}

// A transcript file that cannot take its lines (a full disk) says why, so
// the run can report it instead of leaving a short transcript in silence.
TEST(TranscriptTest, AFileThatCannotBeWrittenIsReported) {
  std::string error;
  std::unique_ptr<host::ui::Transcript> t = host::ui::Transcript::OpenFile("/dev/full", &error);
  ASSERT_NE(t, nullptr) << error;
  EXPECT_EQ(t->failure(), "");
  t->Frame("Zelkon Installation");
  t->End(0);
  EXPECT_EQ(t->failure(), "cannot write the transcript file \"/dev/full\": No space left on device");
}

}  // namespace
