#include "host/dos/rules/replace_file.h"

#include <cstdint>
#include <limits>

namespace host::dos {

std::string TemporaryBeside(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/:");
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = path.find('.', nameStart);
  if (dot == std::string_view::npos) dot = path.size();
  return std::string(path.substr(0, dot)) + ".$$$";
}

int WriteFileWhole(Dos& dos, const char* path, std::string_view bytes) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return kDosDiskFull;
  const std::string temporary = TemporaryBeside(path);
  // Marked before it exists, so that no signal finds it made but unmarked.
  dos.RemoveOnStop(temporary.c_str(), true);
  int handle = -1;
  int err = dos.Create(temporary.c_str(), 0, &handle);
  if (err != kDosOk) {
    dos.RemoveOnStop(temporary.c_str(), false);
    return err;
  }
  std::uint32_t done = 0;
  const auto count = static_cast<std::uint32_t>(bytes.size());
  err = dos.Write(handle, bytes.data(), count, &done);
  if (err == kDosOk && done != count) err = kDosDiskFull;
  if (err == kDosOk) err = dos.Commit(handle);
  const int closeErr = dos.Close(handle);
  if (err == kDosOk) err = closeErr;
  if (err == kDosOk) err = dos.Replace(temporary.c_str(), path);
  if (err != kDosOk) {
    // A delete drops the mark; should it fail, the mark still removes the
    // temporary if the program is stopped.
    dos.Delete(temporary.c_str());
  }
  return err;
}

}  // namespace host::dos
