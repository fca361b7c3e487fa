// The export data setting dialog's fields and rules: the method and form of
// the export feed and its destination, checked before they reach the
// "General" section.
#pragma once

#include <cstdint>
#include <string>

class CAppSettings;

struct CExportSettingData {
  uint32_t method = 4;  // 0 COM port, 1 TCP, 2 file, 3 and above the spreadsheet links
  int16_t format = 0;   // 1 binary frame, anything else a text line
  std::string host;
  std::string port = "4200";  // typed texts, checked on OK
  std::string com = "1";
  uint16_t speed = 38400;

  static CExportSettingData FromSettings(const CAppSettings& settings);
  // Empty when the fields can be stored, else what is wrong. Only the
  // fields the chosen method uses are checked.
  std::string Check() const;
  // Writes the fields to the settings (after a successful Check).
  void Store(CAppSettings& settings) const;
};
