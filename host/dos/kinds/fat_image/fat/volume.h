// One open FAT12/FAT16 volume over one image: the operations a kind of
// drive offers the DOS rules, on paths inside the volume ("DIR\FILE.TXT",
// '\' or '/' between components, no drive, no "." or ".."), every status a
// DosError.
//
// Metadata is written through in a kill-safe order and never cached to be
// written later: new data first, then every FAT copy, then the entry; a
// delete or truncate changes the entry first and frees clusters after. What
// was read stays in memory (the FAT, and the directories walked, up to a
// bound) so a path operation does not read its directories again; every
// change goes to the image at once and to the copy in memory with it.
//
// A write of metadata that fails (the host's disk full, an I/O error, part
// of it written) has its region's previous bytes put back before the
// failure is reported, and memory keeps what the image holds: the volume
// stays as sound as a kill there would leave it, and stays writable. Once
// any structure was read with a fault, or putting bytes back failed too,
// the volume is damaged: nothing more is written to the image, and writes
// give kDosGeneralFailure.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/dos/kinds/fat_image/fat/directory.h"
#include "host/dos/kinds/fat_image/fat/fat_table.h"
#include "host/dos/kinds/fat_image/fat/image_io.h"
#include "host/dos/kinds/fat_image/fat/layout.h"
#include "host/dos/kinds/fat_image/fat/region_io.h"
#include "host/dos/kinds/fat_image/fat/volume_check.h"

namespace host::dos::fat {

// A directory entry as listed.
struct EntryInfo {
  std::string name;  // "README.TXT", ".", "..", or a label's text
  std::uint8_t attrib = 0;
  std::uint16_t time = 0;  // DOS packed
  std::uint16_t date = 0;
  std::uint32_t size = 0;
  std::uint16_t cluster = 0;
};

// The DOS date and time to stamp changes with.
using Clock = void (*)(std::uint16_t* time, std::uint16_t* date);

class Volume;
struct OpenNode;

// An open file of a volume; it must not outlive its volume. Positions are
// the caller's: every transfer names its offset.
class File {
 public:
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Up to `count` bytes from `offset`; fewer (or none) at the end.
  int ReadAt(std::uint32_t offset, void* buffer, std::uint32_t count, std::uint32_t* done);
  // Writes at `offset`, the file growing as needed and a gap before it
  // reading as zeros. A full disk is a short write (*done < count), not an
  // error. kDosAccessDenied for a file opened to read.
  int WriteAt(std::uint32_t offset, const void* buffer, std::uint32_t count, std::uint32_t* done);
  // As WriteAt, the bytes `count` bytes of the host file `fd` from its
  // offset `from`, copied inside the host (kDosReadFault when that file
  // ends first).
  int CopyIn(int fd, std::uint64_t from, std::uint32_t offset, std::uint32_t count, std::uint32_t* done);
  // Cuts the file to `size`, or extends it with zeros.
  int Truncate(std::uint32_t size);
  std::uint32_t Size() const;
  void GetTime(std::uint16_t* time, std::uint16_t* date) const;
  // Stamps the entry now; a later close keeps this stamp.
  int SetTime(std::uint16_t time, std::uint16_t date);
  // Forces what was written onto the disk.
  int Commit();
  // Stamps a written file with the clock (and its archive bit) unless
  // SetTime came after the last write. The destructor closes too.
  int Close();

  // Where the bytes of a write come from: memory, a host file, or (neither)
  // zeros.
  struct Source {
    const unsigned char* data = nullptr;
    int fd = -1;
    std::uint64_t from = 0;
  };

 private:
  friend class Volume;
  File(Volume& volume, std::shared_ptr<OpenNode> node, bool writable);
  int Place(std::uint32_t offset, const Source& source, std::uint32_t count, std::uint32_t* done);

  Volume& volume_;
  std::shared_ptr<OpenNode> node_;
  bool writable_;
  bool written_ = false;
  bool stamped_ = false;
  bool closed_ = false;
};

class Volume {
 public:
  // Recognises and opens the volume in `io` (a FAT boot sector, a BPB-less
  // early diskette, or an MBR's first FAT partition). kDosNotReady with
  // `reason` for an image that is none of these or is damaged. A writable
  // image is checked first: one with damage a change could spread opens
  // read-only for the run (every change kDosWriteProtect), and says so in
  // DamageFound.
  static int Open(std::unique_ptr<ImageIo> io, std::unique_ptr<Volume>* out, std::string* reason);
  ~Volume();  // flushes the image
  Volume(const Volume&) = delete;
  Volume& operator=(const Volume&) = delete;

