/*
 * Moves the export feed's settings between the stored numbers and the texts a user edits.
 * FromSettings fills the fields, Check returns the first message that applies, and Store parses
 * the texts again and writes them back. Check and Store repeat the same limits for the port and
 * COM number, so a change to one must be made in the other.
 */
#include "shell/frame_export_setting.h"

#include <charconv>

#include "settings/app_settings.h"

namespace {

// A whole decimal number within [low, high], nothing else in the text.
bool ParseInRange(const std::string& text, int low, int high, int& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes no leading space or plus sign and reports overflow as an error; "42x" stops
  // before the end and fails. A number outside the range still lands in value, so use value only
  // after true.
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && value >= low && value <= high;
}

bool IsHostText(const std::string& host) {
  if (host.empty() || host.size() > 255) return false;
  for (unsigned char c : host)
    if (c <= 0x20 || c >= 0x7f || c == '/' || c == '\\') return false;
  return true;
}

}  // namespace

CExportSettingData CExportSettingData::FromSettings(const CAppSettings& settings) {
  CExportSettingData data;
  data.method = settings.m_nExportMethod;
  data.format = settings.m_nExportFormat;
  data.host = settings.m_strExportHost;
  // Store narrows the port to int16_t, so 40000 may come back as -25536; going through uint16_t
  // restores 40000.
  data.port = std::to_string(static_cast<uint16_t>(settings.m_nExportPort));
  data.com = std::to_string(settings.m_nExportCom);
  data.speed = settings.m_nExportSpeed;
  return data;
}

std::string CExportSettingData::Check() const {
  int value = 0;
  if (method == 0 && !ParseInRange(com, 1, 256, value)) return "The COM port must be a number from 1 to 256.";
  if (method == 0 && speed == 0) return "Choose a line speed.";
  if (method == 1 && !IsHostText(host)) return "Enter the host name or address to send to.";
  if (method == 1 && !ParseInRange(port, 1, 65535, value)) return "The TCP port must be a number from 1 to 65535.";
  return {};
}

void CExportSettingData::Store(CAppSettings& settings) const {
  int value = 0;
  settings.m_nExportMethod = method;
  settings.m_nExportFormat = format;
  settings.m_nExportSpeed = speed;
  // Fields the method does not use keep their stored values unless valid.
  if (IsHostText(host)) settings.m_strExportHost = host;
  if (ParseInRange(port, 1, 65535, value)) settings.m_nExportPort = static_cast<int16_t>(static_cast<uint16_t>(value));
  if (ParseInRange(com, 1, 256, value)) settings.m_nExportCom = static_cast<int16_t>(value);
}
