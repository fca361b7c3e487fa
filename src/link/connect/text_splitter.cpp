#include "link/connect/text_splitter.h"

#include "platform/format.h"

const std::string& CTextSplitter::Head(char separator) {
  const size_t at = m_strSource.find(separator);
  m_strResult = at == std::string::npos ? m_strSource : m_strSource.substr(0, at);
  return m_strResult;
}

const std::string& CTextSplitter::Rest(const CTextSplitter& other) {
  const size_t skip = other.m_strSource.size() + 1;
  m_strResult = skip < m_strSource.size() ? m_strSource.substr(skip) : std::string();
  return m_strResult;
}

const std::string& CTextSplitter::Tail(char separator) {
  CTextSplitter head(Head(separator));
  return Rest(head);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

int32_t LeadingDecimal(std::string_view text) { return AtoiC(text); }
