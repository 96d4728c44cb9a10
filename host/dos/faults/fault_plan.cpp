// Reading a fault plan from its text form.
#include <string>
#include <string_view>

#include "host/dos/faults/faults.h"

namespace host::dos {
namespace {

// Turns the comma-separated text of a fault plan into a FaultPlan. ParseFaultPlan splits each item
// at "=", cuts an "@" filter off the end, then a ":" suffix where the call takes one, and hands
// what is left to ParseCount as the count. Results gather in a local plan that replaces the
// caller's only after the last item, so a bad item leaves the caller's plan as it was.
bool ParseCount(std::string_view text, int* out) {
  // Nine digits at most, so the largest value, 999999999, still fits a 32-bit int.
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // Zero is refused because a count of 0 in the plan means that the call does not fail.
  if (value < 1) return false;
  *out = value;
  return true;
}

// Returns false so that a caller can report and leave in one statement; `error` may be null.
bool Fail(std::string* error, std::string_view item, const char* why) {
  if (error) *error = "ZKMEDIA_FAULTS: \"" + std::string(item) + "\": " + why;
  return false;
}

// Where an item's "@name" and "@@name" go; null: the call takes none.
struct Filters {
  std::string* name = nullptr;
  std::string* hostName = nullptr;
};

}  // namespace

// Empty text is valid and gives a plan without faults. For "open=3:5@DISKFILE" the filter becomes
// DISKFILE, the error 5 and the count 3. A later item for the same call overwrites the earlier
// count.
bool ParseFaultPlan(const std::string& text, FaultPlan* plan, std::string* error) {
  FaultPlan result;
  std::string_view rest(text);
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Skips what a doubled or leading comma leaves.
    if (item.empty()) continue;
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) return Fail(error, item, "expected <call>=<count>");
    std::string_view key = item.substr(0, eq);
    std::string_view value = item.substr(eq + 1);

    // The calls that fail with a DOS error of the plan's choosing.
    FaultAt* named = key == "rename"   ? &result.rename
                     : key == "unlink" ? &result.unlink
                     : key == "mkdir"  ? &result.mkdir
                     : key == "fsync"  ? &result.fsync
                                       : nullptr;
    // Also picks the branch below: calls with an entry here accept ":err", and without one they
    // keep the plan's default error.
    int* chosenError = key == "open"     ? &result.openError
                       : key == "rename" ? &result.renameError
                       : key == "unlink" ? &result.unlinkError
                       : key == "mkdir"  ? &result.mkdirError
                       : key == "fsync"  ? &result.fsyncError
                                         : nullptr;
    Filters filters;
    if (key == "open") filters.name = &result.openNameFilter;
    if (key == "read") filters = {&result.readNameFilter, &result.readHostFilter};
    if (key == "write") filters = {&result.writeNameFilter, &result.writeHostFilter};
    if (named != nullptr) filters.name = &named->name;
    if (key == "fsync") filters.hostName = &named->hostName;

    // The filter is cut off before any colon is looked for, so a colon in a name, as in
    // "open=1@C:X", stays part of the name.
    std::size_t at = value.find('@');
    if (at != std::string_view::npos) {
      if (filters.name == nullptr) {
        return Fail(error, item, "only open, read, write, rename, unlink, mkdir and fsync take @name");
      }
      std::string_view name = value.substr(at + 1);
      std::string* filter = filters.name;
      // A second "@" right after the first selects the host file name instead of the DOS path:
      // "read=2@@X" sets readHostFilter to X.
      if (!name.empty() && name[0] == '@') {
        if (filters.hostName == nullptr) return Fail(error, item, "only read, write and fsync take @@name");
        filter = filters.hostName;
        name.remove_prefix(1);
      }
      *filter = std::string(name);
      // An empty filter would match every call, so "read=1@" is an error and not a plan without a
      // filter.
      if (filter->empty()) return Fail(error, item, "empty name after @");
      value = value.substr(0, at);
    }

    if (chosenError != nullptr) {
      std::size_t colon = value.find(':');
      if (colon != std::string_view::npos) {
        if (!ParseCount(value.substr(colon + 1), chosenError) || *chosenError > 255) {
          return Fail(error, item, "the error after : must be a DOS error number");
        }
        value = value.substr(0, colon);
      }
      // Of the calls in this branch only open has no FaultAt, hence failOpen as the other choice.
      int* count = named != nullptr ? &named->count : &result.failOpen;
      if (!ParseCount(value, count)) return Fail(error, item, "the count must be a number from 1");
    } else if (key == "write") {
      std::size_t colon = value.find(':');
      if (colon != std::string_view::npos) {
        std::string_view how = value.substr(colon + 1);
        if (how != "short" && how != "fail" && how != "kill") {
          return Fail(error, item, "expected :short, :fail or :kill");
        }
        // Both flags are set each time, so a later ":fail" undoes an earlier ":short" or ":kill".
        result.shortWrite = how == "short";
        result.killWrite = how == "kill";
        value = value.substr(0, colon);
      }
      if (!ParseCount(value, &result.failWrite)) return Fail(error, item, "the count must be a number from 1");
    } else {
      // These calls take no suffix: in "read=2:5" the colon reaches ParseCount, which rejects it.
      int* target = key == "read" ? &result.failRead
                    : key == "close" ? &result.failClose
                    : key == "alloc" ? &result.failAlloc
                                     : nullptr;
      if (target == nullptr) {
        return Fail(error, item, "unknown call (open, read, write, close, rename, unlink, mkdir, fsync, alloc)");
      }
      if (!ParseCount(value, target)) return Fail(error, item, "the count must be a number from 1");
    }
  }
  *plan = std::move(result);
  return true;
}

}  // namespace host::dos
