// Closing a written stream for good.
#pragma once

#include "lib/stream.h"

// Closes the stream and gives 0, or the first failure: a flush that could
// not write the buffer, or the platform close. A stream whose last flush
// fails stays open after Close; its unwritten buffer is then dropped and
// the stream closed again, so no record or handle is left behind.
int CloseStream(Stream* stream);
