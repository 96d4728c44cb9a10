/*
 * Cuts, joins and checks DOS paths purely as text, without looking at a drive. The functions keep
 * no state and return new strings, so they can be called in any order. Both separators are
 * accepted when a path is cut, but joins add only backslashes, and the relative-path check refuses
 * slashes.
 */
#include "host/dos/drive/dos_paths.h"

#include "host/dos/drive/dos_names.h"

namespace host::dos {

std::string JoinDos(std::string_view directory, std::string_view name) {
  // The program joins its INF's path by the same rule: a bare drive stands
  // for its root and an empty directory for the current drive's, so the
  // files are looked for where the INF was read.
  std::string out(directory);
  if (out.empty() || !IsDosSeparator(out.back())) out += '\\';
  out += name;
  return out;
}

std::string DosPathIn(std::string_view directory, std::string_view name) {
  std::string out(directory);
  // The colon is left alone so that "A:" stays relative to that drive's current directory; a
  // backslash here would turn it into the root.
  if (!out.empty() && !IsDosSeparator(out.back()) && out.back() != ':') out += '\\';
  out += name;
  return out;
}

std::string JoinDosNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += '\\';
    text += name;
  }
  return text;
}

std::string DosDirectoryOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string_view::npos) {
    // With no separator, only a drive prefix can be the directory: "C:B.TXT" gives "C:", and
    // "B.TXT" gives an empty string.
    const std::size_t colon = path.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(path.substr(0, colon + 1));
  }
  // A root keeps its separator, since "C:" without it would mean the current directory. "C:\B"
  // cuts at 2 and keeps 3 characters; "C:\A\B" cuts at 4 and keeps "C:\A".
  const bool root = cut == 0 || (cut == 2 && path[1] == ':');
  return std::string(path.substr(0, root ? cut + 1 : cut));
}

std::string DosBaseName(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

int DosDriveLetter(char c) {
  c = FoldLetter(c);
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

int DosDriveOf(std::string_view path) { return path.size() >= 2 && path[1] == ':' ? DosDriveLetter(path[0]) : -1; }

std::string WithoutTrailingSeparator(std::string_view path) {
  std::string out(path);
  while (out.size() > 1 && IsDosSeparator(out.back())) {
    const bool root = out.size() == 1 || (out.size() == 3 && out[1] == ':');
    if (root) break;
    out.pop_back();
  }
  return out;
}

bool IsRelativeDosPath(std::string_view path, std::string* reason) {
  auto fail = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (path.empty()) return fail("is empty");
  if (path.find(':') != std::string_view::npos) return fail("names a drive");
  if (IsDosSeparator(path.front())) return fail("leaves the destination");
  std::size_t start = 0;
  // The bound is inclusive so that a trailing backslash yields one last empty part: "A\" has size
  // 2, start becomes 2, and the path is refused.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "." || part == "..") return fail("leaves the destination");
    if (part.empty()) return fail("has an empty component");
    if (end < path.size() && path[end] == '/') return fail("uses a slash; the separator is a backslash");
    if (!IsDosComponent(part)) return fail("is not an 8.3 name");
    start = end + 1;
  }
  return true;
}

}  // namespace host::dos
