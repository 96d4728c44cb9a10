// The resource compiler over small .rc fixtures: what it keeps, and that
// every error names the file, the line and the reason.
#include <gtest/gtest.h>


#include "tests/support/files.h"
#include "tests/support/virtual_pc.h"
#include "tools/rc/rc_compiler.h"

namespace {

// Compiles small resource scripts written to a temporary directory and checks the resources or the
// diagnostic that come back. Compile saves its text as test.rc, runs the compiler on it and leaves
// the outcome in resources_ and error_ for the test to inspect. Headers and icons that a script
// names must be put beside it with Write before Compile is called. GoogleTest builds a new fixture
// for each test, so tests share no files or results, but several Compile calls within one test
// overwrite the same test.rc. The emitter test at the end goes without the fixture and fills its
// Resources by hand.
class RcCompilerTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = (dir_.path() / name).string();
    zktest::WriteWhole(path, text);
    return path;
  }
  bool Compile(const std::string& text) {
    // The fixed name matters: ErrorsNameFileLineAndReason looks for "test.rc:" in the diagnostic's
    // text.
    return rc::CompileRcFile(Write("test.rc", text), options_, &resources_, &error_);
  }
  zktest::TempDir dir_;
  rc::CompileOptions options_;
  rc::Resources resources_;
  rc::Diagnostic error_;
};

TEST_F(RcCompilerTest, StringTableWithDefinesEscapesAndIncludes) {
  // The header packs in an include guard, a comment after a value, a hex number and a define built
  // from another: IDS_NEXT is 0x10 + 1 = 17.
  Write("ids.h",
        "#ifndef IDS_H\n#define IDS_H\n"
        "#define IDS_HELLO 7 /* greeting */\n"
        "#define IDS_BASE 0x10\n"
        "#define IDS_NEXT (IDS_BASE + 1)\n"
        "#endif\n");
  // The second include must add nothing, thanks to the guard. The strings stand in the order 17, 7
  // to show the sorting, one without a comma after its id and one with it. C++ takes one layer of
  // escapes off first, so the compiler sees c:\\zkwin and a doubled quote, which become one
  // backslash and one quote.
  ASSERT_TRUE(Compile("#include \"ids.h\"\n#include \"ids.h\"\n"
                      "STRINGTABLE DISCARDABLE\nBEGIN\n"
                      "  IDS_NEXT \"b\\tc\"\n"
                      "  IDS_HELLO, \"c:\\\\zkwin \"\"x\"\" line\\nnext\"\n"
                      "END\n"))
      << error_.ToString();
  // ASSERT, not EXPECT: the lines below index into the vector and must not run if it is short.
  ASSERT_EQ(resources_.strings.size(), 2u);
  EXPECT_EQ(resources_.strings[0].id, 7);  // sorted by id
  EXPECT_EQ(resources_.strings[0].text, "c:\\zkwin \"x\" line\nnext");
  EXPECT_EQ(resources_.strings[1].id, 17);
  EXPECT_EQ(resources_.strings[1].text, "b\tc");
}

TEST_F(RcCompilerTest, DialogStatementsGiveTheirClassesAndStyles) {
  // The style names are defined in the script itself, so this test includes no header for them.
  ASSERT_TRUE(Compile("#define WS_TABSTOP 0x00010000L\n#define WS_GROUP 0x00020000L\n"
                      "#define BS_AUTORADIOBUTTON 9\n#define ES_AUTOHSCROLL 0x80\n"
                      "Test DIALOG 9, 30, 212, 140\nSTYLE 0x80000000L | 0x80\nCAPTION \"Title\"\n"
                      "FONT 8, \"Helv\"\n{\n"
                      "  DEFPUSHBUTTON \"OK\", 1, 57, 119, 24, 14\n"
                      "  LTEXT \"Label\", -1, 24, 7, 76, 8, NOT WS_GROUP\n"
                      "  CONTROL \"&Full\", 106, \"button\", BS_AUTORADIOBUTTON | WS_TABSTOP, 75, 24, 44, 12\n"
                      "  EDITTEXT 156, 24, 53, 164, 12, ES_AUTOHSCROLL\n"
                      "}\n"))
      << error_.ToString();
  ASSERT_EQ(resources_.dialogs.size(), 1u);
  const rc::DialogEntry& d = resources_.dialogs[0];
  EXPECT_EQ(d.name, "Test");
  EXPECT_EQ(d.style, 0x80000080u | 0x40u);  // STYLE as given, plus DS_SETFONT for FONT
  EXPECT_EQ(d.caption, "Title");
  EXPECT_EQ(d.fontName, "Helv");
  EXPECT_EQ(d.fontSize, 8);
  EXPECT_EQ(d.x + d.y + d.cx + d.cy, 9 + 30 + 212 + 140);
  // Expected controls in script order. The EDIT style adds up as 0x50000000 for child and visible,
  // 0x00800000 for the border, 0x00010000 for the tab stop and 0x80 from the ES_AUTOHSCROLL in the
  // script. CONTROL gives its class as "button" and is expected back as "BUTTON".
  struct Want {
    const char* cls;
    std::uint32_t style;
    int id;
  } want[] = {
      {"BUTTON", 0x50010001u, 1},    // child, visible, tab stop, default push button
      {"STATIC", 0x50000000u, -1},   // LTEXT's group bit taken off
      {"BUTTON", 0x50010009u, 106},  // CONTROL: child and visible added
      {"EDIT", 0x50810080u, 156},    // border and tab stop by default
  };
  ASSERT_EQ(d.controls.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(d.controls[i].className, want[i].cls) << i;
    EXPECT_EQ(d.controls[i].style, want[i].style) << i;
    EXPECT_EQ(d.controls[i].id, want[i].id) << i;
  }
  EXPECT_EQ(d.controls[2].text, "&Full");
  EXPECT_EQ(d.controls[2].cx, 44);
}

