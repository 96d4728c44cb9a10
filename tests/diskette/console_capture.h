// Test support for the checker's pieces run in-process: a DOS that passes
// every call to another one but keeps what is written to the console, and
// takes console input from a string.
#pragma once

#include <cstring>
#include <string>

#include "host/dos/dos.h"

namespace zktest {

class ConsoleCapture : public host::dos::Dos {
 public:
  explicit ConsoleCapture(host::dos::Dos& inner) : inner_(inner), scope_(*this) {}

  std::string output;
  std::string input;  // lines for ConsoleReadLine, '\n' separated

  int CurrentDrive() const override { return inner_.CurrentDrive(); }
  int SetCurrentDrive(int drive) override { return inner_.SetCurrentDrive(drive); }
  int GetCurrentDirectory(int drive, char* out, std::size_t size) const override {
    return inner_.GetCurrentDirectory(drive, out, size);
  }
  int ChangeDirectory(const char* path) override { return inner_.ChangeDirectory(path); }
  int GetDriveInfo(int drive, host::dos::DriveInfo* out) const override { return inner_.GetDriveInfo(drive, out); }
  int Open(const char* path, int access, int* handle) override { return inner_.Open(path, access, handle); }
  int Create(const char* path, std::uint8_t attrib, int* handle) override {
    return inner_.Create(path, attrib, handle);
  }
  int Read(int handle, void* buffer, std::uint32_t count, std::uint32_t* done) override {
    reads++;
    return inner_.Read(handle, buffer, count, done);
  }
  int Write(int handle, const void* buffer, std::uint32_t count, std::uint32_t* done) override {
    return inner_.Write(handle, buffer, count, done);
  }
  int Seek(int handle, std::int32_t offset, int origin, std::int32_t* position) override {
    return inner_.Seek(handle, offset, origin, position);
  }
  int Close(int handle) override { return inner_.Close(handle); }
  int FileLength(int handle, std::int32_t* length) override { return inner_.FileLength(handle, length); }
  int GetFileTime(int handle, std::uint16_t* time, std::uint16_t* date) override {
    return inner_.GetFileTime(handle, time, date);
  }
  int SetFileTime(int handle, std::uint16_t time, std::uint16_t date) override {
    return inner_.SetFileTime(handle, time, date);
  }
  int Delete(const char* path) override { return inner_.Delete(path); }
  int Rename(const char* from, const char* to) override { return inner_.Rename(from, to); }
  int MakeDirectory(const char* path) override { return inner_.MakeDirectory(path); }
  int RemoveDirectory(const char* path) override { return inner_.RemoveDirectory(path); }
  int GetAttributes(const char* path, std::uint8_t* attrib) override { return inner_.GetAttributes(path, attrib); }
  int SetAttributes(const char* path, std::uint8_t attrib) override { return inner_.SetAttributes(path, attrib); }
  int FindFirst(const char* pattern, std::uint16_t attrib, host::dos::FindData* data) override {
    return inner_.FindFirst(pattern, attrib, data);
  }
  int FindNext(host::dos::FindData* data) override { return inner_.FindNext(data); }
  const char* GetEnvironment(const char* name) const override { return inner_.GetEnvironment(name); }

  void ConsoleWrite(const char* text, std::size_t length) override {
    output.append(text, length);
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

  int reads = 0;
  int writes = 0;

 private:
  host::dos::Dos& inner_;
  host::dos::ScopedDos scope_;
};

}  // namespace zktest
