// Tokens of .rc text after preprocessing: #include, #define (object-like),
// #undef, #ifdef, #ifndef, #else, #endif and #pragma are handled here, and
// defined names are replaced by what they stand for.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/rc/rc_compiler.h"

namespace rc {

struct Token {
  enum Kind { kIdent, kNumber, kString, kPunct, kEnd };
  Kind kind = kEnd;
  std::string text;         // identifier, string contents, or punctuation
  std::int64_t number = 0;  // kNumber
  std::string file;
  int line = 0;
};

class Preprocessor {
 public:
  explicit Preprocessor(const CompileOptions& options) : options_(options) {}
  // Appends the tokens of the file to `out`. False with the error.
  bool Run(const std::string& path, std::vector<Token>* out, Diagnostic* error);

 private:
  bool RunFile(const std::string& path, const std::string& text, int depth, std::vector<Token>* out,
               Diagnostic* error);
  bool Expand(const Token& token, std::vector<Token>* out, std::set<std::string>* active,
              Diagnostic* error);
  std::string FindInclude(const std::string& name, const std::string& fromFile) const;

  const CompileOptions& options_;
  std::map<std::string, std::vector<Token>> macros_;
};

// Splits one logical line into tokens. `inComment` carries a /* comment
// across lines. False with the error (an unterminated string, a stray
// character).
bool TokenizeLine(const std::string& line, const std::string& file, int lineNo, bool* inComment,
                  std::vector<Token>* out, Diagnostic* error);

}  // namespace rc
