/*
 * Cuts a text at its first separator; Tail builds on Head and Rest, so for "a,b,c" the head "a"
 * makes Rest skip two characters and give "b,c", while without a separator nothing is left.
 */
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

int32_t LeadingDecimal(std::string_view text) { return AtoiC(text); }
