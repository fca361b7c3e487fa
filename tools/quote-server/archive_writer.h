// The class library's archive encoding, as the server writes its binary
// files (object pages, the tab file of the warrant layout).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "text.h"

namespace qs {

// The class library's archive encoding, writing only: little-endian
// numbers, counted strings, and object tags that number classes and objects
// in one sequence from 1.
class ArchiveWriter {
 public:
  void Word(std::uint16_t v) { Little(v, 2); }
  void Dword(std::uint32_t v) { Little(v, 4); }
  void Int(std::int32_t v) { Little(static_cast<std::uint32_t>(v), 4); }
  void Short(std::int16_t v) { Little(static_cast<std::uint16_t>(v), 2); }
  void Float(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Little(bits, 4);
  }
  void Double(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Little(bits, 8);
  }
  void Bytes(std::string_view b) { out_ += b; }
  void Zeros(std::size_t n) { out_.append(n, '\0'); }
  // Length 0-254 in a byte, else 0xFF and a word, else 0xFFFF and a dword.
  void String(std::string_view s) {
    if (s.size() < 0xFF) {
      out_ += static_cast<char>(s.size());
    } else if (s.size() < 0xFFFE) {
      out_ += '\xFF';
      Word(static_cast<std::uint16_t>(s.size()));
    } else {
      Word(0xFFFF);
      out_ += '\xFF';
      Dword(static_cast<std::uint32_t>(s.size()));
    }
    out_ += s;
  }
  // A text written without a length, ended by a line feed.
  void Line(std::string_view s) {
    out_ += s;
    out_ += '\n';
  }
  // A GUID written as its structure lies in memory: the first three groups
  // little-endian, the last eight bytes as they stand.
  void Guid(std::string_view text) {
    std::string hex;
    for (char c : text)
      if (c != '-') hex += c;
    const std::string b = FromHex(hex);
    for (int i : {3, 2, 1, 0, 5, 4, 7, 6}) out_ += b[static_cast<std::size_t>(i)];
    out_ += b.substr(8, 8);
  }
  void Count(std::size_t n) {
    if (n < 0xFFFF) {
      Word(static_cast<std::uint16_t>(n));
    } else {
      Word(0xFFFF);
      Dword(static_cast<std::uint32_t>(n));
    }
  }
  // The tag in front of a new object of `className` (schema 0).
  void ObjectTag(const std::string& className) {
    const auto known = classes_.find(className);
    if (known != classes_.end()) {
      Word(static_cast<std::uint16_t>(0x8000 | known->second));
    } else {
      Word(0xFFFF);
      Word(0);
      Word(static_cast<std::uint16_t>(className.size()));
      out_ += className;
      classes_[className] = next_++;
    }
    ++next_;  // the object's own index
  }
  std::string Take() { return std::move(out_); }

 private:
  void Little(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  std::string out_;
  std::map<std::string, std::uint32_t> classes_;
  std::uint32_t next_ = 1;
};

}  // namespace qs
