#include "history/news/news_record.h"

#include "platform/trim.h"

void CNewsRecord::SetSourceCode(std::string_view code) {
  code = code.substr(0, 6);
  const size_t nul = code.find('\0');
  if (nul != std::string_view::npos) code = code.substr(0, nul);
  m_strSource.assign(code);
}

void CNewsRecord::SetRelatedCodes(std::string_view codes) {
  while (!codes.empty() && IsBlank(codes.front())) codes.remove_prefix(1);
  while (!codes.empty() && IsBlank(codes.back())) codes.remove_suffix(1);
  m_strRelated.assign(codes);
}

void CNewsList::AddTail(std::unique_ptr<CNewsRecord> record) {
  if (record) m_records.push_back(std::move(record));
}

const CNewsRecord* CNewsList::GetAt(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_records[static_cast<size_t>(index)].get();
}
