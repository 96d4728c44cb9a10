/*
 * Works on a FAT directory entry in its raw bytes, and turns names between text and the
 * blank-padded 11-byte form, eight for the base and three for the extension. Getters and setters
 * go straight to raw, so there is no decoded copy to keep in step. ToShortName and ToLabel check
 * text and build the array; SetShortName stores its array unchecked.
 */
#include "host/dos/kinds/fat_image/fat/dir_entry.h"

#include <cstring>

#include "host/dos/kinds/fat_image/fat/little_endian.h"

namespace host::dos::fat {
namespace {

bool IsNameChar(unsigned char c) {
  if (c >= 0x80) return true;  // code-page letters
  if (c <= ' ') return false;
  // strchr would also match a NUL, at the string's end, but the blank check above has already
  // refused it.
  return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::uint16_t DirEntry::time() const { return Get16(&raw[22]); }
std::uint16_t DirEntry::date() const { return Get16(&raw[24]); }
void DirEntry::set_stamp(std::uint16_t time, std::uint16_t date) {
  Put16(&raw[22], time);
  Put16(&raw[24], date);
}
std::uint16_t DirEntry::cluster() const { return Get16(&raw[26]); }
void DirEntry::set_cluster(std::uint16_t value) { Put16(&raw[26], value); }
std::uint32_t DirEntry::size() const { return Get32(&raw[28]); }
void DirEntry::set_size(std::uint32_t value) { Put32(&raw[28], value); }

std::array<char, 11> DirEntry::ShortName() const {
  std::array<char, 11> name;
  std::memcpy(name.data(), raw.data(), 11);
  if (raw[0] == 0x05) name[0] = static_cast<char>(0xE5);
  return name;
}

void DirEntry::SetShortName(const std::array<char, 11>& name) {
  std::memcpy(raw.data(), name.data(), 11);
  // A first byte of 0xE5 marks a deleted entry in FAT, so it is stored as 0x05; ShortName turns it
  // back.
  if (raw[0] == 0xE5) raw[0] = 0x05;
}

std::string DirEntry::NameText() const {
  std::array<char, 11> name = ShortName();
  if (IsVolumeLabel()) {
    std::string label(name.data(), 11);
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label;
  }
  std::string text;
  for (int i = 0; i < 8 && name[i] != ' '; i++) text += name[i];
  if (name[8] != ' ') {
    text += '.';
    for (int i = 8; i < 11 && name[i] != ' '; i++) text += name[i];
  }
  return text;
}

std::uint8_t DirEntry::ShortNameChecksum() const {
  std::uint8_t sum = 0;
  // Rotates the 8-bit sum right by one, then adds the next raw byte: 0x01 becomes 0x80 before the
  // addition.
  for (int i = 0; i < 11; i++) sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + raw[i]);
  return sum;
}

bool ToShortName(std::string_view text, std::array<char, 11>* out) {
  out->fill(' ');
  std::size_t dot = text.find('.');
  std::string_view base = text.substr(0, dot);
  // Only the first dot splits: in "A.B.C" the second lands in the extension, where IsNameChar
  // refuses it. "README." passes with a blank extension, ".TXT" fails on its empty base.
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  for (std::size_t i = 0; i < base.size(); i++) {
    if (!IsNameChar(static_cast<unsigned char>(base[i]))) return false;
    (*out)[i] = Upper(base[i]);
  }
  for (std::size_t i = 0; i < ext.size(); i++) {
    if (!IsNameChar(static_cast<unsigned char>(ext[i]))) return false;
    (*out)[8 + i] = Upper(ext[i]);
  }
  return true;
}

bool ToLabel(std::string_view text, std::array<char, 11>* out) {
  out->fill(' ');
  if (text.size() > 11) return false;
  for (std::size_t i = 0; i < text.size(); i++) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != ' ' && !IsNameChar(c)) return false;
    (*out)[i] = Upper(text[i]);
  }
  // Checked last, so *out can be filled even when the result is false.
  return !text.empty() && text[0] != ' ';
}

}  // namespace host::dos::fat