  const Layout& layout() const { return layout_; }
  bool Writable() const { return io_->Writable() && !damageFound_.damaged; }
  // What the check at opening found, when it made the volume read-only.
  const VolumeReport* DamageFound() const { return damageFound_.damaged ? &damageFound_ : nullptr; }
  // Damaged for the run: see above.
  bool Damaged() const { return damaged_ || region_.Torn(); }
  void SetClock(Clock clock) { clock_ = clock; }

  // Space.
  std::uint32_t ClusterBytes() const { return layout_.ClusterBytes(); }
  std::uint64_t FreeBytes() const { return std::uint64_t{fat_.FreeCount()} * layout_.ClusterBytes(); }
  std::uint64_t TotalBytes() const { return std::uint64_t{layout_.clusterCount} * layout_.ClusterBytes(); }

  // Every entry of a directory ("" is the root) in on-disk order, "." and
  // ".." and the label included, long-name and deleted entries left out.
  int List(const std::string& directory, std::vector<EntryInfo>* out);
  // The entry a path names; the root gives a directory entry named "".
  int Stat(const std::string& path, EntryInfo* out);

  int OpenFile(const std::string& path, bool writable, std::unique_ptr<File>* out);
  // Creates the file, or empties an existing one (its attributes replaced);
  // a read-only file or a directory gives kDosAccessDenied.
  int CreateFile(const std::string& path, std::uint8_t attrib, std::unique_ptr<File>* out);
  int Delete(const std::string& path);
  // Refuses an existing target (kDosAccessDenied); moves between
  // directories, a directory's ".." following it.
  int Rename(const std::string& from, const std::string& to);
  // Puts the file `from` in the place of the file `to` (which takes over
  // `to`'s attributes); a plain rename when `to` is missing. At every write
  // `to` names the old file or the new one, whole.
  int Replace(const std::string& from, const std::string& to);
  int MakeDirectory(const std::string& path);
  int RemoveDirectory(const std::string& path);
  // Read-only, hidden, system and archive bits; the directory bit stays.
  int SetAttributes(const std::string& path, std::uint8_t attrib);
  int SetTimes(const std::string& path, std::uint16_t time, std::uint16_t date);
  // The label ("" when there is none); SetLabel("") removes it.
  int GetLabel(std::string* out);
  int SetLabel(const std::string& label);
  int Flush();

 private:
  friend class File;
  using DirectoryRef = std::shared_ptr<Directory>;
  struct Found {
    DirectoryRef directory;
    std::size_t slot = kNoSlot;
    std::array<char, 11> name{};
  };

  Volume(std::unique_ptr<ImageIo> io, const Layout& layout);
  // A read fault marks the volume so nothing more is written to it.
  int Fault(int error);
  int CanWrite() const;
  // The directory whose first cluster is `cluster` (0 the root), from
  // memory when it was read before.
  int LoadDirectory(std::uint32_t cluster, DirectoryRef* out);
  // Drops a removed directory, whose clusters may hold other data next.
  void Forget(std::uint32_t cluster) { directories_.erase(cluster); }
  // An open file's entry, and a change of it written through.
  int ReadEntry(const OpenNode& node, DirEntry* out);
  int WriteEntry(const OpenNode& node, const DirEntry& entry);
  // The directory a path names (its first cluster; 0 the root).
  int WalkTo(const std::vector<std::string>& parts, std::size_t count, std::uint32_t* cluster);
  // The parent directory of the last component and its slot (kNoSlot when
  // the name is free).
  int Locate(const std::string& path, Found* out);
  bool IsOpen(const Found& found) const;
  int OpenEntry(const Found& found, bool writable, bool created, std::unique_ptr<File>* out);
  int MoveEntry(Found& from, Found& to, const DirEntry& entry);
  int FreeClusters(const std::vector<std::uint32_t>& clusters, std::size_t from);
  void Now(std::uint16_t* time, std::uint16_t* date) const { clock_(time, date); }

  std::unique_ptr<ImageIo> io_;
  Layout layout_;
  RegionIo region_;
  FatTable fat_;
  bool damaged_ = false;
  VolumeReport damageFound_;
  Clock clock_;
  std::map<std::uint64_t, std::weak_ptr<OpenNode>> open_;  // by the entry's offset
  std::map<std::uint32_t, DirectoryRef> directories_;       // by first cluster
  std::size_t cachedSlots_ = 0;
};

}  // namespace host::dos::fat
