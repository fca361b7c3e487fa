// The fields of the "Data Export" dialog: where the export feed goes and in
// which form, read from and written to the "General" section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAppSettings;

struct CExportData {
  static constexpr const char* kMethodItems = "Com Port,Winsock(TCP/IP),File,DDE to Excel(Append),DDE to Excel,";
  static constexpr const char* kFormatItems = "Text Format,Broadcast Feed Format,";

  uint16_t method = 4;
  uint16_t format = 0;
  std::string com = "1";        // the text of the port list
  std::string speed = "38400";  // the text typed or chosen
  std::string host;
  std::string port = "4200";

  static CExportData FromSettings(const CAppSettings& settings);
  // The items of a comma-ended list; text after the last comma is ignored.
  static std::vector<std::string> ListItems(const std::string& list);
  // The serial fields are used by method 0, the host and port by method 1.
  static bool UsesSerial(uint16_t method) { return method == 0; }
  static bool UsesSocket(uint16_t method) { return method == 1; }
  // The spreadsheet methods have no link on this system.
  static bool IsSpreadsheet(uint16_t method) { return method >= 3; }

  // Empty when the fields can be stored, else what is wrong: the port must
  // be a whole number and the speed's leading number must fit 16 bits.
  std::string Check() const;
  // Writes the fields (after a successful Check); a speed that does not
  // begin with a number is stored as 0.
  void Store(CAppSettings& settings) const;
};
