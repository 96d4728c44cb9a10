// The volume descriptor set, directories and file extents of an ISO 9660
// image.
#include "host/dos/kinds/cd_image/iso/volume.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/dos/dos.h"
#include "host/dos/kinds/cd_image/iso/record.h"

namespace host::dos::iso {
namespace {

constexpr std::uint32_t kFirstDescriptor = 16;
// Descriptors read at most before the terminator: real images carry a
// handful (primary, Joliet, boot record, terminator).
constexpr std::uint32_t kMaxDescriptors = 64;
// Directory bytes read at one call.
constexpr std::uint32_t kDirectoryChunk = 32 * kSectorBytes;

enum DescriptorType : unsigned char { kBootRecord = 0, kPrimary = 1, kTerminator = 255 };

std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Get32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Byte 0 is the descriptor's type and the signature fills bytes 1 to 5, so the first six bytes of
// a sector are enough to tell.
bool IsDescriptor(const unsigned char* sector) { return std::memcmp(sector + 1, "CD001", 5) == 0; }

// Widened before the multiply: block 2097152 times 2048 is 2^32, which in 32 bits would wrap to 0
// and slip under the volume's size.
std::uint64_t EndOf(const Extent& extent) {
  return std::uint64_t{extent.block} * kSectorBytes + extent.length;
}

int Refuse(std::string* reason, std::string why) {
  *reason = std::move(why);
  return kDosNotReady;
}

}  // namespace

bool Volume::LooksLikeCd(ImageIo& io) {
  unsigned char probe[6];
  if (io.Size() < (kFirstDescriptor + 1) * std::uint64_t{kSectorBytes}) return false;
  if (io.ReadAt(kFirstDescriptor * std::uint64_t{kSectorBytes}, probe, sizeof probe) != kDosOk) return false;
  return IsDescriptor(probe);
}

// *out stays null until the last step, so a refused image leaves no half-checked Volume behind;
// the io passed in is consumed either way.
int Volume::Open(std::unique_ptr<ImageIo> io, std::unique_ptr<Volume>* out, std::string* reason) {
  out->reset();
  unsigned char sector[kSectorBytes];
  unsigned char primary[kSectorBytes];
  bool found = false;
  // The descriptor set: the first primary descriptor counts; supplementary
  // ones (Joliet), boot records and partitions are passed over.
  for (std::uint32_t i = 0; i < kMaxDescriptors; i++) {
    const std::uint64_t at = std::uint64_t{kFirstDescriptor + i} * kSectorBytes;
    if (at + kSectorBytes > io->Size()) {
      // Once a primary descriptor is kept, the image's end closes the set as a terminator would;
      // before that it is an error.
      if (found) break;
      return Refuse(reason, "the image is truncated: it ends inside its volume descriptors");
    }
    if (io->ReadAt(at, sector, kSectorBytes) != kDosOk) {
      return Refuse(reason, "volume descriptor at sector " + std::to_string(kFirstDescriptor + i) + " cannot be read");
    }
    if (!IsDescriptor(sector)) {
      if (found) break;  // what lies beyond a set without terminator
      return Refuse(reason, "bad volume descriptor at sector " + std::to_string(kFirstDescriptor + i));
    }
    if (sector[0] == kTerminator) break;
    if (sector[0] == kPrimary && !found) {
      // A copy, since later turns of the loop and the root directory read below reuse sector.
      std::memcpy(primary, sector, kSectorBytes);
      found = true;
    }
  }
  if (!found) return Refuse(reason, "no primary volume descriptor");
  if (primary[6] != 1) return Refuse(reason, "bad primary volume descriptor: version " + std::to_string(primary[6]));
  const std::uint32_t blockBytes = Get16(primary + 128);
  if (blockBytes != kSectorBytes) {
    return Refuse(reason, "logical block size " + std::to_string(blockBytes) + " is not supported");
  }
  // io is empty from here on; reads and size checks go through volume->io_.
  std::unique_ptr<Volume> volume(new Volume(std::move(io)));
  volume->volumeBytes_ = std::uint64_t{Get32(primary + 80)} * kSectorBytes;
  if (volume->volumeBytes_ < (kFirstDescriptor + 2) * std::uint64_t{kSectorBytes}) {
    return Refuse(reason, "bad primary volume descriptor: volume space size");
  }
  if (volume->volumeBytes_ > volume->io_->Size()) {
    return Refuse(reason, "the image is truncated: its volume needs " + std::to_string(volume->volumeBytes_) +
                              " bytes, the file holds " + std::to_string(volume->io_->Size()));
  }

  std::uint8_t flags = 0;
  const unsigned char* rootRecord = primary + 156;
  // 34 is the 33-byte fixed part plus a one-byte identifier. DecodeRecord fills root_ directly and
  // gives it exactly one extent, which front() below relies on.
  if (rootRecord[0] != 34 || !DecodeRecord(rootRecord, 34, &volume->root_, &flags)) {
    return Refuse(reason, "bad root directory record");
  }
  Entry& root = volume->root_;
  if (!root.directory || (flags & kFlagMultiExtent)) return Refuse(reason, "bad root directory record: not a directory");
  const Extent& extent = root.extents.front();
  if (extent.length == 0 || extent.length > kMaxDirectoryBytes) {
    return Refuse(reason, "bad root directory record: size " + std::to_string(extent.length));
  }
  if (extent.block < kFirstDescriptor + 1 || EndOf(extent) > volume->volumeBytes_) {
    return Refuse(reason, "bad root directory record: its extent lies outside the volume");
  }
  // The root begins with its own record, pointing at itself.
  if (volume->io_->ReadAt(std::uint64_t{extent.block} * kSectorBytes, sector, kSectorBytes) != kDosOk) {
    return Refuse(reason, "the root directory cannot be read");
  }
  Entry self;
  // The room is cut to the stated length, so a directory of fewer than 34 bytes fails here.
  // Comparing blocks catches a root extent that lands on some other directory.
  if (!DecodeRecord(sector, std::min(kSectorBytes, extent.length), &self, &flags) ||
      self.kind != Entry::Kind::kSelf || self.extents.front().block != extent.block) {
    return Refuse(reason, "bad root directory: it does not begin with its own record");
  }
  root.kind = Entry::Kind::kSelf;
  root.name.clear();

  // The label: the volume identifier's first 11 characters, trailing
  // blanks (and the NULs some tools pad with) dropped.
  std::string label(reinterpret_cast<const char*>(primary + 40), 11);
  while (!label.empty() && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
  volume->label_ = std::move(label);
  *out = std::move(volume);
  return kDosOk;
}

// Decodes sector by sector and joins the parts of a file as they come. On an error out may hold
// the records decoded so far, so the result has to be looked at first.
int Volume::ReadDirectory(const Entry& directory, std::vector<Entry>* out) {
  out->clear();
  if (!directory.directory || directory.extents.size() != 1) return kDosGeneralFailure;
  const Extent extent = directory.extents.front();
  if (extent.length == 0 || extent.length > kMaxDirectoryBytes) return kDosGeneralFailure;
  const std::uint64_t start = std::uint64_t{extent.block} * kSectorBytes;
  // Whole sectors: records never cross a sector's end, and what follows
  // the last record of a sector is zeros.
  const std::uint64_t bytes = (std::uint64_t{extent.length} + kSectorBytes - 1) / kSectorBytes * kSectorBytes;
  // The check covers the padding too: a length of 3000 rounds up to 4096 bytes, and the image must
  // hold all of them.
  if (start + bytes > io_->Size()) return kDosReadFault;

  // A whole number of sectors and never empty, since bytes is a nonzero multiple of 2048; so no
  // sector is split between two reads and the loop always moves on.
  std::vector<unsigned char> chunk(std::min<std::uint64_t>(bytes, kDirectoryChunk));
  bool continuing = false;  // the last record said more parts of its file follow
  for (std::uint64_t done = 0; done < bytes; done += chunk.size()) {
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), bytes - done));
    if (int error = io_->ReadAt(start + done, chunk.data(), count)) return error;
    for (std::size_t sector = 0; sector < count; sector += kSectorBytes) {
      // The directory's stated length may end inside its last sector.
      const std::uint64_t left = std::uint64_t{extent.length} - std::min<std::uint64_t>(extent.length, done + sector);
      // With a length of 3000 the second sector has 952 bytes of room; what lies past them is not
      // decoded.
      const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(kSectorBytes, left));
      std::size_t at = 0;
      while (at < room && chunk[sector + at] != 0) {
        Entry entry;
        std::uint8_t flags = 0;
        // DecodeRecord accepts a length byte only from 34 up to the room left, so the step below
        // moves forward and never leaves the sector.
        if (!DecodeRecord(&chunk[sector + at], room - at, &entry, &flags)) return kDosGeneralFailure;
        at += chunk[sector + at];
        // Skipped after the step forward and without touching continuing, so an associated record
        // between two parts does not break the chain.
        if (flags & kFlagAssociated) continue;
        // continuing is set only after a record was pushed or joined, so out is not empty here.
        if (continuing) {
          // The next part of a multi-extent file: same name, same kind.
          Entry& file = out->back();
          if (entry.name != file.name || entry.directory || entry.kind != Entry::Kind::kNamed) {
            return kDosGeneralFailure;
          }
          file.extents.push_back(entry.extents.front());
          file.size += entry.size;
          file.interleaved = file.interleaved || entry.interleaved;
        } else {
          if ((flags & kFlagMultiExtent) && (entry.directory || entry.kind != Entry::Kind::kNamed)) {
            return kDosGeneralFailure;
          }
          out->push_back(std::move(entry));
        }
        continuing = (flags & kFlagMultiExtent) != 0;
      }
    }
  }
  if (continuing) return kDosGeneralFailure;  // the last part never came
  return kDosOk;
}

