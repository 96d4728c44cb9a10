// Windows, the queue and message boxes: lifetime, order, geometry.
#include <gtest/gtest.h>

#include "host/win16/windows.h"
#include "tests/support/fake_front_end.h"

namespace {

// Exercises windows, the message queue, painting and message boxes through a window procedure that
// records what reaches it. RecordingProc appends to the vector behind gSeen, posts command 186
// during creation and quit code 7 during destruction, so a test starts with one message queued
// after Create(). WindowsTest connects gSeen to its own vector and registers the class. Message
// box answers are queued on fx.front before the call, and the log is read from fx.out. The last
// test uses nested fixtures instead.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  BOOL isWindow;
};
// A window procedure is a plain function and cannot reach the fixture, so the vector is passed
// through this global. Null turns recording off.
std::vector<Seen>* gSeen = nullptr;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // IsWindow is asked while the message is being handled, so the entry keeps the state at that
  // moment.
  if (gSeen) gSeen->push_back({hwnd, message, wParam, IsWindow(hwnd)});
  if (message == WM_CREATE) PostMessage(hwnd, WM_COMMAND, 186, 0);
  if (message == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest() {
    gSeen = &seen;
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = fx.windows.instance();
    wc.lpszClassName = "Rec_Class";
    atom = RegisterClass(&wc);
  }
  // Runs before the members are destroyed, so a message sent while fx shuts down cannot reach the
  // vector.
  ~WindowsTest() override { gSeen = nullptr; }
  // Uses "rec_class" although "Rec_Class" was registered, so each test that creates a window
  // relies on names matching without regard to case. WS_VISIBLE is left out.
  HWND Create() {
    return CreateWindowEx(WS_EX_TOPMOST | WS_EX_TRANSPARENT, "rec_class", "Main", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, fx.windows.instance(),
                          nullptr);
  }
  std::vector<Seen> seen;
  zktest::WindowsFixture fx;
  ATOM atom = 0;
};

TEST_F(WindowsTest, AWindowIsAWindowFromItsFirstMessageToItsDestruction) {
  HWND w = Create();
  ASSERT_NE(w, 0);
  // Only WM_CREATE has been delivered; the 186 posted during it is still queued.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, WM_CREATE);
  EXPECT_TRUE(seen[0].isWindow);
  PostMessage(w, WM_COMMAND, 1, 0);
  PostMessage(w, WM_COMMAND, 2, 0);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));  // the one posted during WM_CREATE comes first
  EXPECT_EQ(msg.wParam, 186);
  DispatchMessage(&msg);
  seen.clear();
  EXPECT_TRUE(DestroyWindow(w));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, WM_DESTROY);
  EXPECT_TRUE(seen[0].isWindow);  // still a window while its destruction runs
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(PostMessage(w, WM_COMMAND, 3, 0));
  EXPECT_FALSE(DestroyWindow(w));
  // The two commands still queued are dropped; the quit message remains.
  EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7);
  EXPECT_EQ(seen.size(), 1u);  // nothing reached the window after its end
}

TEST_F(WindowsTest, DefaultPlacementIsTheWholeScreen) {
  HWND w = Create();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 640);
  EXPECT_EQ(r.bottom, 480);
  GetClientRect(w, &r);
  // The client area is as wide as the window: no frame is subtracted, despite WS_OVERLAPPEDWINDOW.
  EXPECT_EQ(r.right, 640);
  EXPECT_FALSE(IsWindowVisible(w));  // created hidden
  ShowWindow(w, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(WindowsTest, ClassRegistrationAndItsEnd) {
  EXPECT_NE(atom, 0);
  WNDCLASS again{};
  again.lpfnWndProc = RecordingProc;
  again.lpszClassName = "REC_CLASS";
  EXPECT_EQ(RegisterClass(&again), 0);  // names match without regard to case
  HWND w = Create();
  EXPECT_FALSE(UnregisterClass("Rec_Class", fx.windows.instance()));  // a window of it exists
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("Rec_Class", fx.windows.instance()));
  EXPECT_EQ(Create(), 0);
  EXPECT_EQ(CreateWindowEx(0, "Nobody", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
}

TEST_F(WindowsTest, PaintAndBackgroundMode) {
  HWND w = Create();
  ShowWindow(w, SW_SHOWNORMAL);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_COMMAND);  // posted messages before painting
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_PAINT);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  ASSERT_NE(dc, 0);
  // SetBkMode returns the previous mode, so a new context starts as OPAQUE and the second call
  // reports what the first one set.
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), TRANSPARENT);
  EndPaint(w, &ps);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);  // the context is gone
  // Nothing left to do and nothing waits for the user: the run stops
  // instead of hanging.
  EXPECT_THROW(GetMessage(&msg, 0, 0, 0), host::ui::RunAborted);
}

