// Reading and writing an open file's clusters. A write puts the data in
// place first, then links new clusters in every FAT copy, then records the
// size in the entry; a cut records the size first and frees clusters after.
// A step that fails undoes the steps before it where it can, so the file is
// what it was, on the image and in memory.
#include <algorithm>
#include <cstring>

#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/open_node.h"
#include "host/dos/kinds/fat_image/fat/volume.h"

namespace host::dos::fat {
namespace {

constexpr std::uint32_t kLargest = 0xFFFFFFFFu;

}  // namespace

File::File(Volume& volume, std::shared_ptr<OpenNode> node, bool writable)
    : volume_(volume), node_(std::move(node)), writable_(writable) {}

File::~File() { Close(); }

std::uint32_t File::Size() const { return node_->size; }

void File::GetTime(std::uint16_t* time, std::uint16_t* date) const {
  *time = node_->time;
  *date = node_->date;
}

int File::ReadAt(std::uint32_t offset, void* buffer, std::uint32_t count, std::uint32_t* done) {
  *done = 0;
  if (offset >= node_->size) return kDosOk;
  count = std::min(count, node_->size - offset);
  const std::uint32_t clusterBytes = volume_.layout_.ClusterBytes();
  auto* out = static_cast<unsigned char*>(buffer);
  while (*done < count) {
    std::uint32_t at = offset + *done;
    std::size_t index = at / clusterBytes;
    std::uint32_t within = at % clusterBytes;
    // One read for a run of consecutive clusters.
    std::size_t last = index;
    std::uint64_t want = std::uint64_t{count - *done} + within;
    while ((last + 1 - index) * std::uint64_t{clusterBytes} < want && last + 1 < node_->clusters.size() &&
           node_->clusters[last + 1] == node_->clusters[last] + 1)
      last++;
    std::uint32_t piece = static_cast<std::uint32_t>(
        std::min<std::uint64_t>((last + 1 - index) * std::uint64_t{clusterBytes} - within, count - *done));
    std::uint64_t from = volume_.layout_.ClusterOffset(node_->clusters[index]) + within;
    if (volume_.region_.ReadAt(from, out + *done, piece) != kDosOk) return volume_.Fault(kDosReadFault);
    *done += piece;
  }
  return kDosOk;
}

// Writes `count` bytes of `source` at `offset` into the clusters
// `clusters` holds, one transfer per run of consecutive clusters.
static int PutBytes(RegionIo& region, const Layout& layout, const std::vector<std::uint32_t>& clusters,
                    std::uint32_t offset, const File::Source& source, std::uint32_t count) {
  const std::uint32_t clusterBytes = layout.ClusterBytes();
  static const std::vector<unsigned char> zeros(1u << 16, 0);
  const bool isZeros = source.data == nullptr && source.fd < 0;
  std::uint32_t done = 0;
  while (done < count) {
    std::uint64_t at = std::uint64_t{offset} + done;
    std::size_t index = static_cast<std::size_t>(at / clusterBytes);
    std::uint32_t within = static_cast<std::uint32_t>(at % clusterBytes);
    std::size_t last = index;
    std::uint64_t want = std::uint64_t{count - done} + within;
    while ((last + 1 - index) * std::uint64_t{clusterBytes} < want && last + 1 < clusters.size() &&
           clusters[last + 1] == clusters[last] + 1)
      last++;
    std::uint32_t piece = static_cast<std::uint32_t>(
        std::min<std::uint64_t>((last + 1 - index) * std::uint64_t{clusterBytes} - within, count - done));
    if (isZeros) piece = std::min<std::uint32_t>(piece, static_cast<std::uint32_t>(zeros.size()));
    std::uint64_t to = layout.ClusterOffset(clusters[index]) + within;
    int error;
    if (source.fd >= 0)
      error = region.CopyIn(to, source.fd, source.from + done, piece);
    else
      error = region.WriteAt(to, isZeros ? zeros.data() : source.data + done, piece);
    if (error) return error;
    done += piece;
  }
  return kDosOk;
}

int File::Place(std::uint32_t offset, const Source& source, std::uint32_t count, std::uint32_t* done) {
  *done = 0;
  if (count == 0) return kDosOk;
  if (!writable_) return kDosAccessDenied;
  if (int error = volume_.CanWrite()) return error;
  const Layout& layout = volume_.layout_;
  FatTable& fat = volume_.fat_;
  RegionIo& region = volume_.region_;
  OpenNode& node = *node_;
  if (offset == kLargest) return kDosOk;
  count = std::min(count, kLargest - offset);
  const std::uint32_t clusterBytes = layout.ClusterBytes();
  std::uint64_t end = std::uint64_t{offset} + count;
  std::uint64_t newSize = std::max<std::uint64_t>(node.size, end);
  std::size_t have = node.clusters.size();
  std::size_t needed = static_cast<std::size_t>((newSize + clusterBytes - 1) / clusterBytes);
  std::vector<std::uint32_t> fresh;
  if (needed > have) {
    std::uint32_t near = have ? node.clusters.back() + 1 : 2;
    fresh = fat.FindFree(static_cast<std::uint32_t>(needed - have), near);
    if (fresh.size() < needed - have) {
      // The disk fills: as much as fits, a short write.
      std::uint64_t room = std::uint64_t{have + fresh.size()} * clusterBytes;
      if (room <= offset) return kDosOk;
      end = std::min<std::uint64_t>(end, room);
      count = static_cast<std::uint32_t>(end - offset);
      newSize = std::max<std::uint64_t>(node.size, end);
      std::size_t keep = static_cast<std::size_t>((newSize + clusterBytes - 1) / clusterBytes) - have;
      fresh.resize(std::min(fresh.size(), keep));
    }
  }
  std::vector<std::uint32_t> clusters = node.clusters;
  clusters.insert(clusters.end(), fresh.begin(), fresh.end());
  // Data first: a gap after the old end reads as zeros, then the bytes.
  if (offset > node.size) {
    if (int error = PutBytes(region, layout, clusters, node.size, Source{}, offset - node.size)) return error;
  }
  // A failure here (the host file unreadable, the image not written) has
  // changed no structure: the new clusters are not linked yet.
  if (int error = PutBytes(region, layout, clusters, offset, source, count)) return error;
  // Then the new clusters, linked in every FAT copy.
  if (!fresh.empty()) {
    for (std::size_t i = 0; i < fresh.size(); i++)
      fat.Set(fresh[i], i + 1 < fresh.size() ? fresh[i + 1] : fat.EndMark());
    if (have) fat.Set(node.clusters.back(), fresh[0]);
    if (int error = fat.Commit(region)) return error;
  }
  node.clusters = std::move(clusters);
  // Then the entry: its first cluster and size.
  if (newSize != node.size || (have == 0 && !fresh.empty())) {
    DirEntry entry;
    if (int error = volume_.ReadEntry(node, &entry)) return error;
    entry.set_cluster(static_cast<std::uint16_t>(node.clusters.empty() ? 0 : node.clusters.front()));
    entry.set_size(static_cast<std::uint32_t>(newSize));
    if (int error = volume_.WriteEntry(node, entry)) {
      // The entry stays as it was: the clusters just linked are let go.
      if (!fresh.empty()) {
        fat.FreeChain(fresh);
        if (have) fat.Set(node.clusters[have - 1], fat.EndMark());
        if (fat.Commit(region) == kDosOk) node.clusters.resize(have);
      }
      return error;
    }
    node.size = static_cast<std::uint32_t>(newSize);
  }
  written_ = true;
  stamped_ = false;
  *done = count;
  return kDosOk;
}

int File::WriteAt(std::uint32_t offset, const void* buffer, std::uint32_t count, std::uint32_t* done) {
  Source source;
  source.data = static_cast<const unsigned char*>(buffer);
  return Place(offset, source, count, done);
}

int File::CopyIn(int fd, std::uint64_t from, std::uint32_t offset, std::uint32_t count, std::uint32_t* done) {
  Source source;
  source.fd = fd;
  source.from = from;
  return Place(offset, source, count, done);
}

int File::Truncate(std::uint32_t size) {
  if (!writable_) return kDosAccessDenied;
  if (int error = volume_.CanWrite()) return error;
  OpenNode& node = *node_;
  if (size == node.size) return kDosOk;
  if (size > node.size) {
    std::uint32_t done;
    std::uint32_t start = node.size;
    if (int error = Place(start, Source{}, size - start, &done)) return error;
    return done == size - start ? kDosOk : kDosDiskFull;
  }
  const std::uint32_t clusterBytes = volume_.layout_.ClusterBytes();
  std::size_t keep = (std::uint64_t{size} + clusterBytes - 1) / clusterBytes;
  // The entry first, then the clusters it no longer uses.
  DirEntry entry;
  if (int error = volume_.ReadEntry(node, &entry)) return error;
  entry.set_size(size);
  if (keep == 0) entry.set_cluster(0);
  if (int error = volume_.WriteEntry(node, entry)) return error;
  node.size = size;
  FatTable& fat = volume_.fat_;
  if (keep > 0 && keep < node.clusters.size()) fat.Set(node.clusters[keep - 1], fat.EndMark());
  std::vector<std::uint32_t> chain = node.clusters;
  node.clusters.resize(std::min(keep, node.clusters.size()));
  written_ = true;
  stamped_ = false;
  if (int error = volume_.FreeClusters(chain, keep)) {
    // Not freed: the chain runs on past the file's end, as on the image.
    node.clusters = std::move(chain);
    return error;
  }
  return kDosOk;
}

int File::SetTime(std::uint16_t time, std::uint16_t date) {
  if (int error = volume_.CanWrite()) return error;
  DirEntry entry;
  if (int error = volume_.ReadEntry(*node_, &entry)) return error;
  entry.set_stamp(time, date);
  if (int error = volume_.WriteEntry(*node_, entry)) return error;
  node_->time = time;
  node_->date = date;
  stamped_ = true;
  return kDosOk;
}

int File::Commit() { return volume_.region_.Sync(); }

int File::Close() {
  if (closed_) return kDosOk;
  closed_ = true;
  if (!written_ || stamped_) return kDosOk;
  if (int error = volume_.CanWrite()) return error;
  std::uint16_t time, date;
  volume_.Now(&time, &date);
  DirEntry entry;
  if (int error = volume_.ReadEntry(*node_, &entry)) return error;
  entry.set_stamp(time, date);
  entry.set_attrib(static_cast<std::uint8_t>(entry.attrib() | kAttrArchive));
  if (int error = volume_.WriteEntry(*node_, entry)) return error;
  node_->time = time;
  node_->date = date;
  return kDosOk;
}

}  // namespace host::dos::fat
