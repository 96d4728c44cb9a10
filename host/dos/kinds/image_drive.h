// Drives that are images: a FAT diskette or hard-disk image or a CD image
// in a regular file, or a block device (a diskette in a USB drive, a loop
// device).
#pragma once

#include <memory>
#include <string>

#include "host/dos/drive/drive_kind.h"

namespace host::dos {

// What became of putting an image into a drive.
enum class ImageOpening {
  kReady,    // *out is the drive
  kDamaged,  // *out is the drive, read-only for the run: *reason says what damage was found
  kInUse,    // another program holds the image: the drive is there, not ready
  kRefused,  // not an image we take (*reason says why): a configuration error
};

// Opens the image at `hostPath` and recognises its volume by content: an
// ISO 9660 volume descriptor at sector 16 (tested first: hybrid CD images
// carry an MBR too), a FAT12/FAT16 boot sector, a 160K or 320K diskette
// without a BPB, or an MBR's first FAT12/FAT16 partition. FAT32, exFAT,
// NTFS, images that are not raw sectors, damaged CD images and anything
// unrecognised are refused by name.
//
// A CD image is read-only whatever the file allows, and locked shared.
// A writable image is locked exclusively, a read-only one shared, so that
// two programs never write one image; a block device is opened exclusively,
// so a mounted one is refused. Without write permission (for root too) the
// image is a write-protected diskette: writes fail with kDosWriteProtect.
// A writable FAT image is checked first; one whose damage a change could
// spread is a write-protected one too, for the run.
ImageOpening OpenImageDrive(const std::string& hostPath, std::unique_ptr<DriveKind>* out, std::string* reason);

}  // namespace host::dos
