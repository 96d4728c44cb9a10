// Windows 3.1's standard colours and the metrics of its VGA screen.
#pragma once

#include "host/ui/picture/canvas.h"

namespace host::ui::picture::win31 {

inline constexpr Rgb kBlack{0x00, 0x00, 0x00};
inline constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
inline constexpr Rgb kButtonFace{0xC0, 0xC0, 0xC0};
inline constexpr Rgb kButtonShadow{0x80, 0x80, 0x80};
inline constexpr Rgb kGrayText{0x80, 0x80, 0x80};
inline constexpr Rgb kActiveCaption{0x00, 0x00, 0x80};
inline constexpr Rgb kHighlight{0x00, 0x00, 0x80};  // selected text's background
inline constexpr Rgb kYellow{0xFF, 0xFF, 0x00};
inline constexpr Rgb kBlue{0x00, 0x00, 0xFF};

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kPxPerUnit = 2;  // dialog units to pixels, both ways

// A modal dialog frame: black, three pixels of the caption colour, black.
inline constexpr int kFrameWidth = 5;
inline constexpr int kCaptionHeight = 18;  // the bar, without the black line under it
inline constexpr int kCheckSize = 12;      // check boxes and radio buttons
inline constexpr int kCheckGap = 4;        // from the box to its text

}  // namespace host::ui::picture::win31
