// Dialog views as the Windows stand-in hands them to the text front end,
// built from the templates the setup program uses.
#pragma once

#include <string>

#include "host/ui/frontend.h"
#include "tests/support/view_fixtures.h"

namespace tuitest {

using viewtest::Control;

// MainMenu centred on the screen, 106 checked, the focus on OK.
inline host::ui::DialogView MainMenu() {
  using K = host::ui::ControlKind;
  host::ui::DialogView v;
  v.resource = "MAINMENU";
  v.title = "Zelkon Installation";
  v.cx = 424;
  v.cy = 280;
  v.x = (640 - v.cx) / 2;
  v.y = (480 - v.cy) / 2;
  v.controls = {
      Control(1, K::kDefPushButton, "OK", 57, 119, 24, 14, true, true),
      Control(2, K::kPushButton, "Cancel", 127, 119, 30, 14, true),
      Control(-1, K::kBlackFrame, "", 18, 11, 180, 96),
      Control(-1, K::kStaticText, "Select an Install Option", 24, 7, 76, 8, false, true),
      Control(106, K::kRadioButton, "&Full Install", 75, 24, 44, 12, true),
      Control(107, K::kRadioButton, "&Custom Install", 75, 44, 57, 12, true),
      Control(108, K::kRadioButton, "&Network Install", 75, 64, 58, 12, true),
      Control(109, K::kRadioButton, "&De-Install", 75, 84, 45, 12, true),
  };
  v.controls[0].focused = true;
  v.controls[4].checkState = 1;
  return v;
}

// ASKPATH with its edit field holding the default destination, focused.
inline host::ui::DialogView AskPath(int textLimit = 0) {
  using K = host::ui::ControlKind;
  host::ui::DialogView v;
  v.resource = "ASKPATH";
  v.title = "Zelkon Installation";
  v.cx = 424;
  v.cy = 280;
  v.x = 108;
  v.y = 100;
  v.controls = {
      Control(1, K::kDefPushButton, "OK", 54, 119, 24, 14, true, true),
      Control(2, K::kPushButton, "Cancel", 123, 119, 29, 14, true),
      Control(-1, K::kBlackFrame, "", 17, 12, 180, 96),
      Control(-1, K::kStaticText, " Enter the Path: ", 21, 7, 52, 8, false, true),
      Control(156, K::kEdit, "c:\\zkwin", 24, 53, 164, 12, true),
      Control(-1, K::kStaticText, "&Path Name", 26, 41, 35, 8, false, true),
  };
  v.controls[4].focused = true;
  v.controls[4].textLimit = textLimit;
  return v;
}

}  // namespace tuitest
