// Finding a key text in the check file.
#pragma once

#include "lib/stream.h"

enum : unsigned { KEY_MAX_LENGTH = 64 };

// Searches the check file for `key` (matched byte for byte), from its
// start when fFromStart is set, else from where the stream stands. A key
// counts at its first occurrence at or after that place, wherever it
// stands, also right after text that ends in a part of the key. Found: 1,
// the stream on the byte after the key. Not found: 0, the stream at the
// end of the file (or where a failed read left it). Keys longer than
// KEY_MAX_LENGTH are never found.
int FindKey(Stream* stream, const char* key, int fFromStart);