// Treats the extents as one run of bytes laid end to end. With extents of 2048 and 1000 bytes, 100
// bytes at offset 2000 become 48 from the first and 52 from the second. An offset at or past the
// end gives kDosOk with *done at 0.
int Volume::ReadFile(const Entry& file, std::uint64_t offset, void* buffer, std::uint32_t count,
                     std::uint32_t* done) {
  *done = 0;
  if (file.directory) return kDosAccessDenied;
  if (file.interleaved) return kDosGeneralFailure;
  auto* at = static_cast<unsigned char*>(buffer);
  std::uint64_t base = 0;  // the file offset where the extent at hand begins
  for (const Extent& extent : file.extents) {
    if (count == 0) break;
    const std::uint64_t end = base + extent.length;
    if (offset < end) {
      // offset is never below base: an extent is passed either because it ends at or before offset
      // or because it was read to its end. If bytes remain in it, count has reached 0 and the loop
      // stops.
      const std::uint64_t into = offset - base;
      const std::uint32_t take = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, extent.length - into));
      if (int error = io_->ReadAt(std::uint64_t{extent.block} * kSectorBytes + into, at, take)) return error;
      at += take;
      offset += take;
      count -= take;
      *done += take;
    }
    base = end;
  }
  return kDosOk;
}

}  // namespace host::dos::iso
