/*
 * Turns a resource script into one flat list of tokens, with includes pulled in, conditionals
 * resolved and macros replaced. The text is read file by file and joined into logical lines; a
 * line starting with # is handled as a directive, and other lines are split into tokens that pass
 * through macro expansion on their way to the output. The macro table is shared by all nested
 * files, so a definition from an include holds for the lines after it, while conditional and
 * comment state belong to one file. The first error stops everything and travels up as false with
 * the diagnostic filled in.
 */
#include "tools/rc/rc_lexer.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rc {
namespace {

bool Fail(Diagnostic* error, const std::string& file, int line, const std::string& message) {
  error->file = file;
  error->line = line;
  error->message = message;
  return false;
}

// Read as binary, so carriage returns survive and RunFile strips them itself.
bool ReadWholeFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *out = buffer.str();
  return true;
}

// The casts matter here and below: the ctype functions are undefined for negative values, which a
// plain char can hold for bytes above 0x7F.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads a string literal starting at line[*pos] == '"'.
bool ReadString(const std::string& line, std::size_t* pos, std::string* text, const std::string& file,
                int lineNo, Diagnostic* error) {
  // *pos moves past the closing quote only on success.
  std::size_t i = *pos + 1;
  text->clear();
  while (true) {
    // A string cannot run on to the next line unless a backslash at the end of the line joined the
    // two beforehand.
    if (i >= line.size()) return Fail(error, file, lineNo, "unterminated string");
    char c = line[i];
    if (c == '"') {
      // So "a""b" is one string with the text a"b, not two strings side by side.
      if (i + 1 < line.size() && line[i + 1] == '"') {  // "" stands for one quote
        text->push_back('"');
        i += 2;
        continue;
      }
      *pos = i + 1;
      return true;
    }
    if (c != '\\') {
      text->push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= line.size()) return Fail(error, file, lineNo, "unterminated string");
    char e = line[i + 1];
    i += 2;
    switch (e) {
      case 'n': text->push_back('\n'); break;
      case 't': text->push_back('\t'); break;
      case 'r': text->push_back('\r'); break;
      case 'a': text->push_back('\a'); break;
      case '\\': text->push_back('\\'); break;
      case '"': text->push_back('"'); break;
      // Takes at most two digits, so \x41B is the character A followed by a plain B.
      case 'x': {
        int value = 0, digits = 0;
        while (digits < 2 && i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) {
          value = value * 16 + (std::isdigit(static_cast<unsigned char>(line[i]))
                                    ? line[i] - '0'
                                    : std::tolower(static_cast<unsigned char>(line[i])) - 'a' + 10);
          ++i;
          ++digits;
        }
        if (digits == 0) return Fail(error, file, lineNo, "\\x without hex digits");
        text->push_back(static_cast<char>(value));
        break;
      }
      default:
        // Takes up to three octal digits: \101 is 65. Three digits can reach 511, so \400 (256) is
        // refused because it does not fit in a byte.
        if (e >= '0' && e <= '7') {
          int value = e - '0', digits = 1;
          while (digits < 3 && i < line.size() && line[i] >= '0' && line[i] <= '7') {
            value = value * 8 + (line[i] - '0');
            ++i;
            ++digits;
          }
          if (value > 255) return Fail(error, file, lineNo, "octal escape out of range");
          text->push_back(static_cast<char>(value));
          break;
        }
        return Fail(error, file, lineNo, std::string("unknown escape \\") + e + " (write \\\\ for a backslash)");
    }
  }
}

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace

