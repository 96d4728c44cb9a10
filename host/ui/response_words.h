// The words of a response file, for reading and for writing: the verbs
// (expect, click, type, close, cancel-copy), the button words OK, Cancel,
// Yes, No, Retry and the ids they stand for.
#pragma once

#include <string>

namespace host::ui {

struct ResponseLine {
  enum class Verb { kExpect, kClick, kType, kClose, kCancelCopy };
  Verb verb = Verb::kExpect;
  std::string text;  // expect: the text; type: the new text; click: the button word, if one
  int control = 0;   // click, type: the control id (for a button word, the id it stands for)
};

// The id a button word stands for (any case); 0 when it is none.
int ButtonWordId(const std::string& word);
// The word of a button id (IDOK ... IDNO): "OK", "Cancel", "Retry", "Yes",
// "No"; null for other ids.
const char* ButtonWord(int id);

enum class LineRead { kAction, kSkipped, kMalformed };
// One line as written (a trailing CR is taken off). Blank lines and lines
// starting with '#' are skipped; a malformed one gives the reason in `why`.
// The file is UTF-8: expect and type texts come out in code page 1252, and a
// character 1252 cannot hold makes the line malformed.
LineRead ReadResponseLine(std::string raw, ResponseLine* out, std::string* why);
// The line for an action, as ReadResponseLine reads it back (its texts
// from code page 1252 into UTF-8).
std::string WriteResponseLine(const ResponseLine& line);

}  // namespace host::ui
