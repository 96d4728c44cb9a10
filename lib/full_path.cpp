// A full path name from a directory and a name, with the current directory
// of the drive when the directory is relative.
#include <cstring>

#include "lib/path.h"

namespace {

// Text built into a bounded buffer; remembers whether anything was cut.
class PathText {
 public:
  PathText(char* out, std::uint16_t size) : out_(out), size_(size) { out_[0] = '\0'; }

  void Set(const char* text) {
    length_ = 0;
    out_[0] = '\0';
    Append(text);
  }
  void Append(const char* text) {
    for (; *text != '\0'; ++text) AppendChar(*text);
  }
  void AppendChar(char c) {
    if (length_ + 1 >= size_) {
      cut_ = true;
      return;
    }
    out_[length_++] = c;
    out_[length_] = '\0';
  }
  char Last() const { return length_ == 0 ? '\0' : out_[length_ - 1]; }
  bool cut() const { return cut_; }

 private:
  char* out_;
  std::size_t size_;
  std::size_t length_ = 0;
  bool cut_ = false;
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

char* FullPathInto(char* out, std::uint16_t size, const char* directory, const char* name) {
  if (out == nullptr || size == 0) return nullptr;
  if (directory == nullptr) directory = "";
  if (name == nullptr) name = "";
  host::dos::Dos& dos = host::dos::System();
  const int noted = dos.CurrentDrive();

  PathText text(out, size);
  char drive;
  if (IsLetter(directory[0]) && directory[1] == ':') {
    drive = directory[0];
    directory += 2;
  } else {
    drive = static_cast<char>('A' + noted);
  }
  const bool relative = directory[0] != '\\';
  if (relative) drive = Upper(drive);
  text.AppendChar(drive);
  text.AppendChar(':');

  if (relative) {
    // Relative: start at the drive's current directory. When it cannot be
    // had the path stays relative to the drive ("D:SUB\A.TXT").
    const int wanted = drive - 'A';
    char current[DIRSEARCH_DIRECTORY_SIZE];
    if (dos.SetCurrentDrive(wanted) == 0 && dos.CurrentDrive() == wanted &&
        CurrentDirectory(current, sizeof current) == 0) {
      text.Set(current);
      if (text.Last() != '\\') text.AppendChar('\\');
    }
  }

  text.Append(directory);
  if (text.Last() != '\\' && text.Last() != ':') text.AppendChar('\\');
  text.Append(name);

  if (dos.CurrentDrive() != noted) dos.SetCurrentDrive(noted);
  return text.cut() ? nullptr : out;
}

char* FullPath(char* out, const char* directory, const char* name) {
  // A path cut at the buffer would name another file: no path at all.
  return FullPathInto(out, FULL_PATH_SIZE, directory, name);
}
