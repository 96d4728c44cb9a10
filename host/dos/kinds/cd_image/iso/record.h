// One directory record of ISO 9660, decoded and checked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/dos/kinds/cd_image/iso/volume.h"

namespace host::dos::iso {

// File flags of a directory record.
enum RecordFlag : std::uint8_t {
  kFlagHidden = 0x01,      // "existence": not shown to the user
  kFlagDirectory = 0x02,
  kFlagAssociated = 0x04,  // an associated file (a resource fork): not a file of its own
  kFlagMultiExtent = 0x80, // more records of this file follow
};

// Decodes the record at `record` (its length byte first; `room` bytes are
// readable there). False when the record is damaged: shorter than its
// fixed part or its identifier, or longer than `room`. *flags gets the
// record's file flags.
bool DecodeRecord(const unsigned char* record, std::size_t room, Entry* out, std::uint8_t* flags);

// Seconds since 1970 UTC of a 7-byte recording date (years since 1900,
// month, day, hour, minute, second, offset from Greenwich in quarter
// hours); false when a field is out of range (an unset date is all zeros).
bool RecordingMoment(const unsigned char* date, std::int64_t* utcSeconds);

}  // namespace host::dos::iso