// Appends the tokens of one line to out. *inComment carries an open block comment from one call to
// the next, so the caller must pass the same flag for all lines of a file.
bool TokenizeLine(const std::string& line, const std::string& file, int lineNo, bool* inComment,
                  std::vector<Token>* out, Diagnostic* error) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (*inComment) {
      std::size_t end = line.find("*/", i);
      // The comment goes on past this line; the flag stays set for the next call.
      if (end == std::string::npos) return true;
      *inComment = false;
      i = end + 2;
      continue;
    }
    char c = line[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') return true;
    if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
      *inComment = true;
      i += 2;
      continue;
    }
    Token token;
    token.file = file;
    token.line = lineNo;
    if (c == '"') {
      token.kind = Token::kString;
      if (!ReadString(line, &i, &token.text, file, lineNo, error)) return false;
    } else if (IsIdentStart(c)) {
      std::size_t b = i;
      while (i < line.size() && IsIdentChar(line[i])) ++i;
      token.kind = Token::kIdent;
      token.text = line.substr(b, i - b);
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      std::size_t b = i;
      int base = 10;
      if (c == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
        base = 16;
        i += 2;
      }
      std::int64_t value = 0;
      std::size_t digitsStart = i;
      // Scans hex digits in either base and lets the value decide. In 12a the a is 10, not below
      // base 10, so the scan stops there and the check after the suffixes reports a malformed
      // number.
      while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) {
        char d = line[i];
        int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                                                            : std::tolower(static_cast<unsigned char>(d)) - 'a' + 10;
        if (v >= base) break;
        value = value * base + v;
        // Tested after each digit, so value never exceeds 32 bits before the next multiplication
        // and cannot overflow its 64.
        if (value > 0xFFFFFFFFLL) return Fail(error, file, lineNo, "number too large");
        ++i;
      }
      // Catches 0x with nothing usable after it.
      if (i == digitsStart) return Fail(error, file, lineNo, "malformed number");
      while (i < line.size() && (line[i] == 'L' || line[i] == 'l' || line[i] == 'U' || line[i] == 'u')) ++i;
      if (i < line.size() && IsIdentChar(line[i]))
        return Fail(error, file, lineNo, "malformed number '" + line.substr(b, i + 1 - b) + "'");
      token.kind = Token::kNumber;
      token.number = value;
      token.text = line.substr(b, i - b);
    } else if (std::string(",|(){}+-~").find(c) != std::string::npos) {
      token.kind = Token::kPunct;
      token.text = std::string(1, c);
      ++i;
    } else {
      return Fail(error, file, lineNo, std::string("unexpected character '") + c + "'");
    }
    out->push_back(token);
  }
  return true;
}

// Depth 0 marks the outermost file, the one that ends the list with a kEnd token.
bool Preprocessor::Run(const std::string& path, std::vector<Token>* out, Diagnostic* error) {
  std::string text;
  if (!ReadWholeFile(path, &text)) return Fail(error, path, 0, "cannot read the file");
  return RunFile(path, text, 0, out, error);
}

