// Recognising the volume in an image: refuse what is not raw FAT12/FAT16
// sectors by name, then read the BPB (or take an early diskette's fixed
// geometry, or follow the MBR), and check every field before any of it is
// used to place a read.
#include "host/dos/kinds/fat_image/fat/layout.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/little_endian.h"

namespace host::dos::fat {
namespace {

// RecognizeVolume tries each reading of an image in turn: container signatures, the CD and VHD
// marks, a BPB in sector 0, a partition table, and last the early formats known by size. ReadBpb
// and ReadEarly both fill a Layout and end in CheckGeometry, which derives the cluster count and
// FAT type, so the caller's layout is written only after its sizes agree with each other and with
// the image length. FromMbr must set the base before it calls ReadBpb, because the truncation
// check adds it. No state outlives a call.
constexpr std::size_t kSector = 512;

// The views carry explicit lengths because some signatures contain NUL bytes. Has does no bounds
// check, so offset plus length must stay within the 512 bytes read; the furthest entry ends at 64
// + 4 = 68.
struct Magic {
  std::size_t offset;
  std::string_view bytes;
  const char* name;
};

// Files that are not raw sectors, by the bytes they start with.
constexpr Magic kContainers[] = {
    {0, std::string_view("\x1f\x8b", 2), "a gzip-compressed file"},
    {0, std::string_view("\xfd" "7zXZ\0", 6), "an xz-compressed file"},
    {0, std::string_view("BZh", 3), "a bzip2-compressed file"},
    {0, std::string_view("\x28\xb5\x2f\xfd", 4), "a zstd-compressed file"},
    {0, std::string_view("PK\x03\x04", 4), "a zip archive"},
    {0, std::string_view("7z\xbc\xaf\x27\x1c", 6), "a 7z archive"},
    {0, std::string_view("QFI\xfb", 4), "a QCOW virtual disk"},
    {0, std::string_view("vhdxfile", 8), "a VHDX virtual disk"},
    {0, std::string_view("conectix", 8), "a VHD virtual disk"},
    {0, std::string_view("KDMV", 4), "a VMDK virtual disk"},
    {0, std::string_view("# Disk DescriptorFile", 21), "a VMDK virtual disk"},
    {64, std::string_view("\x7f\x10\xda\xbe", 4), "a VirtualBox VDI virtual disk"},
    {0, std::string_view("IMD ", 4), "an ImageDisk sector dump"},
    {0, std::string_view("TD\0", 3), "a TeleDisk sector dump"},
    {0, std::string_view("td\0", 3), "a TeleDisk sector dump"},
    {0, std::string_view("CQ\x14", 3), "a CopyQM sector dump"},
    {0, std::string_view("HXCPICFE", 8), "an HFE flux image"},
    {0, std::string_view("SCP", 3), "a SuperCard Pro flux image"},
};

bool Has(const unsigned char* sector, const Magic& magic) {
  return std::memcmp(sector + magic.offset, magic.bytes.data(), magic.bytes.size()) == 0;
}

// Clearing the lowest set bit leaves zero only for a power of two: 512 & 511 is 0, while 768 & 767
// is 512. Zero would pass that test too, hence the separate check.
bool PowerOfTwo(std::uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// An x86 jump opens a boot sector: a short one (EB) padded with a NOP, or a near one (E9).
bool LooksLikeBootSector(const unsigned char* s) {
  return (s[0] == 0xEB && s[2] == 0x90) || s[0] == 0xE9;
}

// The FAT32, exFAT and NTFS names of a boot sector, or null.
const char* OtherFileSystem(const unsigned char* s) {
  if (std::memcmp(s + 3, "EXFAT   ", 8) == 0) return "exFAT";
  if (std::memcmp(s + 3, "NTFS    ", 8) == 0) return "NTFS";
  // FAT32 zeroes the 16-bit FAT size and the root entry count. The sector size must be nonzero so
  // that a blank sector is not called FAT32, and a nonzero 32-bit FAT size at 36 suffices without
  // the name.
  if (Get16(s + 11) != 0 && Get16(s + 22) == 0 && Get16(s + 17) == 0 &&
      (std::memcmp(s + 82, "FAT32   ", 8) == 0 || Get32(s + 36) != 0))
    return "FAT32";
  return nullptr;
}

// Fills the layout from the fields and checks them; false with `reason`.
bool CheckGeometry(Layout& layout, std::uint64_t imageSize, std::string* reason) {
  std::uint32_t rootSectors =
      static_cast<std::uint32_t>((layout.RootBytes() + layout.bytesPerSector - 1) / layout.bytesPerSector);
  std::uint64_t system = std::uint64_t{layout.reservedSectors} +
                         std::uint64_t{layout.fatCount} * layout.sectorsPerFat + rootSectors;
  // Must come before the subtraction below, which is unsigned and would wrap to a huge cluster
  // count.
  if (system >= layout.totalSectors) {
    *reason = "bad boot sector: no room for data after the FATs and the root directory";
    return false;
  }
  std::uint64_t clusters = (layout.totalSectors - system) / layout.sectorsPerCluster;
  if (clusters == 0) {
    *reason = "bad boot sector: no data clusters";
    return false;
  }
  if (clusters >= 65525) {
    *reason = "FAT32 (too many clusters for FAT16)";
    return false;
  }
  layout.clusterCount = static_cast<std::uint32_t>(clusters);
  // The cluster count alone decides the type, whatever name the boot sector carries: 4084 clusters
  // are FAT12, 4085 are FAT16.
  layout.type = clusters < 4085 ? FatType::kFat12 : FatType::kFat16;
  // Two reserved entries precede the first cluster's, and FAT12 packs 12 bits per entry, rounded
  // up to a byte. The 320K format has 1 + 2 + 7 = 10 system sectors, so (640 - 10) / 2 = 315
  // clusters needing (317 * 3 + 1) / 2 = 476 bytes, within its 512-byte FAT.
  std::uint64_t needed = layout.type == FatType::kFat12 ? ((clusters + 2) * 3 + 1) / 2 : (clusters + 2) * 2;
  if (needed > layout.FatBytes()) {
    *reason = "bad boot sector: the FAT is too small for its clusters";
    return false;
  }
  if (layout.base + layout.VolumeBytes() > imageSize) {
    *reason = "the image is truncated: its volume needs " + std::to_string(layout.base + layout.VolumeBytes()) +
              " bytes, the file holds " + std::to_string(imageSize);
    return false;
  }
  return true;
}

// The BPB of a boot sector into `layout` (base already set); false with
// `reason` naming the first bad field.
bool ReadBpb(const unsigned char* s, std::uint64_t imageSize, Layout& layout, std::string* reason) {
  if (const char* other = OtherFileSystem(s)) {
    *reason = other;
    return false;
  }
  layout.bytesPerSector = Get16(s + 11);
  layout.sectorsPerCluster = s[13];
  layout.reservedSectors = Get16(s + 14);
  layout.fatCount = s[16];
  layout.rootEntries = Get16(s + 17);
  // A zero 16-bit count means the total is in the 32-bit field, as on volumes of 65536 sectors or
  // more.
  layout.totalSectors = Get16(s + 19) != 0 ? Get16(s + 19) : Get32(s + 32);
  layout.media = s[21];
  layout.sectorsPerFat = Get16(s + 22);
  const char* bad = nullptr;
  // The sector size is tested first because the root directory test further down divides by it.
  if (!PowerOfTwo(layout.bytesPerSector) || layout.bytesPerSector < 512 || layout.bytesPerSector > 4096)
    bad = "bytes per sector";
  else if (!PowerOfTwo(layout.sectorsPerCluster) || layout.ClusterBytes() > 65536)
    bad = "sectors per cluster";
  else if (layout.reservedSectors == 0)
    bad = "reserved sectors";
  else if (layout.fatCount == 0 || layout.fatCount > 4)
    bad = "number of FATs";
  else if (layout.rootEntries == 0 || (layout.RootBytes() % layout.bytesPerSector) != 0)
    bad = "root directory entries";
  else if (layout.totalSectors == 0)
    bad = "total sectors";
  else if (layout.media != 0xF0 && layout.media < 0xF8)
    bad = "media descriptor";
  else if (layout.sectorsPerFat == 0)
    bad = "sectors per FAT";
  if (bad) {
    *reason = std::string("bad boot sector: ") + bad;
    return false;
  }
  // Signature 0x29 marks the extended BPB that includes a label field.
  layout.labelInBootSector = s[38] == 0x29;
  return CheckGeometry(layout, imageSize, reason);
}

// An early diskette without a BPB: its geometry by its size, confirmed by
// the media byte the FAT starts with.
struct EarlyFormat {
  std::uint64_t size;
  std::uint8_t media;
  std::uint32_t sectorsPerCluster, sectorsPerFat, rootEntries, totalSectors;
};
constexpr EarlyFormat kEarlyFormats[] = {
    {163840, 0xFE, 1, 1, 64, 320},
    {184320, 0xFC, 1, 2, 64, 360},
    {327680, 0xFF, 2, 1, 112, 640},
    {368640, 0xFD, 2, 2, 112, 720},
};

bool ReadEarly(ImageIo& io, Layout& layout) {
  for (const EarlyFormat& format : kEarlyFormats) {
    if (io.Size() != format.size) continue;
    unsigned char fat[3];
    // The first FAT starts in sector 1, straight after the single reserved sector. Its opening
    // bytes are checked because a matching file size alone proves nothing about the contents.
    if (io.ReadAt(kSector, fat, sizeof fat) != kDosOk) return false;
    if (fat[0] != format.media || fat[1] != 0xFF || fat[2] != 0xFF) return false;
    // Drops what the failed ReadBpb left behind; the defaults then supply 512-byte sectors, one
    // reserved sector, two FATs and base 0.
    layout = Layout{};
    layout.sectorsPerCluster = format.sectorsPerCluster;
    layout.sectorsPerFat = format.sectorsPerFat;
    layout.rootEntries = format.rootEntries;
    layout.totalSectors = format.totalSectors;
    layout.media = format.media;
    std::string unused;
    return CheckGeometry(layout, io.Size(), &unused);
  }
  return false;
}

// The second row holds the hidden variants of the first, each 0x10 higher.
bool IsFatPartition(std::uint8_t type) {
  switch (type) {
    case 0x01: case 0x04: case 0x06: case 0x0E:
    case 0x11: case 0x14: case 0x16: case 0x1E:
      return true;
    default:
      return false;
  }
}

// FAT boot sectors end in 55 AA as well, so the entries must also make sense: a status of 00 or 80
// in all four, a nonzero start and length in those used, and at least one used.
bool PlausibleMbr(const unsigned char* s) {
  if (s[510] != 0x55 || s[511] != 0xAA) return false;
  bool any = false;
  for (int i = 0; i < 4; i++) {
    const unsigned char* entry = s + 446 + 16 * i;
    if (entry[0] != 0x00 && entry[0] != 0x80) return false;
    if (entry[4] == 0) continue;
    if (Get32(entry + 8) == 0 || Get32(entry + 12) == 0) return false;
    any = true;
  }
  return any;
}

// The first FAT entry in table order decides the result: if its volume is bad, later partitions
// are not tried. What other entries hold is remembered only to word the refusal when no FAT entry
// exists.
int FromMbr(ImageIo& io, const unsigned char* mbr, Layout* out, std::string* reason) {
  const char* other = nullptr;
  for (int i = 0; i < 4; i++) {
    const unsigned char* entry = mbr + 446 + 16 * i;
    std::uint8_t type = entry[4];
    if (type == 0xEE) other = "a GPT-partitioned disk";
    if (type == 0x0B || type == 0x0C || type == 0x1B || type == 0x1C) other = other ? other : "FAT32";
    if (!IsFatPartition(type)) {
      // NTFS and exFAT share type 07, so only the partition's own boot sector can tell which it
      // is.
      if (type == 0x07 && !other) {
        unsigned char boot[kSector];
        std::uint64_t at = std::uint64_t{Get32(entry + 8)} * kSector;
        if (at + kSector <= io.Size() && io.ReadAt(at, boot, kSector) == kDosOk) other = OtherFileSystem(boot);
        if (!other) other = "an NTFS or exFAT partition";
      }
      continue;
    }
    Layout layout;
    // Widened before multiplying: a start sector of 8388608 is 4 GiB, which would wrap to 0 in 32
    // bits.
    layout.base = std::uint64_t{Get32(entry + 8)} * kSector;
    if (layout.base + kSector > io.Size()) {
      *reason = "the image is truncated: its first FAT partition starts past its end";
      return kDosNotReady;
    }
    unsigned char boot[kSector];
    if (io.ReadAt(layout.base, boot, kSector) != kDosOk) {
      *reason = "the partition's boot sector cannot be read";
      return kDosNotReady;
    }
    if (!ReadBpb(boot, io.Size(), layout, reason)) {
      *reason = "partition " + std::to_string(i + 1) + ": " + *reason;
      return kDosNotReady;
    }
    // The table counts 512-byte sectors whatever the volume's sector size, so the comparison is in
    // bytes. A volume smaller than its partition is accepted.
    if (layout.VolumeBytes() > std::uint64_t{Get32(entry + 12)} * kSector) {
      *reason = "partition " + std::to_string(i + 1) + ": its volume is larger than the partition";
      return kDosNotReady;
    }
    *out = layout;
    return kDosOk;
  }
  *reason = other ? other : "no FAT12 or FAT16 partition in the partition table";
  return kDosNotReady;
}

}  // namespace

int RecognizeVolume(ImageIo& io, Layout* out, std::string* reason) {
  // Also keeps the subtraction that finds the last sector below from wrapping.
  if (io.Size() < kSector) {
    *reason = "too small to be a disk image";
    return kDosNotReady;
  }
  unsigned char first[kSector];
  if (io.ReadAt(0, first, kSector) != kDosOk) {
    *reason = "its first sector cannot be read";
    return kDosNotReady;
  }
  for (const Magic& magic : kContainers) {
    if (Has(first, magic)) {
      *reason = magic.name;
      return kDosNotReady;
    }
  }
  unsigned char probe[8];
  // The ISO 9660 descriptor lies in 2048-byte sector 16 with its identifier one byte in: 16 * 2048
  // + 1 = 32769. Testing this before the BPB refuses an image that carries both.
  if (io.Size() >= 32769 + 5 && io.ReadAt(32769, probe, 5) == kDosOk && std::memcmp(probe, "CD001", 5) == 0) {
    *reason = "a CD image (ISO 9660)";
    return kDosNotReady;
  }
  // A fixed-size VHD is raw sectors followed by a 512-byte footer, so its start looks like a plain
  // disk and only the end gives it away.
  if (io.ReadAt(io.Size() - kSector, probe, 8) == kDosOk && std::memcmp(probe, "conectix", 8) == 0) {
    *reason = "a VHD virtual disk";
    return kDosNotReady;
  }
  Layout layout;
  std::string bpbReason;
  if (ReadBpb(first, io.Size(), layout, &bpbReason)) {
    *out = layout;
    return kDosOk;
  }
  // MBR code may begin with a jump too, so a plausible partition table outweighs the jump, though
  // not another file system's name. Otherwise the BPB's complaint is the most useful reason.
  if (OtherFileSystem(first) || (LooksLikeBootSector(first) && !PlausibleMbr(first))) {
    *reason = bpbReason;
    return kDosNotReady;
  }
  if (PlausibleMbr(first)) return FromMbr(io, first, out, reason);
  if (ReadEarly(io, layout)) {
    *out = layout;
    return kDosOk;
  }
  *reason = "no FAT or ISO 9660 volume recognised";
  return kDosNotReady;
}

}  // namespace host::dos::fat
