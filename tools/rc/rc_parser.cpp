// The .rc grammar over preprocessed tokens: STRINGTABLE, DIALOG and ICON.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tools/rc/rc_compiler.h"
#include "tools/rc/rc_lexer.h"

namespace rc {
namespace {

// Style bits the control statements imply.
constexpr std::uint32_t kChild = 0x40000000u;
// Set by default on each control, but the STYLE part of a statement can take it off again with
// NOT, because Style starts from a base holding this bit.
constexpr std::uint32_t kVisible = 0x10000000u;
constexpr std::uint32_t kTabStop = 0x00010000u;
constexpr std::uint32_t kGroup = 0x00020000u;
constexpr std::uint32_t kBorder = 0x00800000u;
constexpr std::uint32_t kPopup = 0x80000000u;
constexpr std::uint32_t kSysMenu = 0x00080000u;
// Two bits, 0x00800000 and 0x00400000; the first is kBorder, so a captioned window also has the
// border bit.
constexpr std::uint32_t kCaption = 0x00C00000u;
// Tells the reader of a dialog template that a font size and name follow, so it must be set
// exactly when ParseDialog has a font name or the STYLE statement asks for it.
constexpr std::uint32_t kSetFont = 0x40u;
constexpr std::uint32_t kStaticIcon = 0x03u;

// One row of the control table. Keywords must be in upper case, since ParseControl upper-cases the
// source word and then compares exactly.
struct Statement {
  const char* keyword;
  const char* className;
  std::uint32_t style;  // besides WS_CHILD | WS_VISIBLE
  bool hasText;
};

// The control statements: their class and default style.
const Statement kStatements[] = {
    {"LTEXT", "STATIC", 0x00u | kGroup, true},
    {"CTEXT", "STATIC", 0x01u | kGroup, true},
    {"RTEXT", "STATIC", 0x02u | kGroup, true},
    {"PUSHBUTTON", "BUTTON", 0x00u | kTabStop, true},
    {"DEFPUSHBUTTON", "BUTTON", 0x01u | kTabStop, true},
    {"CHECKBOX", "BUTTON", 0x02u | kTabStop, true},
    {"AUTOCHECKBOX", "BUTTON", 0x03u | kTabStop, true},
    {"RADIOBUTTON", "BUTTON", 0x04u, true},
    {"AUTORADIOBUTTON", "BUTTON", 0x09u, true},
    {"GROUPBOX", "BUTTON", 0x07u, true},
    {"EDITTEXT", "EDIT", kBorder | kTabStop, false},
};

// Accepted after a resource type and dropped; nothing about them reaches the output.
const char* const kMemoryOptions[] = {"DISCARDABLE", "PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED", "PURE", "IMPURE"};

// The cast to unsigned char matters: toupper is undefined for negative values, which bytes above
// 0x7F have where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool SameName(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// Recursive descent over the token list. Each parsing method returns false once Fail has filled
// the error, and callers must return false at once so that the first error is the one reported.
// The token list must not be empty and must end with a kEnd token, because that is what stops the
// loops.
class Parser {
 public:
  Parser(const std::vector<Token>& tokens, Resources* out, Diagnostic* error)
      : tokens_(tokens), out_(out), error_(error) {}

