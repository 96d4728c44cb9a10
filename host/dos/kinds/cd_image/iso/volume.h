// One ISO 9660 volume (levels 1 and 2) in a CD image, read-only: its
// primary volume descriptor, its directories record by record, and its
// files read at their extents.
//
// This reader is our own rather than libcdio's libiso9660 (GPL-3+, which
// would bind our binaries) or libarchive (which reads an image from start
// to end, where a drive needs any file at any offset). Joliet and Rock
// Ridge are ignored: supplementary descriptors are skipped and System Use
// fields never read, so names are those a DOS CD-ROM driver shows.
//
// Every number the image gives is checked before it places a read, every
// walk is bounded (descriptors, directory sizes), and no allocation
// follows a size the image states without a bound: a damaged image gives
// an error, never a crash or a hang.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/dos/kinds/cd_image/iso/image_io.h"

namespace host::dos::iso {

constexpr std::uint32_t kSectorBytes = 2048;
// Directories beyond this are taken as damaged: ample for any real CD
// (some 60,000 entries), and a bound on what one listing allocates.
constexpr std::uint32_t kMaxDirectoryBytes = 4u << 20;

struct Extent {
  std::uint32_t block = 0;   // first logical block of the data
  std::uint32_t length = 0;  // bytes
};

struct Entry {
  enum class Kind { kSelf, kParent, kNamed };
  Kind kind = Kind::kNamed;
  // The identifier with the ";1" version and a trailing dot dropped, its
  // case as recorded (level 1 and 2 images record upper case; the DOS
  // names fold it either way). "." and ".." for the directory's own
  // records. It may still not be a valid 8.3 name.
  std::string name;
  bool directory = false;
  bool hidden = false;  // the existence bit: hidden from the user
  // Interleaved data (file unit size set) is not contiguous: listed, not read.
  bool interleaved = false;
  // Whole size; a multi-extent file (level 3) has several extents, each
  // directory one.
  std::uint64_t size = 0;
  std::vector<Extent> extents;
  // The recording moment in seconds since 1970 UTC, its offset from
  // Greenwich applied; `dated` false when the record's date is invalid.
  std::int64_t utcSeconds = 0;
  bool dated = false;
};

class Volume {
 public:
  // Whether the image carries an ISO 9660 descriptor at sector 16 (before
  // anything is checked): a CD image, damaged or not.
  static bool LooksLikeCd(ImageIo& io);

  // kDosOk, or kDosNotReady with `reason` naming what is wrong ("no
  // primary volume descriptor", "bad volume descriptor at sector 17", "the
  // image is truncated: ...", "bad root directory record: ...").
  static int Open(std::unique_ptr<ImageIo> io, std::unique_ptr<Volume>* out, std::string* reason);

  // Up to 11 characters: the volume identifier's first 11, blanks trimmed.
  const std::string& Label() const { return label_; }
  std::uint64_t VolumeBytes() const { return volumeBytes_; }
  const Entry& Root() const { return root_; }

  // The records of a directory in their order, "." and ".." included,
  // associated files left out, the parts of a multi-extent file joined.
  // kDosReadFault when its bytes cannot be read (or lie past the image's
  // end), kDosGeneralFailure when its records are damaged.
  int ReadDirectory(const Entry& directory, std::vector<Entry>* out);

  // Up to `count` bytes of a file at `offset`, fewer at its end. Bytes
  // past the image's end are a read fault.
  int ReadFile(const Entry& file, std::uint64_t offset, void* buffer, std::uint32_t count, std::uint32_t* done);

 private:
  explicit Volume(std::unique_ptr<ImageIo> io) : io_(std::move(io)) {}

  std::unique_ptr<ImageIo> io_;
  std::string label_;
  std::uint64_t volumeBytes_ = 0;
  Entry root_;
};

}  // namespace host::dos::iso
