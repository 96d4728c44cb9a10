// Loading the string table by number, with the two messages the loader
// shows itself when a text is missing or fills the buffer.
#pragma once

#include <cstdint>

// Start-up (InitSetupState) loads string 22 and string 23 into these; the
// loader puts them in front of the id in its messages.
extern char szNotFoundText[128];
extern char szTooLongText[128];

// Loads string `id` into `pszDest` (`cbDest` bytes, terminator included).
// A missing id gives an empty text and the message "<not found> <id>"; a
// text of cbDest - 1 characters or more is kept (cut to the buffer) and
// reported as "<too long> <id>". Both boxes have no owner, the title
// pszCaption and the exclamation icon.
void LoadResStringInto(std::uint16_t id, char* pszDest, std::uint16_t cbDest);

// LoadResStringInto the shared 256-byte buffer; the text stays valid until
// the next call.
char* LoadResString(std::uint16_t id);