TEST_F(WindowsTest, IconsAndCursors) {
  HICON icon = LoadIcon(fx.windows.instance(), "_tev_stf");
  EXPECT_NE(icon, 0);
  EXPECT_EQ(LoadIcon(fx.windows.instance(), "NOICON"), 0);
  EXPECT_NE(LoadCursor(0, IDC_ARROW), 0);
  EXPECT_TRUE(DestroyIcon(icon));
  // The first call released the handle, so the second must fail.
  EXPECT_FALSE(DestroyIcon(icon));
}

TEST_F(WindowsTest, MessageBoxStylesOwnersAndAnswers) {
  HWND w = Create();
  struct Case {
    UINT style;
    HWND owner;
    int answer;
    const char* line;
  } cases[] = {
      {MB_OK, 0, IDOK, "message plain owner=none"},
      {MB_OKCANCEL | MB_ICONQUESTION, w, IDCANCEL, "message okcancel owner=main"},
      {MB_YESNO | MB_ICONQUESTION, w, IDYES, "message yesno owner=main"},
      {MB_ICONEXCLAMATION, 0, IDOK, "message exclamation owner=none"},
      {MB_ICONASTERISK, 0, IDOK, "message information owner=none"},
      {MB_RETRYCANCEL, 0, IDRETRY, "message retrycancel owner=none"},
  };
  for (const Case& c : cases) {
    // Empties the log so that the prefix check below starts at this box's line.
    fx.out.str("");
    fx.front.Answer(c.answer);
    EXPECT_EQ(MessageBox(c.owner, "Line one\nline two", "", c.style), c.answer);
    // rfind from position 0 tests for a prefix, leaving the clicked label open. The line break in
    // the text is logged as a backslash and n.
    EXPECT_EQ(fx.out.str().rfind(std::string(c.line) + " title=\"\" \"Line one\\nline two\"\naction click ", 0), 0u)
        << fx.out.str();
  }
  EXPECT_EQ(MessageBox(0, "x", "t", MB_YESNOCANCEL), 0);  // not offered
  fx.front.Answer(IDNO);
  EXPECT_THROW(MessageBox(0, "x", "t", MB_OK), host::ui::RunAborted);  // an answer the box does not have
}

TEST_F(WindowsTest, MessageBoxDispatchesWhatIsPostedBeforeItsAnswer) {
  HWND w = Create();  // posts 186 during WM_CREATE
  // Drops the WM_CREATE entry, so the single one expected below is the 186 dispatched by the box.
  seen.clear();
  fx.front.Answer(IDOK);
  MessageBox(w, "hello", "t", MB_OK);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].wParam, 186);
  EXPECT_EQ(fx.front.messages.size(), 1u);
}

TEST(WindowsSessionTest, SessionsNestAndTheNewestWins) {
  zktest::WindowsFixture outer;
  char text[8];
  {
    // Static, since kOther keeps a pointer to this array.
    static const host::win16::StringResource kStrings[] = {{64, "11"}};
    static const host::win16::ResourceSet kOther = {"other", kStrings, 1, nullptr, 0, nullptr, 0};
    zktest::WindowsFixture inner(kOther);
    LoadString(inner.windows.instance(), 64, text, sizeof text);
    EXPECT_STREQ(text, "11");
  }
  // The inner session has ended with its block, so id 64 comes from the outer one again.
  LoadString(outer.windows.instance(), 64, text, sizeof text);
  EXPECT_STREQ(text, "8");
}

}  // namespace
