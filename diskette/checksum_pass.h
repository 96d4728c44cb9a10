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

// One pass in pieces, for a reader that is not a stream's window (a walk
// that reads ahead and hashes elsewhere). The state belongs to whoever
// feeds it; nothing in it is shared.
struct PassState {
  Md5Context context;
  std::uint32_t crc;       // the running register
  std::uint32_t counter;   // the display's count, 32 bits as it shows them
  std::uint64_t total;     // a file that grows while read passes `length`
  std::uint32_t length;    // the length the file had when it was opened
  std::uint32_t interval;  // bytes between two progress points, at least 1
  int status;              // 0, or why the pass failed
};

// Called at every progress point with the bytes counted so far.
typedef void (*PassPointFn)(void* context, std::uint32_t counter);

// Starts a pass over a file of `length` bytes whose progress points lie a
// quarter of `bufferSize` bytes apart (at least 1).
void PassBegin(PassState* pass, std::uint32_t length, std::uint16_t bufferSize);
// Feeds the next bytes; with `point` given, each progress point reached is
// reported as it is reached. Returns the pass's status: ERR_READ once more
// bytes came than `length`, when the rest is not taken.
int PassFeed(PassState* pass, const std::uint32_t* table, const std::uint8_t* bytes, std::uint32_t count,
             PassPointFn point, void* pointContext);
// Ends the pass after the reader's last step, whose status `readStatus` is
// 0 at the end of the file or a read failure. Returns 0 with the CRC-32 in
// *crc and the digest in `digest`, or the failure (ERR_READ too when the
// file ended short of its length).
int PassEnd(PassState* pass, int readStatus, std::uint32_t* crc, std::uint8_t digest[16]);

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

// The same over a stream read in blocks of `size` bytes into `buffer`
// (the run's own, so the stream needs no large buffer of its own): the
// platform reads are those of a stream whose buffer has `size` bytes.
// `bufferSize` places the progress points as above.
int ChecksumPassInto(Stream* stream, const std::uint32_t* table, std::uint32_t length, std::uint16_t bufferSize,
                     std::uint8_t* buffer, std::uint16_t size, int fDisplay, std::uint32_t* crc);
