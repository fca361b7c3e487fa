/*
 * Carries the export settings between the application settings and the text fields of a dialog.
 * FromSettings turns the stored numbers into texts, Check says which text cannot be stored, and
 * Store converts them back with the same two readers that Check uses. One reader takes a leading
 * number and ignores what follows, the other wants the whole text to be a number.
 */
#include "shell/links/export_data.h"

#include <charconv>

#include "settings/app_settings.h"

namespace {

// The leading decimal number of a text (after blanks); 0 when there is none,
// -1 when it does not fit 0 to 65535.
int32_t LeadingNumber(const std::string& text) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return 0;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  // "9600 baud" gives 9600, because reading stops at the first byte that is no digit; "-5" and
  // numbers too large for 64 bits give -1.
  if (error == std::errc::result_out_of_range) return -1;
  if (error != std::errc() || end == text.data() + at) return 0;
  return value < 0 || value > 65535 ? -1 : static_cast<int32_t>(value);
}

// A whole number 0 to 65535 and nothing else (blanks around allowed).
bool WholePort(const std::string& text, uint16_t& out) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const size_t last = text.find_last_not_of(' ') + 1;
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + first, text.data() + last, value);
  if (error != std::errc() || end != text.data() + last || value > 65535) return false;
  out = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

CExportData CExportData::FromSettings(const CAppSettings& settings) {
  CExportData data;
  data.method = static_cast<uint16_t>(settings.m_nExportMethod <= 4 ? settings.m_nExportMethod : 4);
  data.format = settings.m_nExportFormat == 1 ? 1 : 0;
  data.com = std::to_string(settings.m_nExportCom);
  data.speed = std::to_string(settings.m_nExportSpeed);
  data.host = settings.m_strExportHost;
  // Store writes the port as a signed 16-bit number: 40000 is kept as -25536, and this cast brings
  // 40000 back.
  data.port = std::to_string(static_cast<uint16_t>(settings.m_nExportPort));
  return data;
}

std::vector<std::string> CExportData::ListItems(const std::string& list) {
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
    items.push_back(list.substr(start, comma - start));
  return items;
}

// The fields are tested in the order port, speed, com, and the first failure is the one reported.
std::string CExportData::Check() const {
  uint16_t value = 0;
  if (!WholePort(port, value)) return "Please enter an integer between 0 and 65535 for the port.";
  if (LeadingNumber(speed) < 0) return "Please enter a speed between 0 and 65535.";
  if (LeadingNumber(com) < 0) return "Please choose a port number from the list.";
  return {};
}

void CExportData::Store(CAppSettings& settings) const {
  uint16_t port16 = 0;
  // A number that cannot be read leaves its setting as it was, while host, method and format are
  // written regardless.
  if (WholePort(port, port16)) settings.m_nExportPort = static_cast<int16_t>(port16);
  settings.m_strExportHost = host;
  const int32_t comNumber = LeadingNumber(com);
  const int32_t speedNumber = LeadingNumber(speed);
  if (comNumber >= 0) settings.m_nExportCom = static_cast<int16_t>(comNumber);
  if (speedNumber >= 0) settings.m_nExportSpeed = static_cast<uint16_t>(speedNumber);
  settings.m_nExportMethod = method;
  settings.m_nExportFormat = static_cast<int16_t>(format);
}
