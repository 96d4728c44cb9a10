#include "diskette/checksum_pass.h"

#include <cstring>

#include "diskette/crc32.h"
#include "diskette/crc32_fold.h"
#include "diskette/md5_rounds.h"
#include "diskette/progress_display.h"
#include "lib/status.h"

std::uint8_t g_digest[16];

// The digest's rounds form one chain of dependent steps; the CRC's table
// lookups are independent of it, so the processor runs them in its idle
// units and the pair costs about what the digest costs alone. Takes whole
// blocks; returns the bytes taken. The chaining values and the register
// stay in registers from block to block.
static std::size_t Md5CrcBlocks(std::uint32_t state[4], std::uint32_t* crc, const std::uint8_t* bytes,
                                std::size_t count) {
  std::uint32_t chain[4] = {state[0], state[1], state[2], state[3]};
  std::uint32_t r = *crc;
  std::size_t done = 0;
  for (; done + 64 <= count; done += 64) {
    const std::uint8_t* block = bytes + done;
    md5_detail::Md5Rounds(chain, block, [&](int k) { r = CrcUpdate8(r, block + 8 * k); });
  }
  *crc = r;
  for (int i = 0; i < 4; i++) state[i] = chain[i];
  return done;
}

#if ZK_CRC_FOLD
// The same with the CRC folded by carry-less multiplication: a handful of
// instructions per block beside the digest's rounds instead of 64 table
// lookups. Takes at least one block.
ZK_CRC_FOLD_TARGET static std::size_t Md5CrcBlocksFolded(std::uint32_t state[4], std::uint32_t* crc,
                                                         const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t chain[4] = {state[0], state[1], state[2], state[3]};
  CrcFoldState fold;
  CrcFoldBegin(&fold, *crc, bytes);
  md5_detail::Md5Rounds(chain, bytes, [](int) {});
  __m128i key = CrcFoldKey();
  std::size_t done = 64;
  for (; done + 64 <= count; done += 64) {
    CrcFoldBlock(&fold, key, bytes + done);
    md5_detail::Md5Rounds(chain, bytes + done, [](int) {});
  }
  *crc = CrcFoldEnd(&fold);
  for (int i = 0; i < 4; i++) state[i] = chain[i];
  return done;
}
#endif

void Md5CrcUpdate(Md5Context* context, const std::uint32_t* table, std::uint32_t* crc,
                  const std::uint8_t* bytes, std::size_t count) {
  std::size_t index = Md5CountBytes(context, count);
  if (index != 0) {
    std::size_t take = 64 - index;
    if (take > count) take = count;
    std::memcpy(context->input + index, bytes, take);
    *crc = CrcUpdate(table, *crc, bytes, take);
    bytes += take;
    count -= take;
    if (index + take < 64) return;
    Md5Transform(context->state, context->input);
  }
  std::size_t done;
#if ZK_CRC_FOLD
  if (g_crcFold.ready && count >= CRC_FOLD_MIN_BYTES) {
    done = Md5CrcBlocksFolded(context->state, crc, bytes, count);
  } else
#endif
  {
    done = Md5CrcBlocks(context->state, crc, bytes, count);
  }
  bytes += done;
  count -= done;
  if (count != 0) {
    std::memcpy(context->input, bytes, count);
    *crc = CrcUpdate(table, *crc, bytes, count);
  }
}

void PassBegin(PassState* pass, std::uint32_t length, std::uint16_t bufferSize) {
  pass->crc = 0xFFFFFFFFu;
  pass->counter = 0;
  pass->total = 0;
  pass->length = length;
  pass->interval = bufferSize >> 2;
  if (pass->interval == 0) pass->interval = 1;
  pass->status = 0;
  Md5Init(&pass->context);
}

