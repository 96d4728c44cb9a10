// Walking a drive's host tree without ever leaving it.
#include "host/dos/drive_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos/dos.h"
#include "host/dos/dos_names.h"

namespace host::dos {
namespace {

// Finds the host file behind a DOS name by walking down one directory descriptor at a time.
// OpenRoot starts a HostDir, and OpenDirectory and DosPathOf step down from it, opening each
// directory without following links and adding one name to hostPath and dosPath per level. List
// pairs host names with DOS names, Lookup picks one entry, and Classify gives it the kind that
// OpenFile and Stat act on. Links are resolved by OpenBeneath from the root descriptor, which is
// why a HostDir carries both root and fd.
UniqueFd OpenDirFd(int at, const char* name) {
  return UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Gives the d_type values readdir uses, so that Classify needs one switch for both sources.
unsigned char TypeOfMode(mode_t mode) {
  if (S_ISREG(mode)) return DT_REG;
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISLNK(mode)) return DT_LNK;
  return DT_FIFO;  // stands for every other kind
}

}  // namespace

int DriveTree::OpenRoot(HostDir* out) const {
  // No O_NOFOLLOW here, unlike OpenDirFd: the drive's root itself may be reached through a link.
  UniqueFd root(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) return kDosNotReady;
  // A second descriptor, because the walk replaces fd at each step while root has to stay for
  // OpenBeneath.
  UniqueFd fd(::fcntl(root.get(), F_DUPFD_CLOEXEC, 0));
  if (!fd.valid()) return kDosTooManyOpenFiles;
  out->root = std::move(root);
  out->fd = std::move(fd);
  out->hostPath.clear();
  out->dosPath.clear();
  return kDosOk;
}

// An empty dosPath gives the root. On failure `out` may stand at the last directory reached, so
// use it only after kDosOk.
int DriveTree::OpenDirectory(const std::vector<std::string>& dosPath, HostDir* out) const {
  int rc = OpenRoot(out);
  if (rc != kDosOk) return rc;
  for (const std::string& name : dosPath) {
    HostEntry entry;
    if (!Lookup(*out, name, &entry) || entry.kind != EntryKind::kDirectory) return kDosPathNotFound;
    // Opened by the host spelling, which may differ from the DOS name. If a link has taken the
    // directory's place since Lookup, O_NOFOLLOW makes this fail.
    UniqueFd next = OpenDirFd(out->fd.get(), entry.hostName.c_str());
    if (!next.valid()) return errno == EMFILE || errno == ENFILE ? kDosTooManyOpenFiles : kDosPathNotFound;
    out->fd = std::move(next);
    out->hostPath.push_back(entry.hostName);
    out->dosPath.push_back(entry.dosName);
  }
  return kDosOk;
}

bool DriveTree::Lookup(const HostDir& dir, const std::string& dosName, HostEntry* out) const {
  // A host entry spelled exactly as the upper-case DOS name always keeps
  // that name (it sorts before every other spelling that folds to it), so
  // it needs no listing.
  struct stat st;
  if (::fstatat(dir.fd.get(), dosName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    out->hostName = dosName;
    out->dosName = dosName;
    out->kind = Classify(dir, dosName, TypeOfMode(st.st_mode));
    return true;
  }
  // Other spellings need the whole listing, since AssignDosNames works on all names of the
  // directory together.
  for (HostEntry& entry : List(dir)) {
    if (entry.dosName == dosName) {
      *out = std::move(entry);
      return true;
    }
  }
  return false;
}

std::vector<HostEntry> DriveTree::List(const HostDir& dir) const {
  std::vector<std::string> names;
  std::vector<unsigned char> types;
  // dir.fd was opened with O_PATH and cannot be read, so "." is opened again for reading.
  int fd = ::openat(dir.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  // From here the stream owns fd and closedir closes it; only a failed fdopendir leaves it to be
  // closed by hand.
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    ::close(fd);
    return {};
  }
  while (struct dirent* d = ::readdir(stream)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
    types.push_back(d->d_type);
  }
  ::closedir(stream);

  std::vector<std::string> dosNames = AssignDosNames(names);
  std::vector<HostEntry> entries;
  entries.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (dosNames[i].empty()) continue;
    HostEntry entry;
    // Has to come before the move of names[i] below, which would leave Classify an unspecified
    // name.
    entry.kind = Classify(dir, names[i], types[i]);
    entry.hostName = std::move(names[i]);
    entry.dosName = std::move(dosNames[i]);
    entries.push_back(std::move(entry));
  }
  return entries;
}

EntryKind DriveTree::Classify(const HostDir& dir, const std::string& name, unsigned char type) const {
  // Some file systems do not report a type in readdir, so it is asked for here. An entry that has
  // vanished meanwhile counts as kOther.
  if (type == DT_UNKNOWN) {
    struct stat st;
    if (::fstatat(dir.fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kOther;
    type = TypeOfMode(st.st_mode);
  }
  switch (type) {
    case DT_REG:
      return EntryKind::kFile;
    case DT_DIR:
      return EntryKind::kDirectory;
    case DT_LNK: {
      // O_PATH finds the target without opening it for I/O, so a FIFO or device behind the link is
      // not disturbed. Dangling links, links to directories and links out of the drive end as
      // kOther.
      UniqueFd target(OpenBeneath(dir, name, O_PATH));
      struct stat st;
      if (target.valid() && ::fstat(target.get(), &st) == 0 && S_ISREG(st.st_mode)) return EntryKind::kFileLink;
      return EntryKind::kOther;
    }
    default:
      return EntryKind::kOther;
  }
}

// Resolves from the root, not from dir.fd, so that a link may climb within the drive: with
// hostPath a, b and name "c", a link "a/b/c" to "../x" reaches "a/x". From dir.fd the same ".."
// would count as leaving. Returns -1 with errno set on failure.
int DriveTree::OpenBeneath(const HostDir& dir, const std::string& name, int flags) const {
  std::string relative;
  for (const std::string& part : dir.hostPath) relative += part + "/";
  relative += name;
  struct open_how how = {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // Without openat2 (old kernels) links are simply never followed.
  return static_cast<int>(::syscall(SYS_openat2, dir.root.get(), relative.c_str(), &how, sizeof how));
}

int DriveTree::OpenFile(const HostDir& dir, const HostEntry& entry, int flags, UniqueFd* out) const {
  int fd = -1;
  // O_NONBLOCK keeps the open from hanging if a FIFO has replaced the file since it was listed; it
  // is cleared again once the file proves regular.
  flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (entry.kind == EntryKind::kFile) {
    fd = ::openat(dir.fd.get(), entry.hostName.c_str(), flags | O_NOFOLLOW);
  } else if (entry.kind == EntryKind::kFileLink) {
    fd = OpenBeneath(dir, entry.hostName, flags);
  } else {
    return EACCES;
  }
  // ELOOP means a link now stands where a file was, EXDEV a link that leaves the root, ENOSYS a
  // kernel without openat2; all three count as access denied.
  if (fd < 0) return errno == ELOOP || errno == EXDEV || errno == ENOSYS ? EACCES : errno;
  UniqueFd file(fd);
  struct stat st;
  // Checked on the open descriptor, so a later change of the name cannot alter the answer.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return EACCES;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *out = std::move(file);
  return 0;
}

bool DriveTree::Stat(const HostDir& dir, const HostEntry& entry, struct stat* out) const {
  if (entry.kind == EntryKind::kFileLink) {
    UniqueFd target(OpenBeneath(dir, entry.hostName, O_PATH));
    return target.valid() && ::fstat(target.get(), out) == 0;
  }
  return ::fstatat(dir.fd.get(), entry.hostName.c_str(), out, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string DriveTree::HostPath(const HostDir& dir, const std::string& hostName) const {
  std::string path = root_;
  for (const std::string& part : dir.hostPath) path += "/" + part;
  return path + "/" + hostName;
}

// The reverse of OpenDirectory: host names are compared exactly, case included, and each level is
// listed to learn its DOS name. `dosPath` is written only on success; an empty hostPath gives an
// empty one.
bool DriveTree::DosPathOf(const std::vector<std::string>& hostPath, std::vector<std::string>* dosPath) const {
  HostDir dir;
  if (OpenRoot(&dir) != kDosOk) return false;
  for (const std::string& part : hostPath) {
    bool found = false;
    for (HostEntry& entry : List(dir)) {
      if (entry.hostName != part || entry.kind != EntryKind::kDirectory) continue;
      UniqueFd next = OpenDirFd(dir.fd.get(), part.c_str());
      if (!next.valid()) return false;
      dir.fd = std::move(next);
      dir.hostPath.push_back(part);
      dir.dosPath.push_back(entry.dosName);
      found = true;
      break;
    }
    if (!found) return false;
  }
  *dosPath = dir.dosPath;
  return true;
}

}  // namespace host::dos
