// Formatting: the boot sector (with an extended BPB), every FAT copy
// holding only the media byte and the reserved entries, an empty root, and
// for a partitioned hard disk the MBR before them. The image is written in
// full (zeros included) and synced before the label goes on through the
// volume code, so a labelled image is one an ordinary open accepts.
#include "host/dos/kinds/fat_image/fat/format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "host/dos/calls/host_calls.h"
#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/dir_entry.h"
#include "host/dos/kinds/fat_image/fat/little_endian.h"
#include "host/dos/kinds/fat_image/fat/volume.h"
#include "host/dos/calls/unique_fd.h"

namespace host::dos::fat {
namespace {

constexpr std::uint32_t kSector = 512;

struct Diskette {
  const char* name;
  std::uint32_t totalSectors, sectorsPerCluster, rootEntries, sectorsPerFat, sectorsPerTrack, heads;
  std::uint8_t media;
};

// As DOS's FORMAT lays them out.
constexpr Diskette kDiskettes[] = {
    {"160K", 320, 1, 64, 1, 8, 1, 0xFE},    {"180K", 360, 1, 64, 2, 9, 1, 0xFC},
    {"320K", 640, 2, 112, 1, 8, 2, 0xFF},   {"360K", 720, 2, 112, 2, 9, 2, 0xFD},
    {"720K", 1440, 2, 112, 3, 9, 2, 0xF9},  {"1.2M", 2400, 1, 224, 7, 15, 2, 0xF9},
    {"1.44M", 2880, 1, 224, 9, 18, 2, 0xF0}, {"1.68M", 3360, 4, 16, 3, 21, 2, 0xF0},
    {"2.88M", 5760, 2, 240, 9, 36, 2, 0xF0},
};

// FAT16 cluster size by volume size, as DOS picks it.
std::uint32_t HardDiskCluster(std::uint32_t sectors) {
  if (sectors <= 32680) return 2;
  if (sectors <= 262144) return 4;
  if (sectors <= 524288) return 8;
  if (sectors <= 1048576) return 16;
  if (sectors <= 2097152) return 32;
  return 64;
}

// The FAT size that fits the clusters left once the FATs take their room.
std::uint32_t Fat16Sectors(const FormatPlan& plan) {
  std::uint32_t rootSectors = plan.rootEntries * 32 / kSector;
  std::uint32_t fat = 1;
  for (;;) {
    std::uint32_t data = plan.totalSectors - 1 - 2 * fat - rootSectors;
    std::uint32_t clusters = data / plan.sectorsPerCluster;
    std::uint32_t need = ((clusters + 2) * 2 + kSector - 1) / kSector;
    if (need <= fat) return fat;
    fat = need;
  }
}

// Cylinder/head/sector of a sector number, as the MBR stores it (clamped
// to the last cylinder past 1023).
void PutChs(unsigned char* p, std::uint32_t lba, const FormatPlan& plan) {
  std::uint32_t cylinder = lba / (plan.heads * plan.sectorsPerTrack);
  std::uint32_t head = (lba / plan.sectorsPerTrack) % plan.heads;
  std::uint32_t sector = lba % plan.sectorsPerTrack + 1;
  if (cylinder > 1023) {
    cylinder = 1023;
    head = plan.heads - 1;
    sector = plan.sectorsPerTrack;
  }
  p[0] = static_cast<unsigned char>(head);
  p[1] = static_cast<unsigned char>(sector | ((cylinder >> 2) & 0xC0));
  p[2] = static_cast<unsigned char>(cylinder & 0xFF);
}

std::array<unsigned char, kSector> BootSector(const FormatPlan& plan, std::uint32_t serial) {
  std::array<unsigned char, kSector> s{};
  unsigned char* b = s.data();
  b[0] = 0xEB;
  b[1] = 0x3C;
  b[2] = 0x90;
  std::memcpy(b + 3, "MSDOS5.0", 8);
  Put16(b + 11, kSector);
  b[13] = static_cast<unsigned char>(plan.sectorsPerCluster);
  Put16(b + 14, 1);
  b[16] = 2;
  Put16(b + 17, static_cast<std::uint16_t>(plan.rootEntries));
  if (plan.totalSectors < 65536) {
    Put16(b + 19, static_cast<std::uint16_t>(plan.totalSectors));
  } else {
    Put32(b + 32, plan.totalSectors);
  }
  b[21] = plan.media;
  Put16(b + 22, static_cast<std::uint16_t>(plan.sectorsPerFat));
  Put16(b + 24, static_cast<std::uint16_t>(plan.sectorsPerTrack));
  Put16(b + 26, static_cast<std::uint16_t>(plan.heads));
  Put32(b + 28, plan.partitionStart);
  b[36] = plan.fixedDisk ? 0x80 : 0x00;
  b[38] = 0x29;
  Put32(b + 39, serial);
  std::memcpy(b + 43, "NO NAME    ", 11);
  bool fat12 = !plan.fixedDisk;
  std::memcpy(b + 54, fat12 ? "FAT12   " : "FAT16   ", 8);
  // Not a system disk: the boot code only asks the BIOS for another one.
  b[62] = 0xCD;
  b[63] = 0x18;
  b[510] = 0x55;
  b[511] = 0xAA;
  return s;
}

std::array<unsigned char, kSector> MasterBootRecord(const FormatPlan& plan, std::uint32_t serial) {
  std::array<unsigned char, kSector> s{};
  unsigned char* b = s.data();
  b[0] = 0xCD;  // no boot loader: INT 18h
  b[1] = 0x18;
  Put32(b + 440, serial);
  unsigned char* entry = b + 446;
  entry[0] = 0x80;
  PutChs(entry + 1, plan.partitionStart, plan);
  // FAT16 below 32 MiB is type 04h, above it 06h ("big DOS").
  entry[4] = plan.totalSectors < 65536 ? 0x04 : 0x06;
  PutChs(entry + 5, plan.partitionStart + plan.totalSectors - 1, plan);
  Put32(entry + 8, plan.partitionStart);
  Put32(entry + 12, plan.totalSectors);
  b[510] = 0x55;
  b[511] = 0xAA;
  return s;
}

int WriteAll(int fd, std::uint64_t offset, const void* data, std::size_t count) {
  const auto* at = static_cast<const unsigned char*>(data);
  while (count > 0) {
    ssize_t put = Calls().pwrite(fd, at, count, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == ENOSPC) return kDosDiskFull;
    if (put <= 0) return kDosWriteFault;
    at += put;
    offset += static_cast<std::uint64_t>(put);
    count -= static_cast<std::size_t>(put);
  }
  return kDosOk;
}

}  // namespace

bool PlanFormat(const std::string& size, bool whole, FormatPlan* out, std::string* reason) {
  for (const Diskette& d : kDiskettes) {
    if (size != d.name) continue;
    if (whole) {
      *reason = "--whole is for hard-disk sizes; a diskette has no partition table";
      return false;
    }
    FormatPlan plan;
    plan.totalSectors = d.totalSectors;
    plan.sectorsPerCluster = d.sectorsPerCluster;
    plan.rootEntries = d.rootEntries;
    plan.sectorsPerFat = d.sectorsPerFat;
    plan.sectorsPerTrack = d.sectorsPerTrack;
    plan.heads = d.heads;
    plan.media = d.media;
    plan.imageBytes = std::uint64_t{d.totalSectors} * kSector;
    *out = plan;
    return true;
  }
  std::size_t digits = 0;
  while (digits < size.size() && size[digits] >= '0' && size[digits] <= '9') digits++;
  if (digits == 0 || digits > 4 || size.substr(digits) != "M") {
    *reason = "unknown size \"" + size +
              "\" (diskettes: 160K 180K 320K 360K 720K 1.2M 1.44M 1.68M 2.88M; hard disks: 5M to 2047M)";
    return false;
  }
  unsigned megabytes = static_cast<unsigned>(std::stoul(size.substr(0, digits)));
  if (megabytes < 5 || megabytes > 2047) {
    *reason = "a hard-disk image is 5M to 2047M, not " + size;
    return false;
  }
  FormatPlan plan;
  plan.fixedDisk = true;
  plan.media = 0xF8;
  plan.imageBytes = std::uint64_t{megabytes} * 1024 * 1024;
  std::uint32_t diskSectors = static_cast<std::uint32_t>(plan.imageBytes / kSector);
  plan.sectorsPerTrack = 63;
  plan.heads = diskSectors > 1024u * 16 * 63 ? 255 : 16;
  plan.partitionStart = whole ? 0 : plan.sectorsPerTrack;
  plan.totalSectors = diskSectors - plan.partitionStart;
  plan.rootEntries = 512;
  plan.sectorsPerCluster = HardDiskCluster(plan.totalSectors);
  plan.sectorsPerFat = Fat16Sectors(plan);
  *out = plan;
  return true;
}

bool CheckLabel(const std::string& label, std::string* reason) {
  std::array<char, 11> labelName{};
  if (label.empty() || ToLabel(label, &labelName)) return true;
  *reason = "\"" + label + "\" is not a valid volume label (up to 11 characters, none of * ? . , ; : / \\ | + = < > [ ] \")";
  return false;
}

int FormatImage(UniqueFd fd, const FormatPlan& plan, const std::string& label, std::string* reason) {
  if (!CheckLabel(label, reason)) return kDosAccessDenied;
  // Emptied first, so every byte the plan does not write reads as zero.
  if (Calls().ftruncate(fd.get(), 0) != 0 || Calls().ftruncate(fd.get(), static_cast<off_t>(plan.imageBytes)) != 0) {
    *reason = std::string("cannot size the image: ") + std::strerror(errno);
    return errno == ENOSPC ? kDosDiskFull : kDosWriteFault;
  }
  std::uint32_t serial = static_cast<std::uint32_t>(std::time(nullptr)) * 2654435761u;
  std::uint64_t base = std::uint64_t{plan.partitionStart} * kSector;
  int error = kDosOk;
  if (plan.partitionStart != 0) {
    auto mbr = MasterBootRecord(plan, serial);
    error = WriteAll(fd.get(), 0, mbr.data(), mbr.size());
  }
  auto boot = BootSector(plan, serial);
  if (!error) error = WriteAll(fd.get(), base, boot.data(), boot.size());
  // Each FAT starts with the media byte and end marks for clusters 0 and 1;
  // the rest, the root and the data are the zeros ftruncate left.
  bool fat12 = !plan.fixedDisk;
  unsigned char head[4] = {plan.media, 0xFF, 0xFF, 0xFF};
  for (std::uint32_t copy = 0; copy < 2 && !error; copy++) {
    std::uint64_t at = base + std::uint64_t{1 + copy * plan.sectorsPerFat} * kSector;
    error = WriteAll(fd.get(), at, head, fat12 ? 3 : 4);
  }
  if (!error && Calls().fsync(fd.get()) != 0) error = kDosWriteFault;
  if (error) {
    *reason = "cannot write the image";
    return error;
  }
  if (label.empty()) return kDosOk;
  auto io = MakeImageIo(std::move(fd), plan.imageBytes, true);
  std::unique_ptr<Volume> volume;
  if (int openError = Volume::Open(std::move(io), &volume, reason)) return openError;
  if (int labelError = volume->SetLabel(label)) {
    *reason = "cannot write the volume label";
    return labelError;
  }
  return volume->Flush();
}

int FormatImageFile(const char* path, const FormatPlan& plan, const std::string& label, std::string* reason) {
  if (!CheckLabel(label, reason)) return kDosAccessDenied;
  UniqueFd fd(Calls().openat(AT_FDCWD, path, O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    *reason = std::string("cannot create the image: ") + std::strerror(errno);
    return errno == ENOENT ? kDosPathNotFound : kDosAccessDenied;
  }
  return FormatImage(std::move(fd), plan, label, reason);
}

}  // namespace host::dos::fat
