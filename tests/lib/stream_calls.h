// Calls a stream's operations the way each build's callers do: through the
// record in the full build, the disk operations directly in the other.
#pragma once

#include "lib/stream.h"

namespace zktest {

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