int PassFeed(PassState* pass, const std::uint32_t* table, const std::uint8_t* bytes, std::uint32_t count,
             PassPointFn point, void* pointContext) {
  while (count != 0 && pass->status == 0) {
    std::uint32_t take = count;
    if (point) {
      std::uint32_t untilPoint = pass->interval - pass->counter % pass->interval;
      if (take > untilPoint) take = untilPoint;
    }
    Md5CrcUpdate(&pass->context, table, &pass->crc, bytes, take);
    bytes += take;
    count -= take;
    pass->counter += take;
    pass->total += take;
    if (pass->total > pass->length) {
      pass->status = ERR_READ;
      break;
    }
    if (point && pass->counter % pass->interval == 0) point(pointContext, pass->counter);
  }
  return pass->status;
}

int PassEnd(PassState* pass, int readStatus, std::uint32_t* crc, std::uint8_t digest[16]) {
  if (pass->status == 0) pass->status = readStatus;
  // A file cut short while read ends early: its CRC would be of fewer bytes.
  if (pass->status == 0 && pass->total != pass->length) pass->status = ERR_READ;
  if (pass->status != 0) return pass->status;
  Md5Final(&pass->context);
  std::memcpy(digest, pass->context.digest, 16);
  *crc = ~pass->crc;
  return 0;
}

static void ShowPoint(void* context, std::uint32_t counter) {
  ProgressShow(ProgressPercent(counter, static_cast<PassState*>(context)->length));
}

// Reads the whole stream: bytes already in the buffer window are taken in
// place, up to the next progress point; at the window's end one ReadByte
// refills it, exactly as a byte-by-byte reader would.
static int RunPass(Stream* stream, const std::uint32_t* table, bool fDisplay, std::uint32_t length,
                   std::uint16_t bufferSize, std::uint32_t* result) {
  PassState pass;
  PassBegin(&pass, length, bufferSize);
  if (fDisplay) ProgressBegin();
  PassPointFn point = fDisplay ? ShowPoint : nullptr;
  int readStatus = 0;
  while (pass.status == 0) {
    if (stream->position < stream->windowEnd) {
      auto take = static_cast<std::uint32_t>(stream->windowEnd - stream->position);
      const std::uint8_t* bytes = stream->cursor;
      stream->cursor += take;
      stream->position += take;
      PassFeed(&pass, table, bytes, take, point, &pass);
    } else {
      int c = DiskReadByte(stream);
      if (c == ERR_EOF) break;
      if (c < 0) {
        readStatus = c;
        break;
      }
      std::uint8_t byte = static_cast<std::uint8_t>(c);
      PassFeed(&pass, table, &byte, 1, point, &pass);
    }
  }
  int status = PassEnd(&pass, readStatus, result, g_digest);
  if (status == 0 && fDisplay) ProgressEnd();
  return status;
}

int ChecksumPassWithDisplay(Stream* stream, const std::uint32_t* table, std::uint32_t length,
                            std::uint16_t bufferSize, std::uint32_t* crc) {
  return RunPass(stream, table, true, length, bufferSize, crc);
}

int ChecksumPassQuiet(Stream* stream, const std::uint32_t* table, std::uint32_t length, std::uint32_t* crc) {
  return RunPass(stream, table, false, length, 0, crc);
}

int ChecksumPassInto(Stream* stream, const std::uint32_t* table, std::uint32_t length, std::uint16_t bufferSize,
                     std::uint8_t* buffer, std::uint16_t size, int fDisplay, std::uint32_t* crc) {
  PassState pass;
  PassBegin(&pass, length, bufferSize);
  if (fDisplay) ProgressBegin();
  PassPointFn point = fDisplay ? ShowPoint : nullptr;
  int readStatus = 0;
  while (pass.status == 0) {
    std::uint16_t got = DiskReadBlock(stream, buffer, size);
    if (got > size) got = 0;
    if (got != 0) PassFeed(&pass, table, buffer, got, point, &pass);
    if (got == size || stream->status == ERR_SHORT_READ) continue;
    if (stream->status != ERR_EOF) readStatus = stream->status != 0 ? int{stream->status} : int{ERR_READ};
    break;
  }
  int status = PassEnd(&pass, readStatus, crc, g_digest);
  if (status == 0 && fDisplay) ProgressEnd();
  return status;
}
