// Test support for the checker's pieces run in-process: a DOS that passes
// every call to another one but keeps what is written to the console, and
// takes console input from a string.
#pragma once

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "host/dos/rules/forwarding_dos.h"

namespace zktest {

class ConsoleCapture : public host::dos::ForwardingDos {
 public:
  explicit ConsoleCapture(host::dos::Dos& inner) : ForwardingDos(inner), scope_(*this) {}

  std::string output;
  std::string input;  // lines for ConsoleReadLine, '\n' separated

  int Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) override {
    reads++;
    return inner().Read(handle, buffer, count, done);
  }

  void ConsoleWrite(const char* text, std::size_t length) override {
    output.append(text, length);
    pieces.emplace_back(text, length);
    writes++;
  }
  bool ConsoleReadLine(char* out, std::size_t size) override {
    if (input.empty()) return false;
    std::size_t end = input.find('\n');
    std::string line = input.substr(0, end);
    input.erase(0, end == std::string::npos ? input.size() : end + 1);
    if (line.size() > size - 1) line.resize(size - 1);
    std::memcpy(out, line.c_str(), line.size() + 1);
    return true;
  }

  std::atomic<int> reads{0};  // hashing threads may read too
  int writes = 0;
  std::vector<std::string> pieces;  // each write

 private:
  host::dos::ScopedDos scope_;
};

}  // namespace zktest
