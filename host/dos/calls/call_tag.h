// Which DOS file the host calls of a thread serve. Whoever serves a DOS
// call on a file (the DOS rules, the batch copy on each of its threads)
// sets a tag for as long as it makes host calls for that file; an image
// drive's reads and writes of its image are made under the tag of the DOS
// file they are for, as a host directory's are. The fault plan reads the
// tag to aim a fault at one DOS file on every kind of drive, and leaves in
// it the DOS error the DOS call is to return. Tags nest: an inner one
// stands for the outer while it lives. Calls made under no tag (a drive's
// own flush, the probe of an image) serve no DOS file.
#pragma once

namespace host::dos {

struct CallTag {
  const char* path = nullptr;    // the DOS path as the program gave it
  const char* target = nullptr;  // a second file the call is about: a copy's target, a rename's new name
  bool transfer = false;         // the call moves the file's bytes (a read, a write, a copy)
  int dosError = 0;              // set by a fault: the DOS error the DOS call returns
};

// The innermost tag of this thread; null under none.
CallTag* CurrentTag();

class TagCalls {
 public:
  explicit TagCalls(const char* path, const char* target = nullptr, bool transfer = false);
  ~TagCalls();
  TagCalls(const TagCalls&) = delete;
  TagCalls& operator=(const TagCalls&) = delete;

  // The DOS call's answer: the error a fault left in the tag, else `rc`.
  int Result(int rc) const { return tag_.dosError != 0 ? tag_.dosError : rc; }

 private:
  CallTag tag_;
  CallTag* outer_;
};

}  // namespace host::dos
