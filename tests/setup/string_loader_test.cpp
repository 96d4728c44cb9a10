// The string loader and its two messages; the setup state's start values.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "host/ui/session.h"
#include "host/ui/transcript.h"
#include "host/win16/session.h"
#include "setup/resources.h"
#include "setup/setup_state.h"
#include "setup/string_loader.h"

namespace {

// Answers every message box with OK and keeps what it showed.
class OkFrontEnd : public host::ui::FrontEnd {
 public:
  void ShowFrame(const std::string&) override {}
  void HideFrame() override {}
  host::ui::DialogAction NextDialogAction(const host::ui::DialogView&, bool) override { return {}; }
  void DialogEnded(const host::ui::DialogView&) override {}
  host::ui::MessageAction NextMessageAction(const host::ui::MessageView& m) override {
    shown.push_back(m);
    return host::ui::MessageAction(host::ui::MessageAction::Kind::kClick, host::ui::kIdOk);
  }
  void CopyBegin(int, std::uint64_t) override {}
  host::ui::GaugeAction CopyProgressed(const host::ui::CopyProgress&) override { return {}; }
  void CopyEnd(int) override {}
  // Message boxes in the order they were shown; the tests check its size before they index it.
  std::vector<host::ui::MessageView> shown;
};

class StringLoaderTest : public ::testing::Test {
 protected:
  // The resource set is a parameter so that a derived fixture can run the same setup over a table
  // of its own.
  explicit StringLoaderTest(const host::win16::ResourceSet& set = ZelkonResources())
      : ui(&front, nullptr), windows(set) {
    ResetSetupState();
    gSetupState.hInstance = windows.instance();
    // The two report texts are put in place by hand. A report is one of them followed by a space
    // and the id, as in "Cannot find resource string 60".
    std::strcpy(szNotFoundText, "Cannot find resource string");
    std::strcpy(szTooLongText, "Resource string too long");
  }
  // Members are built in this order, and ui is given the address of front, so front stays first.
  OkFrontEnd front;
  host::ui::UiSession ui;
  host::win16::WindowsSession windows;
};

TEST_F(StringLoaderTest, LoadsByNumber) {
  EXPECT_STREQ(LoadResString(64), "8");
  char inf[13];
  LoadResStringInto(68, inf, sizeof inf);
  EXPECT_STREQ(inf, "zkwin.inf");
  EXPECT_TRUE(front.shown.empty());
}

TEST_F(StringLoaderTest, MissingIdShowsNotFoundAndGivesEmptyText) {
  // Old content shows that a missing id really empties the buffer and does not just leave it
  // alone.
  char buffer[32] = "old text";
  LoadResStringInto(60, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  ASSERT_EQ(front.shown.size(), 1u);
  EXPECT_EQ(front.shown[0].text, "Cannot find resource string 60");
  EXPECT_EQ(front.shown[0].style, host::ui::MessageStyle::kExclamation);
  EXPECT_EQ(front.shown[0].owner, "none");
  // Before the caption is chosen the title is the empty text.
  EXPECT_EQ(front.shown[0].title, "");
}

TEST_F(StringLoaderTest, TextThatFillsTheBufferIsReportedButKept) {
  char small[10];
  LoadResStringInto(24, small, sizeof small);  // "Zelkon Installation"
  // Ten bytes hold nine characters and the terminator, so the 19-character text is cut after
  // "Zelkon In".
  EXPECT_STREQ(small, "Zelkon In");
  ASSERT_EQ(front.shown.size(), 1u);
  EXPECT_EQ(front.shown[0].text, "Resource string too long 24");
  gSetupState.pszCaption = "Zelkon Setup";
  char exact[2];
  LoadResStringInto(64, exact, sizeof exact);  // one character in a 2-byte buffer fills it
  EXPECT_STREQ(exact, "8");
  ASSERT_EQ(front.shown.size(), 2u);
  EXPECT_EQ(front.shown[1].title, "Zelkon Setup");
}

// kLongStrings keeps the pointer from c_str(), so this string has to be defined before it and must
// not change.
const std::string k255(255, 'z');
const host::win16::StringResource kLongStrings[] = {{5, k255.c_str()}};
const host::win16::ResourceSet kLongSet = {"long", kLongStrings, 1, nullptr, 0, nullptr, 0};

class LongStringTest : public StringLoaderTest {
 protected:
  LongStringTest() : StringLoaderTest(kLongSet) {}
};

// As with the 2-byte buffer above, a text that just reaches the limit is reported although nothing
// of it is lost.
TEST_F(LongStringTest, A255CharacterTextIsTooLongThoughComplete) {
  const char* text = LoadResString(5);
  EXPECT_EQ(std::string(text), k255);
  ASSERT_EQ(front.shown.size(), 1u);
  EXPECT_EQ(front.shown[0].text, "Resource string too long 5");
}

TEST(SetupStateTest, StartValues) {
  // Two fields are made dirty first, so the checks prove that the reset clears them and not merely
  // that they started empty.
  gSetupState.nRunMode = 2;
  gSetupState.szDestDir[0] = 'x';
  ResetSetupState();
  EXPECT_EQ(gSetupState.hwndMain, 0);
  // The caption points to an empty text, not to null, so it can be used as a title before one is
  // chosen.
  ASSERT_NE(gSetupState.pszCaption, nullptr);
  EXPECT_STREQ(gSetupState.pszCaption, "");
  EXPECT_EQ(gSetupState.nRunMode, 0);
  EXPECT_EQ(gSetupState.nCdCheck, 0);
  EXPECT_EQ(gSetupState.idInstallOption, 106);
  EXPECT_EQ(gSetupState.idNetworkOption, 101);
  EXPECT_EQ(gSetupState.nAutoexecAnswer, 2);
  EXPECT_STREQ(gSetupState.szDestDir, "");
  // The buffer widths the program relies on.
  EXPECT_EQ(sizeof gSetupState.szInstallCaption, 48u);
  EXPECT_EQ(sizeof gSetupState.szInfName, 13u);
  EXPECT_EQ(sizeof gSetupState.szDestDir, 78u);
  EXPECT_EQ(sizeof gSetupState.szCdPath, 79u);
  EXPECT_EQ(sizeof gSetupState.szMessage, 256u);
  EXPECT_EQ(sizeof gSetupState.szWork, 128u);
  EXPECT_EQ(sizeof gSetupState.nWinMinor, 2u);
}

}  // namespace
