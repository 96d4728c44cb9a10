// Path operations of a volume: walking directories, and creating,
// removing and moving entries in the order that survives a kill.
#include "host/dos/kinds/fat_image/fat/volume.h"

#include <ctime>

#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/open_node.h"

namespace host::dos::fat {
namespace {

// Packs local time into the two DOS words: hour, minute and half-seconds in one, year since 1980,
// month and day in the other. 2024-03-15 13:45:30 gives time 13<<11 | 45<<5 | 15 = 0x6DAF and date
// 44<<9 | 3<<5 | 15 = 0x586F. The odd second is lost. It is the clock a volume starts with;
// SetClock replaces it.
void LocalNow(std::uint16_t* time, std::uint16_t* date) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int year = local.tm_year + 1900;
  // The year field counts up from 1980 and cannot go below it, so an earlier host clock is stamped
  // as midnight on 1 January 1980 (date 0x0021).
  if (year < 1980) {
    *time = 0;
    *date = (1 << 5) | 1;
    return;
  }
  // Seven bits hold the year: 2107 - 1980 = 127 is the last that fits. Month, day and time are
  // kept as they are.
  if (year > 2107) year = 2107;
  *time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  *date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

// Empty components are dropped, so "\DIR\\A.TXT" and "DIR/A.TXT" split alike, and both "" and "\"
// give an empty list, which the callers read as the root.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

EntryInfo Info(const DirEntry& entry) {
  EntryInfo info;
  info.name = entry.NameText();
  info.attrib = entry.attrib();
  info.time = entry.time();
  info.date = entry.date();
  info.size = entry.size();
  info.cluster = entry.cluster();
  return info;
}

}  // namespace

// Builds the volume in steps that each need the one before: the layout says where the FAT lies,
// and the check follows chains through the loaded FAT. `out` is set only on success; on failure
// the image is closed with the unique_ptr that owns it.
int Volume::Open(std::unique_ptr<ImageIo> io, std::unique_ptr<Volume>* out, std::string* reason) {
  Layout layout;
  if (int error = RecognizeVolume(*io, &layout, reason)) return error;
  std::unique_ptr<Volume> volume(new Volume(std::move(io), layout));
  if (volume->fat_.Load(volume->region_, layout) != kDosOk) {
    *reason = "its FAT cannot be read";
    return kDosNotReady;
  }
  // The check walks the whole tree, so it is spent only on an image that could be changed.
  if (volume->io_->Writable()) {
    VolumeReport report;
    CheckVolume(volume->region_, volume->layout_, volume->fat_, &report);
    // A report with harmless findings alone is dropped and the volume stays writable. Keeping one
    // with damage is what turns Writable() false from here on.
    if (report.damaged) volume->damageFound_ = std::move(report);
  }
  *out = std::move(volume);
  return kDosOk;
}

// region_ is built over *io_ and keeps a reference to it, so io_ has to stay declared before
// region_ in the class: members are initialised in declaration order, whatever the order here.
Volume::Volume(std::unique_ptr<ImageIo> io, const Layout& layout)
    : io_(std::move(io)), layout_(layout), region_(*io_, layout.base, layout.VolumeBytes()), clock_(LocalNow) {}

// A destructor cannot report a failed sync; a caller that needs the result calls Flush first.
Volume::~Volume() { region_.Sync(); }

// Hands the error back so that a caller can mark and return in one statement. The mark is sticky:
// nothing here clears damaged_, so a single read fault stops changes until the volume is opened
// again.
int Volume::Fault(int error) {
  if (error != kDosOk) damaged_ = true;
  return error;
}

// Each changing operation asks this before it looks at the path. Write protection is tested first,
// so a read-only volume answers kDosWriteProtect even after a fault has marked it damaged.
int Volume::CanWrite() const {
  if (!Writable()) return kDosWriteProtect;
  if (Damaged()) return kDosGeneralFailure;
  return kDosOk;
}

// Bound of the directories kept in memory, in slots (32 bytes each).
constexpr std::size_t kCachedSlotsMost = std::size_t{1} << 17;

// Callers share the one cached Directory through its shared_ptr, so a slot written by one
// operation is seen by the next. Two copies of a directory would drift apart, as a write updates
// only the copy it goes through. A directory that fails to load is not cached and marks the
// volume.
int Volume::LoadDirectory(std::uint32_t cluster, DirectoryRef* out) {
  auto it = directories_.find(cluster);
  if (it != directories_.end()) {
    *out = it->second;
    return kDosOk;
  }
  auto loaded = std::make_shared<Directory>();
  if (int error = Fault(loaded->Load(region_, layout_, fat_, cluster))) return error;
  if (cachedSlots_ + loaded->SlotCount() > kCachedSlotsMost) {
    // Over the bound: forget what no operation holds now, so that each
    // directory still has one copy in memory.
    std::erase_if(directories_, [](const auto& item) { return item.second.use_count() == 1; });
    // Recounted from what is left, which also drops the slots of directories that Forget erased
    // without subtracting them. Directories still held by an operation stay, so the total can
    // remain over the bound for a while.
    cachedSlots_ = 0;
    for (const auto& item : directories_) cachedSlots_ += item.second->Capacity();
  }
  cachedSlots_ += loaded->Capacity();
  directories_[cluster] = loaded;
  *out = std::move(loaded);
  return kDosOk;
}

// The cached directory answers first; it matches the image because changes go to both. Otherwise
// the 32 bytes are read straight from the entry's offset, without loading the whole directory.
int Volume::ReadEntry(const OpenNode& node, DirEntry* out) {
  auto it = directories_.find(node.directory);
  if (it != directories_.end()) {
    *out = it->second->Slot(node.slot);
    return kDosOk;
  }
  if (region_.ReadAt(node.entryOffset, out->raw.data(), kEntryBytes) != kDosOk) return Fault(kDosReadFault);
  return kDosOk;
}

// When the directory is in memory the write must go through it: writing the image alone would
// leave a stale slot that later lookups trust.
int Volume::WriteEntry(const OpenNode& node, const DirEntry& entry) {
  auto it = directories_.find(node.directory);
  if (it != directories_.end()) return it->second->WriteSlot(region_, node.slot, entry);
  // Not in memory: the entry as it stands, to put back should the write fail.
  DirEntry before;
  if (region_.ReadAt(node.entryOffset, before.raw.data(), kEntryBytes) != kDosOk) return Fault(kDosReadFault);
  return region_.Rewrite(node.entryOffset, entry.raw.data(), before.raw.data(), kEntryBytes);
}

// Goes down from the root through the first `count` components. For "A\B\C.TXT" with count 2 it
// finds A in the root and B in A, and returns B's first cluster without loading B. With count 0 it
// returns 0, the root. A name that has no short form cannot be on the volume, so it is a missing
// path.
int Volume::WalkTo(const std::vector<std::string>& parts, std::size_t count, std::uint32_t* cluster) {
  std::uint32_t at = 0;
  DirectoryRef directory;
  for (std::size_t i = 0; i < count; i++) {
    std::array<char, 11> name;
    if (!ToShortName(parts[i], &name)) return kDosPathNotFound;
    if (int error = LoadDirectory(at, &directory)) return error;
    std::size_t slot = directory->Find(name);
    // A file in the middle of a path is treated like a missing directory.
    if (slot == kNoSlot || !(directory->Slot(slot).attrib() & kAttrDirectory)) return kDosPathNotFound;
    at = directory->Slot(slot).cluster();
    // A subdirectory at cluster 0 would be the root again: a damaged entry.
    if (!fat_.IsData(at)) return Fault(kDosReadFault);
  }
  *cluster = at;
  return kDosOk;
}

// A missing last component is not an error: the result is kDosOk with slot == kNoSlot and `name`
// filled in, which is what creating an entry needs. Callers therefore test the slot before they
// use it. A missing parent does fail.
int Volume::Locate(const std::string& path, Found* out) {
  std::vector<std::string> parts = Split(path);
  // The root has no entry of its own, so it cannot be opened, deleted, renamed or changed through
  // here; Stat answers for it before calling.
  if (parts.empty()) return kDosPathNotFound;
  std::uint32_t parent;
  if (int error = WalkTo(parts, parts.size() - 1, &parent)) return error;
  if (!ToShortName(parts.back(), &out->name)) return kDosPathNotFound;
  if (int error = LoadDirectory(parent, &out->directory)) return error;
  out->slot = out->directory->Find(out->name);
  return kDosOk;
}

// Needs a found slot. The entry's offset identifies the file, so any spelling of the path reaches
// the same node. An expired pointer is a file already closed whose map item has not been swept
// yet.
bool Volume::IsOpen(const Found& found) const {
  auto it = open_.find(found.directory->SlotOffset(found.slot));
  return it != open_.end() && !it->second.expired();
}

// Callers that give up a file's chain change or remove its entry first. A stop between the two
// steps then leaves lost clusters, which cost only space, instead of an entry pointing at clusters
// that another file may take.
int Volume::FreeClusters(const std::vector<std::uint32_t>& clusters, std::size_t from) {
  fat_.FreeChain(clusters, from);
  return fat_.Commit(region_);
}

// The whole path is walked as directories, so a path that names a file gives kDosPathNotFound.
int Volume::List(const std::string& directory, std::vector<EntryInfo>* out) {
  out->clear();
  std::vector<std::string> parts = Split(directory);
  std::uint32_t cluster;
  if (int error = WalkTo(parts, parts.size(), &cluster)) return error;
  DirectoryRef listed;
  if (int error = LoadDirectory(cluster, &listed)) return error;
  for (std::size_t i = 0; i < listed->SlotCount(); i++) {
    const DirEntry& entry = listed->Slot(i);
    if (entry.IsDeleted() || entry.IsLongName()) continue;
    out->push_back(Info(entry));
  }
  return kDosOk;
}

int Volume::Stat(const std::string& path, EntryInfo* out) {
  if (Split(path).empty()) {
    *out = EntryInfo{};
    out->attrib = kAttrDirectory;
    return kDosOk;
  }
  Found found;
  if (int error = Locate(path, &found)) return error;
  if (found.slot == kNoSlot) return kDosFileNotFound;
  *out = Info(found.directory->Slot(found.slot));
  return kDosOk;
}

int Volume::OpenFile(const std::string& path, bool writable, std::unique_ptr<File>* out) {
  Found found;
  if (int error = Locate(path, &found)) return error;
  return OpenEntry(found, writable, false, out);
}

// Handles on one file share one OpenNode, so its size, stamp and cluster list exist once.
// `created` lets CreateFile have a writing handle on a file it has just marked read-only.
int Volume::OpenEntry(const Found& found, bool writable, bool created, std::unique_ptr<File>* out) {
  if (found.slot == kNoSlot) return kDosFileNotFound;
  const DirEntry& entry = found.directory->Slot(found.slot);
  if (entry.attrib() & kAttrDirectory) return kDosAccessDenied;
  if (writable && !created && (entry.attrib() & kAttrReadOnly)) return kDosAccessDenied;
  // Only write protection refuses the open. A volume damaged during the run still opens its files,
  // so that they can be read.
  if (writable && CanWrite() == kDosWriteProtect) return kDosWriteProtect;
  std::uint64_t offset = found.directory->SlotOffset(found.slot);
  // Indexing adds an empty item for a file not open yet. If the open fails below, that item stays
  // as an expired one and the next sweep removes it.
  std::shared_ptr<OpenNode> node = open_[offset].lock();
  if (!node) {
    node = std::make_shared<OpenNode>();
    node->entryOffset = offset;
    node->directory = found.directory->first_cluster();
    node->slot = found.slot;
    node->size = entry.size();
    node->time = entry.time();
    node->date = entry.date();
    if (int error = fat_.Chain(entry.cluster(), &node->clusters)) return Fault(error);
    // With 2048-byte clusters a file of 5000 bytes needs three: two give 4096, less than its size,
    // and the open fails before a read could run off the chain. A chain longer than needed is
    // accepted.
    std::uint64_t room = std::uint64_t{node->clusters.size()} * layout_.ClusterBytes();
    if (room < node->size) return Fault(kDosReadFault);  // the chain ends before the file
    // Closed files leave expired items behind; clearing them at each new node keeps the map near
    // the number of open files.
    std::erase_if(open_, [](const auto& item) { return item.second.expired(); });
    open_[offset] = node;
  }
  out->reset(new File(*this, node, writable));
  return kDosOk;
}

// Emptying an existing file and creating a new one end in the same place, with an entry of no size
// and no clusters on the image, which OpenEntry then opens like any other.
int Volume::CreateFile(const std::string& path, std::uint8_t attrib, std::unique_ptr<File>* out) {
  if (int error = CanWrite()) return error;
  Found found;
  if (int error = Locate(path, &found)) return error;
  std::uint16_t time, date;
  Now(&time, &date);
  // Directory and volume bits from the caller are dropped and the archive bit is always set: 0x11
  // is stored as 0x21.
  std::uint8_t stored = static_cast<std::uint8_t>((attrib & (kAttrReadOnly | kAttrHidden | kAttrSystem)) | kAttrArchive);
  if (found.slot != kNoSlot) {
    DirEntry entry = found.directory->Slot(found.slot);
    if (entry.attrib() & (kAttrDirectory | kAttrReadOnly)) return kDosAccessDenied;
    // An open file's node still lists its clusters, so emptying it here would let that handle
    // write into clusters already freed.
    if (IsOpen(found)) return kDosAccessDenied;
    std::vector<std::uint32_t> old;
    // The chain is collected while the entry still names it; once the cluster is set to 0 nothing
    // leads to it any more.
    if (int error = fat_.Chain(entry.cluster(), &old)) return Fault(error);
    entry.set_cluster(0);
    entry.set_size(0);
    entry.set_attrib(stored);
    entry.set_stamp(time, date);
    if (int error = found.directory->WriteSlot(region_, found.slot, entry)) return error;
    if (int error = FreeClusters(old, 0)) return error;
  } else {
    std::size_t slot;
    if (int error = found.directory->FreeSlot(region_, fat_, &slot)) return error;
    DirEntry entry;
    entry.SetShortName(found.name);
    entry.set_attrib(stored);
    entry.set_stamp(time, date);
    if (int error = found.directory->WriteSlot(region_, slot, entry)) return error;
    // OpenEntry below reads the entry through this slot.
    found.slot = slot;
  }
  // The handle writes even when the new file is read-only, as DOS's does.
  return OpenEntry(found, true, true, out);
}

// The order is the reverse of growing a file: chain read, entry removed, clusters freed. A chain
// that cannot be followed stops the delete before anything is written.
int Volume::Delete(const std::string& path) {
  if (int error = CanWrite()) return error;
  Found found;
  if (int error = Locate(path, &found)) return error;
  if (found.slot == kNoSlot) return kDosFileNotFound;
  const DirEntry& entry = found.directory->Slot(found.slot);
  if (entry.attrib() & (kAttrDirectory | kAttrReadOnly)) return kDosAccessDenied;
  if (IsOpen(found)) return kDosAccessDenied;
  std::vector<std::uint32_t> chain;
  if (int error = fat_.Chain(entry.cluster(), &chain)) return Fault(error);
  if (int error = found.directory->Remove(region_, found.slot)) return error;
  return FreeClusters(chain, 0);
}

// Writes `entry` into `to`'s directory under `to`'s name, then removes the
// entry at `from` (long names first): for a moment the file stands under
// both names, never under none.
int Volume::MoveEntry(Found& from, Found& to, const DirEntry& entry) {
  // Attributes, stamp, size and first cluster travel unchanged, so no file data is moved.
  DirEntry moved = entry;
  moved.SetShortName(to.name);
  // First clusters identify directories, so two spellings of one parent compare equal.
  if (from.directory->first_cluster() == to.directory->first_cluster()) {
    // One directory: the long name goes, then the entry is renamed in place.
    if (to.slot != kNoSlot) return kDosAccessDenied;
    if (int error = from.directory->Remove(region_, from.slot, true)) return error;
    return from.directory->WriteSlot(region_, from.slot, moved);
  }
  std::size_t slot = to.slot;
  if (slot == kNoSlot) {
    if (int error = to.directory->FreeSlot(region_, fat_, &slot)) return error;
  }
  // A stop after this write leaves a file in both directories with the same chain and size. The
  // check at the next opening reports that as kTwoNames, which does not count as damage.
  if (int error = to.directory->WriteSlot(region_, slot, moved)) return error;
  if (int error = from.directory->Remove(region_, from.slot)) return error;
  if (moved.attrib() & kAttrDirectory) {
    // The moved directory's ".." now names its new parent.
    DirectoryRef inside;
    if (int error = LoadDirectory(moved.cluster(), &inside)) return error;
    // ".." stands in slot 1, after ".". A directory without it there is left alone, so that no
    // ordinary entry is overwritten.
    if (inside->SlotCount() > 1 && inside->Slot(1).IsDot()) {
      DirEntry up = inside->Slot(1);
      // The cluster is 0 when the new parent is the root, the value the check expects there too.
      up.set_cluster(static_cast<std::uint16_t>(to.directory->first_cluster()));
      if (int error = inside->WriteSlot(region_, 1, up)) return error;
    }
  }
  return kDosOk;
}

// The checks come first and write nothing; MoveEntry does the writing. The target must be free, so
// MoveEntry gets to.slot == kNoSlot.
int Volume::Rename(const std::string& from, const std::string& to) {
  if (int error = CanWrite()) return error;
  Found source, target;
  if (int error = Locate(from, &source)) return error;
  if (source.slot == kNoSlot) return kDosFileNotFound;
  if (int error = Locate(to, &target)) return error;
  if (target.slot != kNoSlot) return kDosAccessDenied;
  // The open node keeps the entry's offset and slot, which a move would leave pointing at a
  // removed entry.
  if (IsOpen(source)) return kDosAccessDenied;
  DirEntry entry = source.directory->Slot(source.slot);
  if (entry.IsVolumeLabel()) return kDosFileNotFound;
  if (entry.attrib() & kAttrDirectory) {
    // A directory cannot go inside itself.
    std::vector<std::string> a = Split(from), b = Split(to);
    // `to` lies inside `from` when it is longer and starts with the same components. "A" to "A\B"
    // is refused; "A" to "AB\C" is not, as whole components are compared. They are compared as
    // short names, the form directories are searched by. Such a move would cut the tree off from
    // the root, its ".." leading back into itself.
    bool inside = b.size() > a.size();
    for (std::size_t i = 0; inside && i < a.size(); i++) {
      std::array<char, 11> x, y;
      inside = ToShortName(a[i], &x) && ToShortName(b[i], &y) && x == y;
    }
    if (inside) return kDosAccessDenied;
  }
  return MoveEntry(source, target, entry);
}

// Unlike Rename it accepts an existing target, whose entry is rewritten in its own slot, so its
// name and attributes stay and only the contents change.
int Volume::Replace(const std::string& from, const std::string& to) {
  if (int error = CanWrite()) return error;
  Found source, target;
  if (int error = Locate(from, &source)) return error;
  if (source.slot == kNoSlot) return kDosFileNotFound;
  if (int error = Locate(to, &target)) return error;
  if (target.slot == kNoSlot) return Rename(from, to);
  DirEntry entry = source.directory->Slot(source.slot);
  DirEntry old = target.directory->Slot(target.slot);
  if (entry.attrib() & kAttrDirectory) return kDosAccessDenied;
  if (old.attrib() & (kAttrDirectory | kAttrReadOnly)) return kDosAccessDenied;
  // Both paths name one entry. This has to return before the source is removed, which would take
  // the file itself away.
  if (source.directory->SlotOffset(source.slot) == target.directory->SlotOffset(target.slot)) return kDosOk;
  if (IsOpen(source) || IsOpen(target)) return kDosAccessDenied;
  std::vector<std::uint32_t> oldChain, newChain;
  // Both chains are read before the first write, so a broken one leaves the image untouched. The
  // new chain is needed only to undo.
  if (int error = fat_.Chain(old.cluster(), &oldChain)) return Fault(error);
  if (int error = fat_.Chain(entry.cluster(), &newChain)) return Fault(error);
  // The name never stands empty: the new file's own entry goes first (its
  // clusters then belong to no entry, and the old file is whole), then the
  // target's entry takes the new chain, size and time in one write, and
  // only then is the old chain freed.
  if (int error = source.directory->Remove(region_, source.slot)) return error;
  DirEntry placed = old;
  placed.set_cluster(entry.cluster());
  placed.set_size(entry.size());
  placed.set_stamp(entry.time(), entry.date());
  if (int error = target.directory->WriteSlot(region_, target.slot, placed)) {
    // The old file stays; the new one's clusters go back to the free ones.
    FreeClusters(newChain, 0);
    return error;
  }
  return FreeClusters(oldChain, 0);
}

// Writes from the inside out: the cluster's contents, the FAT, then the entry in the parent. Until
// that last write nothing leads to the new directory, so a stop earlier costs at most a lost
// cluster.
int Volume::MakeDirectory(const std::string& path) {
  if (int error = CanWrite()) return error;
  Found found;
  if (int error = Locate(path, &found)) return error;
  if (found.slot != kNoSlot) return kDosAccessDenied;
  std::size_t slot;
  // The slot is settled before a cluster is picked, so a parent with no room fails before any part
  // of the new directory is written.
  if (int error = found.directory->FreeSlot(region_, fat_, &slot)) return error;
  std::vector<std::uint32_t> fresh = fat_.FindFree(1, found.directory->first_cluster() + 1);
  if (fresh.empty()) return kDosAccessDenied;
  std::uint16_t time, date;
  Now(&time, &date);
  // The whole cluster is written, zeros included: a first byte of zero ends a directory, and old
  // data left there would be read as entries.
  std::vector<unsigned char> cluster(layout_.ClusterBytes(), 0);
  DirEntry dot, dotdot;
  dot.SetShortName({'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
  dot.set_attrib(kAttrDirectory);
  dot.set_stamp(time, date);
  dot.set_cluster(static_cast<std::uint16_t>(fresh[0]));
  // ".." differs from "." only in its second name byte and its cluster, which is the parent's.
  dotdot = dot;
  dotdot.raw[1] = '.';
  dotdot.set_cluster(static_cast<std::uint16_t>(found.directory->first_cluster()));
  std::copy(dot.raw.begin(), dot.raw.end(), cluster.begin());
  std::copy(dotdot.raw.begin(), dotdot.raw.end(), cluster.begin() + kEntryBytes);
  // The cluster is still free at this point, so a failed write has no structure to put back.
  if (int error = region_.WriteAt(layout_.ClusterOffset(fresh[0]), cluster.data(), cluster.size())) return error;
  fat_.Set(fresh[0], fat_.EndMark());
  if (int error = fat_.Commit(region_)) return error;
  // The parent's entry repeats the attribute, stamp and first cluster of "."; only the name
  // differs.
  DirEntry entry = dot;
  entry.SetShortName(found.name);
  if (int error = found.directory->WriteSlot(region_, slot, entry)) {
    // No entry names the new cluster: it is free again.
    FreeClusters(fresh, 0);
    return error;
  }
  return kDosOk;
}

int Volume::RemoveDirectory(const std::string& path) {
  if (int error = CanWrite()) return error;
  Found found;
  if (int error = Locate(path, &found)) return error;
  if (found.slot == kNoSlot) return kDosPathNotFound;
  const DirEntry& entry = found.directory->Slot(found.slot);
  if (!(entry.attrib() & kAttrDirectory)) return kDosPathNotFound;
  DirectoryRef inside;
  if (int error = LoadDirectory(entry.cluster(), &inside)) return error;
  // Long-name entries count as contents here, unlike in List, so a directory holding one is not
  // removed.
  for (std::size_t i = 0; i < inside->SlotCount(); i++) {
    const DirEntry& e = inside->Slot(i);
    if (!e.IsDeleted() && !e.IsDot()) return kDosAccessDenied;  // not empty
  }
  std::vector<std::uint32_t> chain;
  if (int error = fat_.Chain(entry.cluster(), &chain)) return Fault(error);
  // Copied before Remove changes the slot it is read from.
  std::uint32_t first = entry.cluster();
  if (int error = found.directory->Remove(region_, found.slot)) return error;
  // The cache is keyed by first cluster. If the cluster became another directory later, the stale
  // copy would be served for it.
  Forget(first);
  return FreeClusters(chain, 0);
}

int Volume::SetAttributes(const std::string& path, std::uint8_t attrib) {
  if (int error = CanWrite()) return error;
  Found found;
  if (int error = Locate(path, &found)) return error;
  if (found.slot == kNoSlot) return kDosFileNotFound;
  DirEntry entry = found.directory->Slot(found.slot);
  constexpr std::uint8_t kFixed = kAttrDirectory | kAttrVolume;
  // The caller may leave the directory and volume bits out or repeat them as they are, but not
  // change them: 0x10 is refused for a file, while a directory takes both 0x10 and 0x00.
  if ((attrib & kFixed) != 0 && (attrib & kFixed) != (entry.attrib() & kFixed)) return kDosAccessDenied;
  // 0x27 is read-only, hidden, system and archive. A directory (0x10) given 0x13 keeps 0x10 and
  // gains 0x03.
  entry.set_attrib(static_cast<std::uint8_t>((entry.attrib() & kFixed) | (attrib & ~kFixed & 0x27)));
  return found.directory->WriteSlot(region_, found.slot, entry);
}

int Volume::SetTimes(const std::string& path, std::uint16_t time, std::uint16_t date) {
  if (int error = CanWrite()) return error;
  Found found;
  if (int error = Locate(path, &found)) return error;
  if (found.slot == kNoSlot) return kDosFileNotFound;
  DirEntry entry = found.directory->Slot(found.slot);
  entry.set_stamp(time, date);
  return found.directory->WriteSlot(region_, found.slot, entry);
}

// Only the root directory is asked; the boot sector's copy is not consulted.
int Volume::GetLabel(std::string* out) {
  out->clear();
  DirectoryRef root;
  if (int error = LoadDirectory(0, &root)) return error;
  std::size_t slot = root->FindLabel();
  if (slot != kNoSlot) *out = root->Slot(slot).NameText();
  return kDosOk;
}

// The root's entry is changed first and the boot sector's copy second. A stop between them leaves
// two labels that differ, which the check reports without calling it damage.
int Volume::SetLabel(const std::string& label) {
  if (int error = CanWrite()) return error;
  std::array<char, 11> name;
  if (!label.empty() && !ToLabel(label, &name)) return kDosAccessDenied;
  DirectoryRef root;
  if (int error = LoadDirectory(0, &root)) return error;
  std::size_t slot = root->FindLabel();
  if (label.empty()) {
    if (slot != kNoSlot) {
      DirEntry gone = root->Slot(slot);
      // The entry is marked deleted in place, which leaves its slot free for another.
      gone.raw[0] = kDeletedMark;
      if (int error = root->WriteSlot(region_, slot, gone)) return error;
    }
    // The boot sector's field has no empty state; "NO NAME" stands for no label, and CheckLabel
    // reads it so.
    ToLabel("NO NAME", &name);
  } else {
    DirEntry entry;
    if (slot != kNoSlot) {
      // An existing label keeps its slot and attributes, so the root does not end up with two.
      entry = root->Slot(slot);
    } else {
      if (int error = root->FreeSlot(region_, fat_, &slot)) return error;
      entry.set_attrib(kAttrVolume);
    }
    std::uint16_t time, date;
    Now(&time, &date);
    entry.SetShortName(name);
    entry.set_stamp(time, date);
    if (int error = root->WriteSlot(region_, slot, entry)) return error;
  }
  // The boot sector's copy of the label follows the root's.
  if (layout_.labelInBootSector) {
    // The 11 label bytes start at offset 43 of a FAT12/FAT16 boot sector. The old ones are read
    // first so that Rewrite can put them back.
    std::array<char, 11> before;
    if (region_.ReadAt(43, before.data(), before.size()) != kDosOk) return Fault(kDosReadFault);
    return region_.Rewrite(43, name.data(), before.data(), name.size());
  }
  return kDosOk;
}

// Metadata has already been written to the image, so this only has the host push it to disk.
int Volume::Flush() { return region_.Sync(); }

}  // namespace host::dos::fat