  // STRINGTABLE and LANGUAGE open with their keyword, while the other resources open with a name
  // and then the type. The keywords are tested first, so a resource can bear one of those two
  // names only when it is quoted.
  bool Parse() {
    while (Peek().kind != Token::kEnd) {
      if (IsWord("STRINGTABLE")) {
        if (!ParseStringTable()) return false;
        continue;
      }
      if (IsWord("LANGUAGE")) {  // LANGUAGE a, b: one language only, nothing to keep
        Next();
        std::int64_t v;
        if (!Number(&v) || !Expect(",") || !Number(&v)) return false;
        continue;
      }
      Token name = Next();
      std::string resourceName;
      if (name.kind == Token::kIdent || name.kind == Token::kString) {
        resourceName = name.text;
      } else if (name.kind == Token::kNumber) {
        // A numeric name takes the usual "#" form: 101 DIALOG is stored as "#101" and clashes with
        // a dialog whose quoted name is "#101".
        resourceName = "#" + std::to_string(name.number);
      } else {
        return Fail(name, "expected a resource name, found '" + name.text + "'");
      }
      if (IsWord("DIALOG")) {
        Next();
        if (!ParseDialog(resourceName, name)) return false;
      } else if (IsWord("ICON")) {
        Next();
        if (!ParseIcon(resourceName, name)) return false;
      } else {
        return Fail(Peek(), "unknown resource type '" + Peek().text + "' for " + resourceName +
                                " (STRINGTABLE, DIALOG and ICON are supported)");
      }
    }
    // Tables may list ids in any order, so the merged list is sorted once here. Ids are unique by
    // now, which means the unstable sort still gives one fixed order.
    std::sort(out_->strings.begin(), out_->strings.end(),
              [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
    return true;
  }

 private:
  // Looking past the end gives the last token again, so callers need no bounds check of their own.
  const Token& Peek(int ahead = 0) const {
    std::size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
    return tokens_[i];
  }
  // Returns a copy and stays on the last token, so a method that consumes kEnd leaves it in place
  // for the next check to report.
  Token Next() {
    Token t = Peek();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  // The given word must be in upper case. Quoted strings do not match, so "BEGIN" in quotes is
  // text and not a keyword.
  bool IsWord(const char* word, int ahead = 0) const {
    return Peek(ahead).kind == Token::kIdent && Upper(Peek(ahead).text) == word;
  }
  bool IsPunct(const char* p) const { return Peek().kind == Token::kPunct && Peek().text == p; }

  // Returns false so that callers can report and leave in one statement. The position comes from
  // the given token, which is why callers save the token that best marks the fault before reading
  // on.
  bool Fail(const Token& at, const std::string& message) {
    error_->file = at.file;
    error_->line = at.line;
    error_->message = message;
    return false;
  }
  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Token::kEnd: return "the end of the file";
      case Token::kString: return "\"" + t.text + "\"";
      default: return "'" + t.text + "'";
    }
  }
  bool Expect(const char* punct) {
    if (IsPunct(punct)) {
      Next();
      return true;
    }
    return Fail(Peek(), std::string("expected '") + punct + "', found " + Describe(Peek()));
  }
  // Either opening form goes with either closing form, since AtEndWord does not know which one was
  // used here.
  bool Begin() {
    if (IsWord("BEGIN") || IsPunct("{")) {
      Next();
      return true;
    }
    return Fail(Peek(), "expected BEGIN, found " + Describe(Peek()));
  }
  bool AtEndWord() const { return IsWord("END") || IsPunct("}"); }
  void SkipMemoryOptions() {
    while (Peek().kind == Token::kIdent &&
           std::any_of(std::begin(kMemoryOptions), std::end(kMemoryOptions),
                       [&](const char* o) { return Upper(Peek().text) == o; }))
      Next();
  }

  // number := term { ('|' | '+' | '-') term }
  bool Number(std::int64_t* value) {
    if (!Term(value)) return false;
    // Operators run strictly left to right with equal rank, unlike C++: 1 | 1 + 1 is (1 | 1) + 1 =
    // 2, not 3. Parentheses, handled in Term, force another order.
    while (IsPunct("|") || IsPunct("+") || IsPunct("-")) {
      std::string op = Next().text;
      std::int64_t rhs;
      if (!Term(&rhs)) return false;
      if (op == "|") *value |= rhs;
      else if (op == "+") *value += rhs;
      else *value -= rhs;
    }
    return true;
  }
  // A sign or ~ binds to the one term after it, so -2 + 3 is 1. Parentheses lead back into Number.
  bool Term(std::int64_t* value) {
    const Token& t = Peek();
    if (t.kind == Token::kNumber) {
      *value = Next().number;
      return true;
    }
    if (IsPunct("-")) {
      Next();
      if (!Term(value)) return false;
      *value = -*value;
      return true;
    }
    // The result is kept to 32 bits so that it works as a style mask: ~1 gives 0xFFFFFFFE, not the
    // 64-bit value -2.
    if (IsPunct("~")) {
      Next();
      if (!Term(value)) return false;
      *value = ~*value & 0xFFFFFFFFLL;
      return true;
    }
    if (IsPunct("(")) {
      Next();
      if (!Number(value)) return false;
      return Expect(")");
    }
    // Defined names have been replaced before parsing, so an identifier here has no value.
    if (t.kind == Token::kIdent) return Fail(t, "undefined name '" + t.text + "'");
    return Fail(t, "expected a number, found " + Describe(t));
  }
  // A style: bits OR'ed onto `base`, NOT clearing them.
  bool Style(std::uint32_t base, std::uint32_t* style) {
    // Worked on a local, so the target keeps its old value if a term fails. From base 0x50020000,
    // the text NOT 0x00020000 | 0x00800000 first clears to 0x50000000 and then sets to 0x50800000.
    std::uint32_t value = base;
    while (true) {
      bool clear = false;
      if (IsWord("NOT")) {
        Next();
        clear = true;
      }
      std::int64_t bits;
      // Reads a Term and not a Number: Number would swallow the following | itself, and a later
      // NOT would then be refused as an undefined name. To clear several bits with one NOT, the
      // source needs parentheses.
      if (!Term(&bits)) return false;
      if (clear) value &= ~static_cast<std::uint32_t>(bits);
      else value |= static_cast<std::uint32_t>(bits);
      if (!IsPunct("|") && !IsPunct("+")) break;
      Next();
    }
    *style = value;
    return true;
  }
  // The arithmetic is done in 64 bits and narrowed only here, with no range check.
  bool Int(int* value) {
    std::int64_t v;
    if (!Number(&v)) return false;
    *value = static_cast<int>(v);
    return true;
  }
  bool String(std::string* text) {
    if (Peek().kind != Token::kString) return Fail(Peek(), "expected a string, found " + Describe(Peek()));
    *text = Next().text;
    return true;
  }
  // The && chain fixes the reading order, and the first failure stops it with its own error in
  // place.
  bool Rect(int* x, int* y, int* cx, int* cy) {
    return Int(x) && Expect(",") && Int(y) && Expect(",") && Int(cx) && Expect(",") && Int(cy);
  }

  bool ParseStringTable() {
    // Parse only looked at the STRINGTABLE word, so it is consumed here; for DIALOG and ICON,
    // Parse has already consumed the type word.
    Next();
    SkipMemoryOptions();
    if (!Begin()) return false;
    while (!AtEndWord()) {
      Token at = Peek();
      if (at.kind == Token::kEnd) return Fail(at, "STRINGTABLE without END");
      std::int64_t id;
      if (!Number(&id)) return false;
      // Must come before the cast to 16 bits below, where 65536 would turn into 0.
      if (id < 0 || id > 0xFFFF) return Fail(at, "string id " + std::to_string(id) + " out of range");
      // The comma between id and text is optional.
      if (IsPunct(",")) Next();
      std::string text;
      if (!String(&text)) return false;
      if (text.size() > kMaxStringLength)
        return Fail(at, "string " + std::to_string(id) + " has " + std::to_string(text.size()) +
                            " characters; the most is " + std::to_string(kMaxStringLength));
      // Looks through the entries of all tables so far, so an id repeated in a later STRINGTABLE
      // is caught too.
      for (const StringEntry& e : out_->strings)
        if (e.id == id) return Fail(at, "string " + std::to_string(id) + " defined twice");
      out_->strings.push_back({static_cast<std::uint16_t>(id), text});
    }
    Next();
    return true;
  }

  // The token at is the resource's name, used to place the duplicate error. The dialog is built in
  // a local and added only after its END, so a failed one is never stored.
  bool ParseDialog(const std::string& name, const Token& at) {
    for (const DialogEntry& d : out_->dialogs)
      if (SameName(d.name, name)) return Fail(at, "dialog " + name + " defined twice");
    SkipMemoryOptions();
    DialogEntry dialog;
    dialog.name = name;
    // The default for a dialog without STYLE, 0x80880000. CAPTION alone raises it to 0x80C80000,
    // and FONT then to 0x80C80040.
    dialog.style = kPopup | kBorder | kSysMenu;
    if (!Rect(&dialog.x, &dialog.y, &dialog.cx, &dialog.cy)) return false;
    bool styleGiven = false, captionGiven = false;
    // The statements may come in any order, and a repeated one overrides the earlier.
    while (!(IsWord("BEGIN") || IsPunct("{"))) {
      Token word = Peek();
      if (IsWord("STYLE")) {
        Next();
        // Base 0 makes STYLE replace the default outright instead of adding to it.
        if (!Style(0, &dialog.style)) return false;
        styleGiven = true;
      } else if (IsWord("EXSTYLE")) {
        Next();
        if (!Style(0, &dialog.exStyle)) return false;
      } else if (IsWord("CAPTION")) {
        Next();
        if (!String(&dialog.caption)) return false;
        captionGiven = true;
      } else if (IsWord("FONT")) {
        Next();
        if (!Int(&dialog.fontSize) || !Expect(",") || !String(&dialog.fontName)) return false;
      } else if (word.kind == Token::kEnd) {
        return Fail(word, "dialog " + name + " has no BEGIN");
      } else {
        return Fail(word, "unsupported dialog statement " + Describe(word));
      }
    }
    // Done after the loop so that the order of CAPTION and STYLE makes no difference. An explicit
    // STYLE is taken at its word and gets no caption bits added.
    if (captionGiven && !styleGiven) dialog.style |= kCaption;
    if (!dialog.fontName.empty()) dialog.style |= kSetFont;
    Next();  // BEGIN
    while (!AtEndWord()) {
      if (Peek().kind == Token::kEnd) return Fail(Peek(), "dialog " + name + " has no END");
      ControlEntry control;
      Token where = Peek();
      if (!ParseControl(&control)) return false;
      // Id -1 marks controls nobody needs to address, such as labels, so it may repeat.
      if (control.id != -1)
        for (const ControlEntry& c : dialog.controls)
          if (c.id == control.id)
            return Fail(where, "control id " + std::to_string(control.id) + " used twice in dialog " + name);
      dialog.controls.push_back(control);
    }
    Next();  // END
    out_->dialogs.push_back(dialog);
    return true;
  }

  // Handles three shapes: the general CONTROL with its class written out, ICON with optional size,
  // and the table-driven statements, whose class and style come from kStatements.
  bool ParseControl(ControlEntry* control) {
    Token word = Next();
    if (word.kind != Token::kIdent) return Fail(word, "expected a control statement, found " + Describe(word));
    std::string keyword = Upper(word.text);
    if (keyword == "CONTROL") {
      if (!String(&control->text) || !Expect(",") || !Int(&control->id) || !Expect(",")) return false;
      Token cls = Next();
      if (cls.kind != Token::kString && cls.kind != Token::kIdent)
        return Fail(cls, "expected a control class, found " + Describe(cls));
      // Upper-cased to match the class names in kStatements, so "button" is stored as "BUTTON".
      control->className = Upper(cls.text);
      if (!Expect(",") || !Style(kChild | kVisible, &control->style) || !Expect(",")) return false;
      if (!Rect(&control->x, &control->y, &control->cx, &control->cy)) return false;
      if (IsPunct(",")) {
        Next();
        if (!Style(0, &control->exStyle)) return false;
      }
      return true;
    }
    if (keyword == "ICON") {  // ICON name, id, x, y [, cx, cy [, style]]
      Token iconName = Next();
      if (iconName.kind != Token::kString && iconName.kind != Token::kIdent)
        return Fail(iconName, "expected an icon name, found " + Describe(iconName));
      // The text field holds the icon's resource name here, not words to display.
      control->text = iconName.text;
      control->className = "STATIC";
      if (!Expect(",") || !Int(&control->id) || !Expect(",") || !Int(&control->x) || !Expect(",") ||
          !Int(&control->y))
        return false;
      // The base is 0x50000003. A style given after the size is added to it, and one can be given
      // only if the size is there.
      std::uint32_t style = kChild | kVisible | kStaticIcon;
      if (IsPunct(",")) {
        Next();
        if (!Int(&control->cx) || !Expect(",") || !Int(&control->cy)) return false;
        if (IsPunct(",")) {
          Next();
          if (!Style(style, &style)) return false;
        }
      }
      control->style = style;
      return true;
    }
    const Statement* statement = nullptr;
    // The keywords in the table are distinct, so running on after a match cannot change the
    // result.
    for (const Statement& s : kStatements)
      if (keyword == s.keyword) statement = &s;
    if (!statement) return Fail(word, "unknown control statement " + word.text);
    control->className = statement->className;
    if (statement->hasText) {
      if (!String(&control->text) || !Expect(",")) return false;
    }
    if (!Int(&control->id) || !Expect(",") ||
        !Rect(&control->x, &control->y, &control->cx, &control->cy))
      return false;
    // For DEFPUSHBUTTON this is 0x40000000 | 0x10000000 | 0x00010001 = 0x50010001, to which an
    // optional style adds or from which NOT removes.
    control->style = kChild | kVisible | statement->style;
    if (IsPunct(",")) {
      Next();
      if (!Style(control->style, &control->style)) return false;
      // The extended style is the second optional field, so it can be given only after a normal
      // style.
      if (IsPunct(",")) {
        Next();
        if (!Style(0, &control->exStyle)) return false;
      }
    }
    return true;
  }

  bool ParseIcon(const std::string& name, const Token& at) {
    SkipMemoryOptions();
    Token file = Next();
    if (file.kind != Token::kString && file.kind != Token::kIdent)
      return Fail(file, "expected the icon's file name, found " + Describe(file));
    for (const IconEntry& i : out_->icons)
      if (SameName(i.name, name)) return Fail(at, "icon " + name + " defined twice");
    namespace fs = std::filesystem;
    // Relative to the directory of the file in which the resource name stands, not the include
    // directories. An absolute path in the source replaces the directory altogether.
    fs::path path = fs::path(at.file).parent_path() / file.text;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(file, "cannot read icon file \"" + path.string() + "\"");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An icon file: reserved 0, type 1, one or more directory entries.
    auto word = [&](std::size_t off) { return data[off] | (data[off + 1] << 8); };
    // The size test comes first because the words read here need six bytes. Each directory entry
    // takes 16 more: a file with two images must have at least 6 + 32 = 38 bytes.
    if (data.size() < 6 || word(0) != 0 || word(2) != 1 || word(4) == 0 ||
        data.size() < 6 + 16u * static_cast<unsigned>(word(4)))
      return Fail(file, "\"" + path.string() + "\" is not an icon file");
    out_->icons.push_back({name, data});
    return true;
  }

  // Held by reference, so the caller's vector must outlive the parser and stay unchanged.
  const std::vector<Token>& tokens_;
  std::size_t pos_ = 0;
  Resources* out_;
  Diagnostic* error_;
};

}  // namespace

// Old contents of out are dropped first. All preprocessing finishes before parsing starts, and
// after a parse error out can still hold the resources read before it, so use it only when this
// returns true.
bool CompileRcFile(const std::string& path, const CompileOptions& options, Resources* out,
                   Diagnostic* error) {
  *out = Resources{};
  Preprocessor pre(options);
  std::vector<Token> tokens;
  if (!pre.Run(path, &tokens, error)) return false;
  return Parser(tokens, out, error).Parse();
}

}  // namespace rc
