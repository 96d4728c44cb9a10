// The checksum pass: one read of a data file through its stream's buffer
// yields its CRC-32 and its digest, with or without the percentage display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diskette/md5.h"
#include "lib/stream.h"

// The program-wide digest area: each pass copies its digest here.
extern std::uint8_t g_digest[16];

// CRC-32 and digest of the same bytes in one go: whole blocks run the
// CRC (folded by carry-less multiplication where the processor has it,
// else eight-byte table steps) in the gaps of the digest's rounds. `crc`
// is the running register (not inverted).
void Md5CrcUpdate(Md5Context* context, const std::uint32_t* table, std::uint32_t* crc,
                  const std::uint8_t* bytes, std::size_t count);

// With display: prints " 00%", a new percentage at every multiple of a
// quarter of `bufferSize` bytes (at least 1), and "100% " at the end.
// Returns 0 with the CRC-32 in *crc and the digest in g_digest, or the
// stream's failure code when a read fails; the pass then ends at once and
// shows no "100%". A file whose bytes read differ from `length`, the
// length it had when it was opened (it shrank or grew meanwhile), fails
// the same way with ERR_READ, as soon as the difference shows.
int ChecksumPassWithDisplay(Stream* stream, const std::uint32_t* table, std::uint32_t length,
                            std::uint16_t bufferSize, std::uint32_t* crc);
// The same without any console output.
int ChecksumPassQuiet(Stream* stream, const std::uint32_t* table, std::uint32_t length, std::uint32_t* crc);
