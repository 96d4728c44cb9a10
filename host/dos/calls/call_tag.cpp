// The tag of each thread.
#include "host/dos/calls/call_tag.h"

namespace host::dos {
namespace {

thread_local CallTag* t_tag = nullptr;

}  // namespace

CallTag* CurrentTag() { return t_tag; }

TagCalls::TagCalls(const char* path, const char* target, bool transfer) : outer_(t_tag) {
  tag_.path = path;
  tag_.target = target;
  tag_.transfer = transfer;
  t_tag = &tag_;
}

TagCalls::~TagCalls() { t_tag = outer_; }

}  // namespace host::dos
