// A program's resources as the resource compiler (tools/rc) emits them:
// plain constant tables, one set per build. Names are matched without
// regard to case.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::win16 {

struct StringResource {
  std::uint16_t id;
  const char* text;
};

// One control of a dialog template. `className` is "BUTTON", "EDIT",
// "STATIC" or another class named in a CONTROL statement; `style` holds
// WS_CHILD | WS_VISIBLE and the control's own bits.
struct DialogItemResource {
  const char* className;
  std::uint32_t style;
  std::uint32_t exStyle;
  int id;  // -1 for a control without an id
  int x, y, cx, cy;  // dialog units
  const char* text;
};

struct DialogResource {
  const char* name;  // as written in the .rc (MAINMENU)
  std::uint32_t style;
  std::uint32_t exStyle;
  int x, y, cx, cy;  // dialog units
  const char* caption;
  const char* fontName;  // "" for the system font
  int fontSize;
  const DialogItemResource* items;
  std::size_t itemCount;
};

struct IconResource {
  const char* name;
  const unsigned char* data;  // the .ico file's bytes
  std::size_t size;
};

struct ResourceSet {
  const char* buildName;  // "zelkon", "novx"
  const StringResource* strings;  // sorted by id
  std::size_t stringCount;
  const DialogResource* dialogs;
  std::size_t dialogCount;
  const IconResource* icons;
  std::size_t iconCount;
};

// Null when the set holds no such resource.
const StringResource* FindString(const ResourceSet& set, std::uint16_t id);
const DialogResource* FindDialog(const ResourceSet& set, const char* name);
const IconResource* FindIcon(const ResourceSet& set, const char* name);

}  // namespace host::win16