// The including file's own directory comes first, then includeDirs in the given order; the first
// regular file wins. An empty result means not found.
std::string Preprocessor::FindInclude(const std::string& name, const std::string& fromFile) const {
  namespace fs = std::filesystem;
  std::vector<fs::path> places;
  places.push_back(fs::path(fromFile).parent_path() / name);
  for (const std::string& dir : options_.includeDirs) places.push_back(fs::path(dir) / name);
  for (const fs::path& p : places) {
    // The error code overload does not throw, so a place that cannot be examined is passed over.
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

// Replaces a macro name by its body, and names inside the body in turn. Bodies are stored
// unexpanded, so they may use macros defined later, as long as these exist at the point of use.
bool Preprocessor::Expand(const Token& token, std::vector<Token>* out, std::set<std::string>* active,
                          Diagnostic* error) {
  if (token.kind != Token::kIdent) {
    out->push_back(token);
    return true;
  }
  auto it = macros_.find(token.text);
  // A name already being expanded is passed through as an ordinary identifier. With A defined as B
  // and B as A, a use of A ends as the token A and does not recurse forever.
  if (it == macros_.end() || active->count(token.text)) {
    out->push_back(token);
    return true;
  }
  active->insert(token.text);
  // A copy, because the position is changed for this use and the stored body must keep its own.
  for (Token body : it->second) {
    body.file = token.file;  // errors point at the use
    body.line = token.line;
    if (!Expand(body, out, active, error)) return false;
  }
  // Released again so that a second use on the same line is expanded too.
  active->erase(token.text);
  return true;
}

bool Preprocessor::RunFile(const std::string& path, const std::string& text, int depth,
                           std::vector<Token>* out, Diagnostic* error) {
  // Also ends the recursion of a file that includes itself without a guard.
  if (depth > 16) return Fail(error, path, 0, "#include nested too deeply");
  // Conditional state: each level says whether its lines are taken, and
  // whether #else was seen.
  struct Level {
    // Whether the lines around this level were taken. #else needs it, or the second branch of a
    // block inside skipped text would come to life.
    bool parentTaking;
    bool taking;
    bool sawElse;
    int line;
  };
  // Local to this call, so each file has to close its own conditionals.
  std::vector<Level> levels;
  auto taking = [&] { return levels.empty() || levels.back().taking; };

  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  bool inComment = false;
  while (std::getline(in, raw)) {
    ++lineNo;
    // Joined continuation lines count as the line they start on.
    int startLine = lineNo;
    while (!raw.empty() && (raw.back() == '\r')) raw.pop_back();
    // Joined before anything else looks at the line, so directives, strings and macro bodies can
    // all span several lines. A backslash on the last line of the file is simply dropped.
    while (!raw.empty() && raw.back() == '\\') {
      raw.pop_back();
      std::string next;
      if (!std::getline(in, next)) break;
      ++lineNo;
      while (!next.empty() && next.back() == '\r') next.pop_back();
      raw += next;
    }
    std::string trimmed = Trim(raw);
    // Inside a block comment a # line is ordinary comment text.
    if (!inComment && !trimmed.empty() && trimmed[0] == '#') {
      std::string rest = Trim(trimmed.substr(1));
      std::size_t nameEnd = 0;
      while (nameEnd < rest.size() && IsIdentChar(rest[nameEnd])) ++nameEnd;
      std::string directive = rest.substr(0, nameEnd);
      std::string arg = Trim(rest.substr(nameEnd));
      // Drop a trailing // comment from the argument.
      std::size_t slashes = arg.find("//");
      // With a quote in the argument the slashes may be part of a string, so they stay. For
      // #define, TokenizeLine then drops a real comment.
      if (slashes != std::string::npos && arg.find('"') == std::string::npos) arg = Trim(arg.substr(0, slashes));
      if (directive == "ifdef" || directive == "ifndef") {
        bool defined = macros_.count(arg) > 0;
        bool cond = directive == "ifdef" ? defined : !defined;
        // Pushed in skipped text as well, so that each #endif closes its own level. Such a level
        // is never taken, whatever its condition.
        levels.push_back({taking(), taking() && cond, false, startLine});
      } else if (directive == "else") {
        if (levels.empty() || levels.back().sawElse) return Fail(error, path, startLine, "#else without #ifdef");
        levels.back().sawElse = true;
        // Takes the second branch only if the first was not taken and the surrounding lines are.
        levels.back().taking = levels.back().parentTaking && !levels.back().taking;
      } else if (directive == "endif") {
        if (levels.empty()) return Fail(error, path, startLine, "#endif without #ifdef");
        levels.pop_back();
      } else if (!taking()) {
        // Skipped lines may hold any directive.
      } else if (directive == "include") {
        std::string name;
        if (arg.size() >= 2 && ((arg.front() == '"' && arg.back() == '"') || (arg.front() == '<' && arg.back() == '>')))
          name = arg.substr(1, arg.size() - 2);
        if (name.empty()) return Fail(error, path, startLine, "#include needs \"file\"");
        std::string found = FindInclude(name, path);
        if (found.empty()) return Fail(error, path, startLine, "cannot find include file \"" + name + "\"");
        std::string included;
        if (!ReadWholeFile(found, &included)) return Fail(error, path, startLine, "cannot read \"" + found + "\"");
        // The included tokens land in out at this very point, before those of the lines that
        // follow. Macros they define stay defined after the return.
        if (!RunFile(found, included, depth + 1, out, error)) return false;
      } else if (directive == "define") {
        std::size_t e = 0;
        while (e < arg.size() && IsIdentChar(arg[e])) ++e;
        std::string name = arg.substr(0, e);
        if (name.empty() || !IsIdentStart(name[0])) return Fail(error, path, startLine, "#define needs a name");
        // Only a parenthesis directly after the name means parameters. In #define A (1) a space
        // comes first, so (1) is the body.
        if (e < arg.size() && arg[e] == '(')
          return Fail(error, path, startLine, "macros with parameters are not supported (" + name + ")");
        std::vector<Token> body;
        bool bodyComment = false;
        if (!TokenizeLine(arg.substr(e), path, startLine, &bodyComment, &body, error)) return false;
        // A later definition replaces an earlier one without complaint. An empty body is allowed:
        // the name then vanishes where it is used but still counts for #ifdef.
        macros_[name] = body;
      } else if (directive == "undef") {
        macros_.erase(arg);
      } else if (directive == "pragma") {
        // #pragma once and code pages: nothing to do.
      } else if (directive == "error") {
        return Fail(error, path, startLine, "#error " + arg);
      } else {
        return Fail(error, path, startLine, "unsupported directive #" + directive);
      }
      continue;
    }
    // Skipped text is not even tokenized, so it may hold characters that the lexer would refuse.
    if (!taking()) continue;
    std::vector<Token> lineTokens;
    if (!TokenizeLine(raw, path, startLine, &inComment, &lineTokens, error)) return false;
    std::set<std::string> active;
    for (const Token& t : lineTokens)
      if (!Expand(t, out, &active, error)) return false;
  }
  // Reports the line of the innermost #ifdef left open, not the end of the file.
  if (!levels.empty()) return Fail(error, path, levels.back().line, "#ifdef without #endif");
  // Only the outermost file adds the end token; one from an include would cut the list short.
  if (depth == 0) {
    Token end;
    end.kind = Token::kEnd;
    end.file = path;
    end.line = lineNo;
    out->push_back(end);
  }
  return true;
}

std::string Diagnostic::ToString() const {
  return file + ":" + std::to_string(line) + ": error: " + message;
}

}  // namespace rc