TEST_F(RcCompilerTest, IconIsReadAndChecked) {
  // The length is passed because the literal starts with a zero byte, where a plain C string would
  // end.
  std::string ico("\0\0\1\0\1\0", 6);
  ico += std::string(16, '\0') + "pixels";
  Write("good.ico", ico);
  Write("bad.ico", "not an icon");
  ASSERT_TRUE(Compile("MyIcon ICON \"good.ico\"\n")) << error_.ToString();
  ASSERT_EQ(resources_.icons.size(), 1u);
  // The whole file is kept, header included: 6 + 16 + 6 = 28 bytes.
  EXPECT_EQ(resources_.icons[0].data.size(), ico.size());
  EXPECT_FALSE(Compile("MyIcon ICON \"bad.ico\"\n"));
  EXPECT_NE(error_.message.find("not an icon file"), std::string::npos);
}

TEST_F(RcCompilerTest, ErrorsNameFileLineAndReason) {
  struct Case {
    const char* text;
    int line;
    const char* reason;
  } cases[] = {
      {"STRINGTABLE\nBEGIN\n  1 \"open\nEND\n", 3, "unterminated string"},
      {"STRINGTABLE\nBEGIN\n  IDS_MISSING \"x\"\nEND\n", 3, "undefined name 'IDS_MISSING'"},
      {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", 4, "string 1 defined twice"},
      {"STRINGTABLE\nBEGIN\n 1 \"a\\q\"\nEND\n", 3, "unknown escape"},
      {"#include \"nowhere.h\"\n", 1, "cannot find include file"},
      {"#define F(x) x\n", 1, "parameters are not supported"},
      {"#if 1\n", 1, "unsupported directive #if"},
      {"#ifdef X\n", 1, "#ifdef without #endif"},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n  LISTBOX 1, 2, 3, 4\nEND\n", 3, "unknown control statement LISTBOX"},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"a\", 5, 1, 1, 1, 1\n  PUSHBUTTON \"b\", 5, 1, 1, 1, 1\nEND\n", 4,
       "control id 5 used twice"},
      {"D DIALOG 0, 0, 10\nBEGIN\nEND\n", 2, "expected ','"},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"a\", 5, 1, 1, 1, 1\n", 3, "has no END"},
      {"D DIALOG 0, 0, 1, 1\nBEGIN\nEND\nd DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", 4, "dialog d defined twice"},
      {"D MENU\n", 1, "unknown resource type 'MENU'"},
      {"X ICON \"missing.ico\"\n", 1, "cannot read icon file"},
      {"@\n", 1, "unexpected character"},
  };
  for (const Case& c : cases) {
    // EXPECT lets the loop go on after a failure, and the printed script tells which case it was.
    EXPECT_FALSE(Compile(c.text)) << c.text;
    EXPECT_EQ(error_.line, c.line) << c.text << " -> " << error_.ToString();
    EXPECT_NE(error_.message.find(c.reason), std::string::npos) << c.text << " -> " << error_.ToString();
    EXPECT_NE(error_.ToString().find("test.rc:" + std::to_string(c.line) + ": error: "), std::string::npos);
  }
}

TEST_F(RcCompilerTest, ErrorInAnIncludedFileNamesThatFile) {
  Write("bad.h", "#define OK 1\n#define F(a) a\n");
  EXPECT_FALSE(Compile("#include \"bad.h\"\n"));
  EXPECT_NE(error_.file.find("bad.h"), std::string::npos);
  EXPECT_EQ(error_.line, 2);
}

TEST_F(RcCompilerTest, StringLengthLimit) {
  // Tests both sides of the limit: a string of exactly kMaxStringLength passes, one character more
  // fails. The message check spells out 255, so a change to the constant needs a change here too.
  std::string longest(rc::kMaxStringLength, 'x');
  EXPECT_TRUE(Compile("STRINGTABLE\nBEGIN\n 1 \"" + longest + "\"\nEND\n")) << error_.ToString();
  EXPECT_FALSE(Compile("STRINGTABLE\nBEGIN\n 1 \"" + longest + "y\"\nEND\n"));
  EXPECT_NE(error_.message.find("the most is 255"), std::string::npos);
}

TEST(RcEmitTest, EmitsEveryByteOfTextsSafely) {
  rc::Resources r;
  // The literal is split before the 9 because a C++ hex escape takes in all hex digits that
  // follow, and \xe99 would be one character too large for a char. The length 10 counts the
  // characters after escapes.
  r.strings.push_back({5, std::string("a\"b\\c?\n\x01\xe9" "9", 10)});
  std::string cpp = rc::EmitCpp(r, "test", "TestResources", "test.rc");
  // Octal escapes have three digits, so the following '9' stays a character.
  EXPECT_NE(cpp.find("{5, \"a\\\"b\\\\c\\?\\012\\001\\3519\"}"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("const host::win16::ResourceSet& TestResources()"), std::string::npos);
  // An empty table is emitted as a null pointer with a count of 0.
  EXPECT_NE(cpp.find("nullptr, 0"), std::string::npos);  // no dialogs, no icons
}

}  // namespace
