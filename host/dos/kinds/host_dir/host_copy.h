// The batch copy on the host's own trees: each directory of the batch is
// found once; worker threads open, copy and date the files ahead of the
// one in hand, each under its own temporary name, and the calling thread
// renames them into place one after another in their order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/kinds/host_dir/drive_tree.h"

namespace host::dos {

// Where a DOS path lies: its drive's tree, the DOS names of its directory
// from the root, and its final name (never empty).
struct TreePath {
  const DriveTree* tree = nullptr;
  std::vector<std::string> directory;
  std::string name;
};

// Gives a DosError for a path that names no file of a mapped drive.
using TreePathOf = std::function<int(const char* path, TreePath* out)>;

// `threads` workers move the data; with none the calling thread does all.
CopyOutcome CopyOnHost(const CopyJob* jobs, std::size_t count, CopyWatch& watch, const TreePathOf& pathOf,
                       unsigned threads);

}  // namespace host::dos
