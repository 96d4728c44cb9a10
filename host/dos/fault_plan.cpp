// Reading a fault plan from its text form.
#include <string>
#include <string_view>

#include "host/dos/faults.h"

namespace host::dos {
namespace {

// Splits a plan's text at commas and fills a FaultPlan item by item, cutting each from the outside
// in: the key before '=', the name after '@', the option after ':', and what is left is the count.
// Items go into a local result and the first bad one ends the parse with a message, so the
// caller's plan changes only when the whole text is good.
bool ParseCount(std::string_view text, int* out) {
  // Nine digits at most keep the sum within a 32-bit int: 999999999 fits, ten digits could
  // overflow.
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return false;
  *out = value;
  return true;
}

bool Fail(std::string* error, std::string_view item, const char* why) {
  if (error) *error = "ZKMEDIA_FAULTS: \"" + std::string(item) + "\": " + why;
  return false;
}

}  // namespace

bool ParseFaultPlan(const std::string& text, FaultPlan* plan, std::string* error) {
  FaultPlan result;
  std::string_view rest(text);
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // Empty items are skipped, so an empty text gives the default plan and "read=2,," parses like
    // "read=2".
    if (item.empty()) continue;
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) return Fail(error, item, "expected <call>=<count>");
    std::string_view key = item.substr(0, eq);
    std::string_view value = item.substr(eq + 1);

    std::string* filter = key == "open"    ? &result.openNameFilter
                          : key == "read"  ? &result.readNameFilter
                          : key == "write" ? &result.writeNameFilter
                                           : nullptr;
    // The name comes off before ':' is looked for, so it may itself hold ':', '=' or '@', but not
    // a comma. From open=3:5@DISKFILE the filter takes DISKFILE, then 5 becomes the error and 3
    // the count.
    std::size_t at = value.find('@');
    if (at != std::string_view::npos) {
      if (filter == nullptr) return Fail(error, item, "only open, read and write take @name");
      *filter = std::string(value.substr(at + 1));
      if (filter->empty()) return Fail(error, item, "empty name after @");
      value = value.substr(0, at);
    }

    if (key == "open") {
      std::size_t colon = value.find(':');
      if (colon != std::string_view::npos) {
        if (!ParseCount(value.substr(colon + 1), &result.openError) || result.openError > 255) {
          return Fail(error, item, "the error after : must be a DOS error number");
        }
        value = value.substr(0, colon);
      }
      if (!ParseCount(value, &result.failOpen)) return Fail(error, item, "the count must be a number from 1");
    } else if (key == "write") {
      std::size_t colon = value.find(':');
      if (colon != std::string_view::npos) {
        std::string_view how = value.substr(colon + 1);
        if (how != "short" && how != "fail" && how != "kill") {
          return Fail(error, item, "expected :short, :fail or :kill");
        }
        // Both flags are set together, so :fail clears what an earlier write item chose; a later
        // one without an option keeps it.
        result.shortWrite = how == "short";
        result.killWrite = how == "kill";
        value = value.substr(0, colon);
      }
      if (!ParseCount(value, &result.failWrite)) return Fail(error, item, "the count must be a number from 1");
    } else {
      int* target = key == "read" ? &result.failRead
                    : key == "close" ? &result.failClose
                    : key == "alloc" ? &result.failAlloc
                                     : nullptr;
      if (target == nullptr) return Fail(error, item, "unknown call (open, read, write, close, alloc)");
      if (!ParseCount(value, target)) return Fail(error, item, "the count must be a number from 1");
    }
  }
  *plan = std::move(result);
  return true;
}

}  // namespace host::dos
