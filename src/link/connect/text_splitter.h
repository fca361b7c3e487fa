// The small text splitter the connection-entry readers use: a source text
// cut at the first separator into what stands before it and what follows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/trim.h"  // EqualNoCase

class CTextSplitter {
 public:
  CTextSplitter() = default;
  explicit CTextSplitter(std::string source) : m_strSource(std::move(source)) {}

  // The source up to the first separator, or the whole source when there is
  // none. Also kept as the result.
  const std::string& Head(char separator);
  // The source after as many characters as `other`'s source has, plus one
  // (the separator); empty when nothing is left. Also kept as the result.
  const std::string& Rest(const CTextSplitter& other);
  // The source after the first separator; empty when there is none.
  const std::string& Tail(char separator);

  const std::string& GetSource() const { return m_strSource; }
  void SetSource(std::string source) { m_strSource = std::move(source); }
  const std::string& GetResult() const { return m_strResult; }

 private:
  std::string m_strSource;
  std::string m_strResult;
};

// The leading decimal value of a text: leading white space and a sign, the
// digits up to the first other character, 0 when there are none; clamped to
// 32 bits.
int32_t LeadingDecimal(std::string_view text);
