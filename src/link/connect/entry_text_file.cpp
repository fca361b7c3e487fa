/*
 * Reads and writes share one byte buffer, and the constructor fixes the direction: a read in write
 * mode answers false, a write in read mode is dropped.
 */
#include "link/connect/entry_text_file.h"

bool CEntryTextFile::ReadLine(std::string& line) {
  line.clear();
  if (!m_bReading || m_nPos >= m_strBytes.size()) return false;
  const size_t lf = m_strBytes.find('\n', m_nPos);
  if (lf == std::string::npos) {
    line.assign(m_strBytes, m_nPos, std::string::npos);
    m_nPos = m_strBytes.size();
    return true;
  }
  size_t end = lf;
  // The bound keeps the look-back inside this line when the LF stands right at m_nPos.
  if (end > m_nPos && m_strBytes[end - 1] == '\r') --end;
  line.assign(m_strBytes, m_nPos, end - m_nPos);
  m_nPos = lf + 1;
  return true;
}

void CEntryTextFile::WriteLine(std::string_view line) {
  if (m_bReading) return;
  for (char c : line) {
    if (c == '\n')
      m_strBytes += "\\n";
    else
      m_strBytes += c;
  }
  m_strBytes += "\r\n";
}
