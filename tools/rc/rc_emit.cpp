// The resource model as C++ constant tables.
#include <cstdio>
#include <sstream>

#include "tools/rc/rc_compiler.h"

namespace rc {
namespace {

// A C++ string literal; every byte outside printable ASCII as a three-digit
// octal escape, so no following character can extend it.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    // Either character would otherwise end the literal or start an escape.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '?') {
      // Escaped so that two question marks in a row cannot form a trigraph.
      out += "\\?";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      // The loop variable is unsigned, so bytes from 0x80 up print as \200 to \377 and not as
      // sign-extended values. A newline becomes \012.
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

// The u suffix makes each literal unsigned whether or not its high bit is set: 1 gives
// 0x00000001u.
std::string Hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08Xu", v);
  return buf;
}

}  // namespace

// Writes the tables from the bottom up, because a C++ initializer can only name an array declared
// before it: control items before dialogs, icon bytes before icons, and the set last.
std::string EmitCpp(const Resources& resources, const std::string& buildName, const std::string& symbol,
                    const std::string& sourceName) {
  std::ostringstream o;
  // sourceName lands unescaped in a // comment, so it must not contain a line break.
  o << "// Compiled by tools/rc from " << sourceName << ". Edit the .rc file, not this one.\n"
    << "#include \"host/win16/resources.h\"\n\n"
    << "namespace {\n\n"
    << "using host::win16::DialogItemResource;\n"
    << "using host::win16::DialogResource;\n"
    << "using host::win16::IconResource;\n"
    << "using host::win16::StringResource;\n\n";
  // An empty table is left out, since C++ has no zero-length arrays. The set then gets nullptr and
  // 0 in its place.
  if (!resources.strings.empty()) {
    o << "const StringResource kStrings[] = {\n";
    for (const StringEntry& s : resources.strings) o << "    {" << s.id << ", " << Literal(s.text) << "},\n";
    o << "};\n\n";
  }
  for (std::size_t d = 0; d < resources.dialogs.size(); ++d) {
    const DialogEntry& dialog = resources.dialogs[d];
    // The number in the array's name is the dialog's index, so skipping one leaves a gap: with
    // controls only in dialogs 0 and 2, kDialog0Items and kDialog2Items are written.
    if (dialog.controls.empty()) continue;
    o << "const DialogItemResource kDialog" << d << "Items[] = {\n";
    for (const ControlEntry& c : dialog.controls)
      o << "    {" << Literal(c.className) << ", " << Hex(c.style) << ", " << Hex(c.exStyle) << ", " << c.id
        << ", " << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << ", " << Literal(c.text) << "},\n";
    o << "};\n\n";
  }
  if (!resources.dialogs.empty()) {
    o << "const DialogResource kDialogs[] = {\n";
    for (std::size_t d = 0; d < resources.dialogs.size(); ++d) {
      const DialogEntry& dialog = resources.dialogs[d];
      o << "    {" << Literal(dialog.name) << ", " << Hex(dialog.style) << ", " << Hex(dialog.exStyle) << ", "
        << dialog.x << ", " << dialog.y << ", " << dialog.cx << ", " << dialog.cy << ", " << Literal(dialog.caption)
        << ", " << Literal(dialog.fontName) << ", " << dialog.fontSize << ", ";
      // Must test the same condition as the loop above, or the table would name an array that was
      // never written.
      if (dialog.controls.empty()) o << "nullptr, 0},\n";
      else o << "kDialog" << d << "Items, " << dialog.controls.size() << "},\n";
    }
    o << "};\n\n";
  }
  for (std::size_t i = 0; i < resources.icons.size(); ++i) {
    o << "const unsigned char kIcon" << i << "[] = {";
    const std::vector<unsigned char>& data = resources.icons[i].data;
    for (std::size_t b = 0; b < data.size(); ++b) {
      if (b % 16 == 0) o << "\n   ";
      // The cast makes the stream print a number; an unsigned char would come out as a raw
      // character.
      o << " " << static_cast<int>(data[b]) << ",";
    }
    o << "\n};\n\n";
  }
  if (!resources.icons.empty()) {
    o << "const IconResource kIcons[] = {\n";
    for (std::size_t i = 0; i < resources.icons.size(); ++i)
      o << "    {" << Literal(resources.icons[i].name) << ", kIcon" << i << ", " << resources.icons[i].data.size()
        << "},\n";
    o << "};\n\n";
  }
  // The values are positional: build name, then pointer and count for strings, dialogs and icons.
  // This order has to match the fields of ResourceSet.
  o << "const host::win16::ResourceSet kSet = {\n    " << Literal(buildName) << ",\n";
  o << (resources.strings.empty() ? std::string("    nullptr, 0,\n")
                                  : "    kStrings, " + std::to_string(resources.strings.size()) + ",\n");
  o << (resources.dialogs.empty() ? std::string("    nullptr, 0,\n")
                                  : "    kDialogs, " + std::to_string(resources.dialogs.size()) + ",\n");
  o << (resources.icons.empty() ? std::string("    nullptr, 0,\n")
                                : "    kIcons, " + std::to_string(resources.icons.size()) + ",\n");
  // Only this accessor is visible outside. The tables sit in an unnamed namespace, so several
  // generated sources can be linked together as long as their symbols differ.
  o << "};\n\n}  // namespace\n\n"
    << "const host::win16::ResourceSet& " << symbol << "() { return kSet; }\n";
  return o.str();
}

}  // namespace rc
