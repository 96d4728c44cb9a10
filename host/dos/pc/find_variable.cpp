// Looking up one variable of the process environment the host reads its
// configuration from.
#include <cstring>

#include "host/dos/pc/virtual_pc.h"

namespace host::dos {

const char* FindVariable(char** envp, const char* name) {
  std::size_t length = std::strlen(name);
  for (char** p = envp; p != nullptr && *p != nullptr; ++p) {
    if (std::strncmp(*p, name, length) == 0 && (*p)[length] == '=') return *p + length + 1;
  }
  return nullptr;
}

}  // namespace host::dos
