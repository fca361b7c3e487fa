// The export feed: every exported change of an item goes out as one record
// to a serial line, a TCP connection or the file "cvexport.dat" in the
// program folder, as a binary frame or a text line. The application object
// owns the one link; the monitor and full pages feed it, and the main
// frame's pump services its port. Everything here runs on the user-interface
// thread.
//
// Failures are shown in a message log (the connection log's model), a new
// one for each failure; the window layer shows it through the changed hook.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CCommPort;
class CConnectionLogWnd;

// The export keys of the General settings section.
struct CExportSettings {
  uint32_t method = 4;  // 0 serial, 1 TCP, 2 file, 3 and above the spreadsheet links
  int16_t format = 0;   // 1 binary frame, anything else text line
  std::string host;
  uint16_t port = 4200;
  uint16_t com = 1;
  uint16_t speed = 38400;

  static CExportSettings FromAppSettings();
};

// What the export link asks of the program.
class IExportLinkHost {
 public:
  virtual ~IExportLinkHost() = default;
  // The export settings.
  virtual CExportSettings Settings() = 0;
  // The alternate code of a symbol; false when the symbol directory does
  // not know it.
  virtual bool FindAltCode(const std::string& symbol, std::string& altCode) = 0;
  // The device of COM n; empty uses /dev/ttyS(n-1).
  virtual std::string SerialDevice(int comNumber) = 0;
  // The message log was replaced (null: removed). The window layer shows it.
  virtual void MessageChanged(CConnectionLogWnd* log) = 0;
};

// The settings object read each time, the current connection's symbol
// directory, /dev/ttyS(n-1), and no window for the log.
class CNullExportLinkHost : public IExportLinkHost {
 public:
  CExportSettings Settings() override { return CExportSettings::FromAppSettings(); }
  bool FindAltCode(const std::string& symbol, std::string& altCode) override;
  std::string SerialDevice(int) override { return {}; }
  void MessageChanged(CConnectionLogWnd*) override {}
};

class CExportLink {
 public:
  enum : uint32_t { kMethodSerial = 0, kMethodTcp = 1, kMethodFile = 2, kMethodSpreadsheet = 3 };
  static constexpr int32_t kSerialRingSize = 0x4000;
  static constexpr int32_t kSocketRingSize = 0x8000;
  static constexpr const char* kFileName = "cvexport.dat";

  // The link keeps `host` (null: the null host).
  explicit CExportLink(std::filesystem::path folder, std::unique_ptr<IExportLinkHost> host = nullptr);
  ~CExportLink();
  CExportLink(const CExportLink&) = delete;
  CExportLink& operator=(const CExportLink&) = delete;

  // Opens the destination of the export method; nothing when already open.
  // A TCP connect finishes on the pump: it is reported only once it has
  // settled, never while it is still under way.
  void OpenExportLink();
  // The file method: the open flag; otherwise the flag and a port.
  bool IsExportOpen() const;
  // A TCP connect is still under way (records are queued meanwhile).
  bool IsConnecting() const { return m_bConnecting; }
  // Formats the field id with "%u" and writes the record, when open.
  void ExportItem(const std::string& symbol, uint16_t fieldId, const std::string& value, int updateKind);
  void WriteExportRecord(const std::string& symbol, const std::string& fieldText, const std::string& value,
                         int updateKind);
  void CloseExportLink();
  // After a write whose port reports no connection: the link is closed and
  // the failure shown.
  void CheckExportSocket();
  CCommPort* GetExportPort() const { return m_pPort.get(); }
  // The main frame's 100 ms pump: finishes a connect under way, pushes the
  // queued records out and drops whatever the peer sends.
  void PumpExportLink();

  // The message log of the last failure, or null.
  CConnectionLogWnd* GetMessageWindow() const { return m_pMessage.get(); }
  const std::filesystem::path& GetFolder() const { return m_folder; }

 private:
  CExportSettings Settings() const;
  // Shows the failure to reach the destination and closes the link.
  void Fail();
  void ShowMessage(const std::string& text);
  void ClearMessage();
  void WriteToPort(const std::string& bytes);
  bool OpenFile(const char* mode);
  void CloseFile();
  // While a TCP connect is under way: true until it settles, which leaves
  // the link ready or failed.
  bool ConnectPending();
  void ConnectSettled();
  std::string Destination(const CExportSettings& settings) const;

  std::filesystem::path m_folder;
  std::unique_ptr<IExportLinkHost> m_host;
  bool m_bOpen = false;
  bool m_bConnecting = false;
  uint32_t m_nOpenMethod = 0;
  std::string m_strDestination;
  std::unique_ptr<CCommPort> m_pPort;
  std::FILE* m_pFile = nullptr;
  std::unique_ptr<CConnectionLogWnd> m_pMessage;
};

// Ids of the export feed's texts.
enum : int {
  IDS_EXPORT_FAILED = 3007,  // "Failed to export data %s"
};
// The spreadsheet links need a spreadsheet program's DDE service.
inline constexpr const char* kSpreadsheetUnavailable = "Export to a spreadsheet is not available on this system.";

void RegisterExportStrings();
