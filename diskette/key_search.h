// Finding a key text in the check file.
#pragma once

#include "lib/stream.h"

enum : unsigned { KEY_MAX_LENGTH = 64 };

// Searches the check file for `key` (matched byte for byte), from its
// start when fFromStart is set, else from where the stream stands. A key
// counts at its first occurrence at or after that place, wherever it
// stands, also right after text that ends in a part of the key. Found:
// KEY_FOUND, the stream on the byte after the key. Not found:
// KEY_NOT_FOUND, the stream at the end of the file. A read or seek of the
// file that fails: KEY_UNREADABLE, since what the rest holds is unknown.
// Keys longer than KEY_MAX_LENGTH are never found.
enum : int { KEY_UNREADABLE = -1, KEY_NOT_FOUND = 0, KEY_FOUND = 1 };
int FindKey(Stream* stream, const char* key, int fFromStart);
