// Calls a stream's operations the way each build's callers do: through the
// record in the full build, the disk operations directly in the other; and
// opens streams for the tests.
#pragma once

#include <gtest/gtest.h>

#include "lib/stream.h"

namespace zktest {

// Opens a stream, failing the test (and giving null) when it cannot.
inline Stream* OpenOrFail(const char* name, std::uint16_t flags) {
  Stream* stream = nullptr;
  EXPECT_EQ(StreamOpen(&stream, name, flags), 0);
  return stream;
}

#if ZKLIB_DISK
inline std::uint16_t ReadBlock(Stream* s, void* d, std::uint16_t n) { return DiskReadBlock(s, d, n); }
inline int ReadByte(Stream* s) { return DiskReadByte(s); }
inline std::uint16_t WriteBlock(Stream* s, const void* d, std::uint16_t n) { return DiskWriteBlock(s, d, n); }
inline int WriteByte(Stream* s, std::uint8_t b) { return DiskWriteByte(s, b); }
inline int Seek(Stream* s, std::int32_t o, int w) { return DiskSeek(s, o, w); }
inline int Close(Stream* s) { return DiskClose(s); }
#else
inline std::uint16_t ReadBlock(Stream* s, void* d, std::uint16_t n) { return s->ReadBlock(s, d, n); }
inline int ReadByte(Stream* s) { return s->ReadByte(s); }
inline std::uint16_t WriteBlock(Stream* s, const void* d, std::uint16_t n) { return s->WriteBlock(s, d, n); }
inline int WriteByte(Stream* s, std::uint8_t b) { return s->WriteByte(s, b); }
inline int Seek(Stream* s, std::int32_t o, int w) { return s->Seek(s, o, w); }
inline int Close(Stream* s) { return s->Close(s); }
#endif

}  // namespace zktest
