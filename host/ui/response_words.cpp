/*
 * Translates between lines of a response file and ResponseLine values, in both directions. Reading
 * drops a trailing CR, skips blank and '#' lines, picks the branch by the lowercased first word
 * and checks that verb's argument, converting expect and type texts from UTF-8 to code page 1252.
 * Writing converts those texts back. Both button lookups search one table, so a word and its id
 * cannot drift apart.
 */
#include "host/ui/response_words.h"

#include "host/dos/drive/quoted_text.h"
#include "host/ui/code_page.h"
#include "host/ui/frontend.h"

namespace host::ui {
namespace {

const struct {
  const char* word;
  int id;
} kButtonWords[] = {
    {"OK", kIdOk}, {"Cancel", kIdCancel}, {"Retry", kIdRetry}, {"Yes", kIdYes}, {"No", kIdNo},
};

// Changes ASCII letters only, so the bytes of a multi-byte UTF-8 character pass through untouched
// whatever the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string TrimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Digits only: a sign, a blank or an empty string fails, and `out` is written only on success. The
// five-digit cap keeps the value at 99999 or less, so the sum cannot overflow an int.
bool ParseNumber(const std::string& s, int* out) {
  if (s.empty() || s.size() > 5) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// The file is UTF-8; the texts it gives the program are in code page 1252,
// as the program's own.
bool InCodePage(std::string* text, std::string* why) {
  code_page::Refusal refusal;
  if (code_page::FromUtf8(*text, text, &refusal)) return true;
  *why = refusal.Describe();
  return false;
}

}  // namespace

// Callers test the result as a truth value, so no button in the table may have the id 0.
int ButtonWordId(const std::string& word) {
  for (const auto& b : kButtonWords)
    if (Lower(word) == Lower(b.word)) return b.id;
  return 0;
}

const char* ButtonWord(int id) {
  for (const auto& b : kButtonWords)
    if (b.id == id) return b.word;
  return nullptr;
}

// A skipped line leaves `*r` untouched. A malformed one has already reset it and may have filled
// part of it, so use it only after kAction.
LineRead ReadResponseLine(std::string raw, ResponseLine* r, std::string* why) {
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  std::string line = TrimBlanks(raw);
  if (line.empty() || line[0] == '#') return LineRead::kSkipped;
  auto fail = [&](const std::string& reason) {
    *why = reason;
    return LineRead::kMalformed;
  };
  std::size_t blank = line.find_first_of(" \t");
  std::string verb = Lower(line.substr(0, blank));
  std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
  *r = ResponseLine{};
  if (verb == "expect") {
    r->verb = ResponseLine::Verb::kExpect;
    r->text = TrimBlanks(rest);
    if (r->text.empty()) return fail("expect needs a dialog name or a message text");
    if (std::string bad; !InCodePage(&r->text, &bad)) return fail("expect text: " + bad);
  } else if (verb == "click") {
    r->verb = ResponseLine::Verb::kClick;
    std::string arg = TrimBlanks(rest);
    if (arg.empty()) return fail("click needs a control id or OK, Cancel, Yes, No, Retry");
    if (ParseNumber(arg, &r->control)) {
      // Five digits reach past 16 bits: 65535 is accepted, 65536 parses but is refused here.
      if (r->control > 0xFFFF) return fail("control id out of range");
    } else if (int id = ButtonWordId(arg)) {
      // The word is kept as typed, so WriteResponseLine gives it back instead of the number; after
      // a numeric click the text stays empty.
      r->text = arg;
      r->control = id;
    } else {
      return fail("click needs a control id or OK, Cancel, Yes, No, Retry, not '" + host::dos::EscapeText(arg) + "'");
    }
  } else if (verb == "type") {
    r->verb = ResponseLine::Verb::kType;
    // The id, one blank, then the text to the end of the line as written.
    std::size_t start = raw.find_first_not_of(" \t");
    // Positions are taken in `raw` because `line` has lost its trailing blanks, which belong to
    // the text. `start` is always found, since an all-blank line was skipped above.
    std::size_t afterVerb = raw.find_first_of(" \t", start);
    std::size_t idStart = afterVerb == std::string::npos ? std::string::npos : raw.find_first_not_of(" \t", afterVerb);
    if (idStart == std::string::npos) return fail("type needs an edit control id and a text");
    std::size_t idEnd = raw.find_first_of(" \t", idStart);
    std::string id = raw.substr(idStart, idEnd == std::string::npos ? std::string::npos : idEnd - idStart);
    if (!ParseNumber(id, &r->control)) return fail("type needs an edit control id, not '" + host::dos::EscapeText(id) + "'");
    // Just one blank is dropped: "type 156", two blanks and "a" gives a text of one blank and "a".
    // With nothing after the id the text is empty, which is valid.
    r->text = idEnd == std::string::npos ? "" : raw.substr(idEnd + 1);
    if (std::string bad; !InCodePage(&r->text, &bad)) return fail("type text: " + bad);
  } else if (verb == "close" || verb == "cancel-copy") {
    r->verb = verb == "close" ? ResponseLine::Verb::kClose : ResponseLine::Verb::kCancelCopy;
    if (!TrimBlanks(rest).empty()) return fail(verb + " takes nothing after it");
  } else {
    return fail("unknown action '" + host::dos::EscapeText(verb) + "' (expect, click, type, close, cancel-copy)");
  }
  return LineRead::kAction;
}

std::string WriteResponseLine(const ResponseLine& line) {
  switch (line.verb) {
    case ResponseLine::Verb::kExpect: return "expect " + code_page::ToUtf8(line.text);
    case ResponseLine::Verb::kClick:
      return "click " + (line.text.empty() ? std::to_string(line.control) : line.text);
    case ResponseLine::Verb::kType: return "type " + std::to_string(line.control) + " " + code_page::ToUtf8(line.text);
    case ResponseLine::Verb::kClose: return "close";
    case ResponseLine::Verb::kCancelCopy: return "cancel-copy";
  }
  return {};
}

}  // namespace host::ui
