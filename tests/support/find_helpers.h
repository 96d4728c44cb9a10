// Small helpers the DOS host tests share.
#pragma once

#include <string>
#include <vector>

#include "host/dos/dos.h"

namespace zktest {

struct Found {
  std::string name;
  std::uint8_t attrib;
  std::uint32_t size;
};

// Every entry of a search, or the error that ended it at once.
inline std::vector<Found> FindAll(host::dos::Dos& dos, const char* pattern, std::uint16_t attrib, int* error = nullptr) {
  std::vector<Found> out;
  host::dos::FindData data{};
  int rc = dos.FindFirst(pattern, attrib, &data);
  if (error) *error = rc;
  while (rc == host::dos::kDosOk) {
    out.push_back({data.name, data.attrib, data.size});
    rc = dos.FindNext(&data);
  }
  return out;
}

inline std::vector<std::string> Names(const std::vector<Found>& found) {
  std::vector<std::string> names;
  for (const Found& f : found) names.push_back(f.name);
  return names;
}

// Reads a whole file through the DOS services; "<error N>" when it fails.
inline std::string ReadDos(host::dos::Dos& dos, const char* path) {
  int handle = 0;
  int rc = dos.Open(path, host::dos::kOpenRead, &handle);
  if (rc != 0) return "<error " + std::to_string(rc) + ">";
  std::string text;
  char buffer[256];
  std::uint32_t done = 0;
  while (dos.Read(handle, buffer, sizeof buffer, &done) == 0 && done > 0) text.append(buffer, done);
  dos.Close(handle);
  return text;
}

}  // namespace zktest
