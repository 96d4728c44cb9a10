// Closing a written stream for good.
#include "setup/install/stream_close.h"

#include "lib/status.h"

int CloseStream(Stream* stream) {
  if (stream == nullptr) return 0;
  // A replace stream's close is final whatever it returns.
  if (stream->flags & OPEN_REPLACE) return stream->Close(stream);
  int result = stream->Close(stream);
  if (result != 0 && result != ERR_CLOSE) {
    // The flush failed and the stream is still open: give up its buffer.
    StreamSetBuffer(stream, 0);
    stream->Close(stream);
  }
  return result;
}
