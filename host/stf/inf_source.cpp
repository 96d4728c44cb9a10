/*
 * Turns the text of an INF into an InfSource, or refuses it whole with one reason. ReadInf fetches
 * the bytes through the DOS layer and gives them to ParseInf, which runs a Parser over a local
 * InfSource and moves it to the caller only on success. Parser::Run cuts the text into lines, and
 * Line passes them to Header, DiskLine or FileLine by their first character and the section last
 * opened. The disk ids on file lines are looked up at the end, in Finish, so [disks] may stand
 * before or after the sections that use it.
 */
#include "host/stf/inf_source.h"

#include <memory>
#include <set>

#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_paths.h"

namespace host::stf {

const InfDisk* InfSource::FindDisk(std::string_view id) const {
  for (const InfDisk& disk : disks) {
    if (dos::EqualFolded(disk.id, id)) return &disk;
  }
  return nullptr;
}

const InfSection* InfSource::FindSection(std::string_view name) const {
  for (const InfSection& section : sections) {
    if (dos::EqualFolded(section.name, name)) return &section;
  }
  return nullptr;
}

namespace {

constexpr char kCtrlZ = 0x1a;
constexpr std::string_view kDisksSection = "disks";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsIdChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// The caller sets the limit: kInfMaxSectionName for section names, 8 for disk ids. An empty text
// is refused, so "[]" and "= DIR" fail here.
bool IsIdentifier(std::string_view s, std::size_t maxLength) {
  if (s.empty() || s.size() > maxLength) return false;
  for (char c : s) {
    if (!IsIdChar(c)) return false;
  }
  return true;
}

bool StartsFolded(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && dos::EqualFolded(s.substr(0, prefix.size()), prefix);
}

// A volume label as DOS stores one: 1 to 11 characters, none of those a
// label cannot hold (blanks inside are allowed, the ends are trimmed).
bool IsVolumeLabel(std::string_view s) {
  if (s.empty() || s.size() > 11) return false;
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f || std::string_view("\"*?/\\|.,;:+=<>[]").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Splits at commas that are not inside double quotes.
std::vector<std::string_view> SplitFields(std::string_view s) {
  // The result has at least one field, since the text after the last comma is pushed even when
  // empty; DiskLine relies on this for fields[0]. The fields are views into the line, not copies.
  // A quote that is never closed makes the rest of the line one field.
  std::vector<std::string_view> fields;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == ',' && !quoted) {
      fields.push_back(Trim(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  fields.push_back(Trim(s.substr(start)));
  return fields;
}

class Parser {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 public:
  Parser(InfSource* out, std::string* reason) : out_(out), reason_(reason) {}

  bool Run(std::string_view text) {
    if (text.size() > kInfMaxBytes) return Fail(0, "the file is too large");
    // The cut has to come before the lines are checked, because Line would refuse the mark itself
    // as binary data.
    const std::size_t eof = text.find(kCtrlZ);  // a DOS editor's end-of-file mark
    if (eof != std::string_view::npos) text = text.substr(0, eof);
    int number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view line = text.substr(pos, end - pos);
      ++number;
      if (!Line(number, line)) return false;
      pos = end;
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return Finish();
  }

 private:
  bool Fail(int line, const std::string& why) {
    if (reason_) *reason_ = line > 0 ? "line " + std::to_string(line) + ": " + why : why;
    return false;
  }

  bool Line(int number, std::string_view line) {
    // Both checks come before the trim and the comment test, so they hold for comment lines and
    // outer blanks too.
    if (line.size() > kInfMaxLine) return Fail(number, "the line is longer than 255 characters");
    for (unsigned char c : line) {
      if (c < 0x20 && c != '\t') return Fail(number, "binary data (not a text file)");
    }
    line = Trim(line);
    if (line.empty() || line.front() == ';') return true;
    if (line.front() == '[') return Header(number, line);
    if (inDisks_) return DiskLine(number, line);
    if (current_ == kNone) return Fail(number, "text before the first section");
    return FileLine(number, line);
  }

  bool Header(int number, std::string_view line) {
    // This also guards the substr below: a line that is just "[" fails here, so its length minus 2
    // cannot wrap.
    if (line.back() != ']') return Fail(number, "a section header must end with ]");
    const std::string_view name = Trim(line.substr(1, line.size() - 2));
    if (!IsIdentifier(name, kInfMaxSectionName)) {
      return Fail(number, "bad section name (1-13 letters, digits, '_' or '-')");
    }
    if (dos::EqualFolded(name, kDisksSection)) {
      if (sawDisks_) return Fail(number, "a second [disks] section");
      sawDisks_ = true;
      inDisks_ = true;
      current_ = kNone;
      return true;
    }
    if (!sectionNames_.insert(dos::FoldName(name)).second) return Fail(number, "section [" + std::string(name) + "] appears twice");
    inDisks_ = false;
    out_->sections.push_back(InfSection{std::string(name), {}});
    // An index is kept rather than a pointer, because a later push_back may move the sections.
    current_ = out_->sections.size() - 1;
    return true;
  }

  bool DiskLine(int number, std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return Fail(number, "a disk line is: id = directory, \"label\"");
    const std::string_view id = Trim(line.substr(0, eq));
    if (!IsIdentifier(id, 8)) return Fail(number, "bad disk id (1-8 letters, digits, '_' or '-')");
    if (!diskIds_.insert(dos::FoldName(id)).second) return Fail(number, "disk " + std::string(id) + " is described twice");
    std::vector<std::string_view> fields = SplitFields(line.substr(eq + 1));
    InfDisk disk;
    // volume= and tag= follow the directory and the label.
    while (fields.size() > 1) {
      // Fields are taken off the back until one is neither volume= nor tag=. For `., "Disk 3",
      // volume=ZKDISK3, tag=DISK3.TAG` the tag goes first, then the volume, and the directory and
      // label remain. The first field is never taken, so fields[0] is still the directory
      // afterwards.
      const std::string_view field = fields.back();
      std::string* value = nullptr;
      std::string_view text;
      if (StartsFolded(field, "volume=")) {
        value = &disk.volume;
        text = Trim(field.substr(7));
      } else if (StartsFolded(field, "tag=")) {
        value = &disk.tag;
        text = Trim(field.substr(4));
      } else {
        break;
      }
      if (!value->empty()) return Fail(number, "\"" + std::string(field) + "\" repeats a field");
      if (value == &disk.volume && !IsVolumeLabel(text)) {
        return Fail(number, "volume label \"" + std::string(text) +
                                "\" is not 1-11 characters a label may hold (no \" * ? / \\ | . , ; : + = < > [ ])");
      }
      if (value == &disk.tag && !dos::IsValidDosName(dos::FoldName(text))) {
        return Fail(number, "tag file \"" + std::string(text) + "\" is not an 8.3 name at the root of the disk");
      }
      *value = std::string(text);
      fields.pop_back();
    }
    if (fields.size() > 2) return Fail(number, "a disk line is: id = directory, \"label\"[, volume=label][, tag=file]");
    disk.id = std::string(id);
    const std::string_view dir = fields[0];
    if (dir != ".") {
      std::string why;
      if (!dos::IsRelativeDosPath(dir, &why) || dir.size() > kInfMaxRelativePath) {
        // Sets the text when the path is well formed but too long, and takes precedence when both
        // tests fail. The next line rewords a fault that speaks of a destination, since this path
        // lies below the source directory.
        if (dir.size() > kInfMaxRelativePath) why = "is too long";
        if (why == "leaves the destination") why = "leaves the source directory";
        return Fail(number, "disk directory \"" + std::string(dir) + "\" " + why);
      }
      disk.directory = std::string(dir);
    }
    if (fields.size() == 2) {
      const std::string_view label = fields[1];
      // The size test stops a single quote character from counting as both the opening and the
      // closing one. A label of "" passes and is stored empty.
      if (label.size() < 2 || label.front() != '"' || label.back() != '"' ||
          label.substr(1, label.size() - 2).find('"') != std::string_view::npos) {
        return Fail(number, "a disk label is a text in double quotes");
      }
      disk.label = std::string(label.substr(1, label.size() - 2));
    } else {
      disk.label = "Disk " + disk.id;
    }
    out_->disks.push_back(std::move(disk));
    return true;
  }

  bool CheckName(int number, const char* what, std::string_view name) {
    std::string why;
    if (!dos::IsRelativeDosPath(name, &why)) {
      return Fail(number, std::string(what) + " \"" + std::string(name) + "\" " + why);
    }
    if (name.size() > kInfMaxRelativePath) {
      return Fail(number, std::string(what) + " \"" + std::string(name) + "\" is too long");
    }
    return true;
  }

  bool FileLine(int number, std::string_view line) {
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.size() < 2) {
      return Fail(number, "a file line is: disk, name[, dir=subdirectory][, from=name on the disk][, size=bytes]");
    }
    InfFile file;
    file.line = number;
    if (!IsIdentifier(fields[0], 8)) return Fail(number, "bad disk id \"" + std::string(fields[0]) + "\"");
    file.disk = std::string(fields[0]);
    if (!CheckName(number, "name", fields[1])) return false;
    std::string name(fields[1]);
    std::string dir;
    bool sawDir = false, sawFrom = false;
    for (std::size_t i = 2; i < fields.size(); ++i) {
      const std::string_view field = fields[i];
      // The "saw" test is part of the condition, so a second dir= matches no branch and ends in
      // the message for unknown or repeated fields; from= and size= work the same way.
      if (field.substr(0, 4) == "dir=" && !sawDir) {
        sawDir = true;
        dir = std::string(Trim(field.substr(4)));
        if (!CheckName(number, "subdirectory", dir)) return false;
      } else if (field.substr(0, 5) == "from=" && !sawFrom) {
        sawFrom = true;
        file.source = std::string(Trim(field.substr(5)));
        if (!CheckName(number, "distribution name", file.source)) return false;
      } else if (field.substr(0, 5) == "size=" && !file.size) {
        const std::string_view digits = Trim(field.substr(5));
        std::uint64_t value = 0;
        // Ten digits at most keep the 64-bit value from overflowing: 9999999999 still fits, and
        // the test below then refuses whatever is above 4294967295. Leading zeros count towards
        // the ten.
        bool ok = !digits.empty() && digits.size() <= 10;
        for (char c : digits) {
          ok = ok && c >= '0' && c <= '9';
          if (ok) value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (!ok || value > UINT32_MAX) {
          return Fail(number, "size \"" + std::string(digits) + "\" is not a length in bytes (0 to 4294967295)");
        }
        file.size = static_cast<std::uint32_t>(value);
      } else {
        return Fail(number, "unknown or repeated field \"" + std::string(field) + "\"");
      }
    }
    // `2, PIC1.ZKG, dir=SAMPLES` gives the destination SAMPLES\PIC1.ZKG and the source PIC1.ZKG:
    // dir= changes where the file goes, not where it is read from.
    file.destination = dir.empty() ? name : dir + "\\" + name;
    // Each part has passed the limit of 64 on its own, but joined they can reach 129.
    if (file.destination.size() > kInfMaxRelativePath) return Fail(number, "the destination name is too long");
    if (file.source.empty()) file.source = name;
    out_->sections[current_].files.push_back(std::move(file));
    return true;
  }

  // Runs once the last line is read. A text with only comments or a [disks] section is refused; a
  // component section without files is accepted.
  bool Finish() {
    if (out_->sections.empty()) return Fail(0, "no component sections (empty or not an INF file)");
    for (const InfSection& section : out_->sections) {
      for (const InfFile& file : section.files) {
        if (diskIds_.count(dos::FoldName(file.disk)) == 0) {
          return Fail(file.line, "unknown disk \"" + file.disk + "\" (not in [disks])");
        }
      }
    }
    return true;
  }

  InfSource* out_;
  std::string* reason_;
  // Index in out_->sections of the section that takes file lines; kNone before the first header
  // and inside [disks].
  std::size_t current_ = kNone;
  std::set<std::string> sectionNames_;
  std::set<std::string> diskIds_;
  bool inDisks_ = false;
  bool sawDisks_ = false;
};

}  // namespace

bool ParseInf(std::string_view text, InfSource* out, std::string* reason) {
  InfSource parsed;
  Parser parser(&parsed, reason);
  if (!parser.Run(text)) return false;
  *out = std::move(parsed);
  return true;
}

bool ReadInf(const std::string& dosPath, InfSource* out, std::string* reason) {
  dos::Dos& dos = dos::System();
  int handle = -1;
  int err = dos.Open(dosPath.c_str(), dos::kOpenRead, &handle);
  if (err != dos::kDosOk) {
    if (reason) *reason = "cannot open " + dosPath + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  std::int32_t length = 0;
  err = dos.FileLength(handle, &length);
  // Tested before the buffer is sized, so an oversized file costs no memory. A file of exactly
  // 1048576 bytes is still accepted.
  if (err == dos::kDosOk && (length < 0 || static_cast<std::size_t>(length) > kInfMaxBytes)) {
    dos.Close(handle);
    if (reason) *reason = dosPath + ": the file is too large";
    return false;
  }
  std::string text;
  // An error from FileLength skips the read and falls through to the shared close and message
  // below.
  if (err == dos::kDosOk) {
    text.resize(static_cast<std::size_t>(length));
    std::uint32_t done = 0;
    if (length > 0) err = dos.Read(handle, text.data(), static_cast<std::uint32_t>(length), &done);
    // A read that ends early without an error counts as a read fault; otherwise the zero bytes
    // left by resize would reach the parser as text.
    if (err == dos::kDosOk && done != static_cast<std::uint32_t>(length)) err = dos::kDosReadFault;
  }
  dos.Close(handle);
  if (err != dos::kDosOk) {
    if (reason) *reason = "cannot read " + dosPath + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  std::string why;
  if (!ParseInf(text, out, &why)) {
    if (reason) *reason = dosPath + ": " + why;
    return false;
  }
  return true;
}

}  // namespace host::stf
