// The resource compiler: standard .rc text (STRINGTABLE, DIALOG with its
// control statements, ICON, #include and #define) to a resource model, and
// the model to C++ source that the build compiles into the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

// Where and why compiling stopped.
struct Diagnostic {
  std::string file;
  int line = 0;
  std::string message;
  std::string ToString() const;  // "file:line: error: message"
};

struct StringEntry {
  std::uint16_t id = 0;
  std::string text;
};

struct ControlEntry {
  std::string className;  // BUTTON, EDIT, STATIC, ... in capitals
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  int id = -1;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string text;
};

struct DialogEntry {
  std::string name;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  std::string fontName;
  int fontSize = 0;
  std::vector<ControlEntry> controls;
};

struct IconEntry {
  std::string name;
  std::vector<unsigned char> data;
};

struct Resources {
  std::vector<StringEntry> strings;  // sorted by id
  std::vector<DialogEntry> dialogs;  // in file order
  std::vector<IconEntry> icons;
};

struct CompileOptions {
  // Searched after the including file's own directory.
  std::vector<std::string> includeDirs;
};

// Compiles the .rc file at `path`. False with the first error in `error`.
bool CompileRcFile(const std::string& path, const CompileOptions& options, Resources* out,
                   Diagnostic* error);

// The longest text a string-table entry may hold.
inline constexpr std::size_t kMaxStringLength = 255;

// C++ source that defines `const host::win16::ResourceSet& <symbol>()`.
std::string EmitCpp(const Resources& resources, const std::string& buildName,
                    const std::string& symbol, const std::string& sourceName);

}  // namespace rc
