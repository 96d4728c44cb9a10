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

// Reads the whole stream: bytes already in the buffer window are taken in
// place, up to the next progress point; at the window's end one ReadByte
// refills it, exactly as a byte-by-byte reader would.
static int RunPass(Stream* stream, const std::uint32_t* table, bool fDisplay, std::uint32_t length,
                   std::uint16_t bufferSize, std::uint32_t* result) {
  std::uint32_t interval = bufferSize >> 2;
  if (interval == 0) interval = 1;
  if (fDisplay) ProgressBegin();

  std::uint32_t crc = 0xFFFFFFFFu;
  std::uint32_t counter = 0;  // the display's count, 32 bits as it shows them
  std::uint64_t total = 0;    // a file that grows while read passes `length`
  Md5Context context;
  Md5Init(&context);
  int status = 0;

  for (;;) {
    std::uint32_t take;
    if (stream->position < stream->windowEnd) {
      StreamOffset available = stream->windowEnd - stream->position;
      take = static_cast<std::uint32_t>(available);
      if (fDisplay) {
        std::uint32_t untilPoint = interval - counter % interval;
        if (take > untilPoint) take = untilPoint;
      }
      Md5CrcUpdate(&context, table, &crc, stream->cursor, take);
      stream->cursor += take;
      stream->position += take;
    } else {
      int c = DiskReadByte(stream);
      if (c == ERR_EOF) break;
      if (c < 0) {
        status = c;
        break;
      }
      std::uint8_t byte = static_cast<std::uint8_t>(c);
      Md5CrcUpdate(&context, table, &crc, &byte, 1);
      take = 1;
    }
    counter += take;
    total += take;
    if (total > length) {
      status = ERR_READ;
      break;
    }
    if (fDisplay && counter % interval == 0) ProgressShow(ProgressPercent(counter, length));
  }

  // A file cut short while read ends early: its CRC would be of fewer bytes.
  if (status == 0 && total != length) status = ERR_READ;
  if (status != 0) return status;
  Md5Final(&context);
  std::memcpy(g_digest, context.digest, sizeof g_digest);
  if (fDisplay) ProgressEnd();
  *result = ~crc;
  return 0;
}

int ChecksumPassWithDisplay(Stream* stream, const std::uint32_t* table, std::uint32_t length,
                            std::uint16_t bufferSize, std::uint32_t* crc) {
  return RunPass(stream, table, true, length, bufferSize, crc);
}

int ChecksumPassQuiet(Stream* stream, const std::uint32_t* table, std::uint32_t length, std::uint32_t* crc) {
  return RunPass(stream, table, false, length, 0, crc);
}
