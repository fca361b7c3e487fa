/*
 * Turns item changes into records and sends them to the file or port picked when the link was
 * opened. OpenExportLink fixes the method and destination, WriteExportRecord builds and routes
 * each record, and PumpExportLink keeps a port moving between writes. The open flag, the
 * connecting flag, the port and the file are shared state that Fail and CloseExportLink reset
 * together. After a failure, records are dropped until OpenExportLink is called again.
 */
#include "shell/export/export_link.h"

#include <charconv>
#include <utility>

#include "link/connect/connection_log.h"
#include "link/ports/serial_port.h"
#include "link/ports/sock_port.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "shell/export/export_record.h"
#include "store/symbols/symbol_record.h"

namespace {

// How much of what the peer sends one pump drops; the feed is one-way.
constexpr int kDrainRounds = 16;

// The destination is put in by plain replacement, not by printf, so percent signs in a host name
// do no harm. A text without "%s" is shown as it is.
std::string FormatFailure(const std::string& destination) {
  std::string text = LoadResString(IDS_EXPORT_FAILED);
  if (text.empty()) text = "Failed to export data %s";
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, destination);
  return text;
}

// The whole text must be a decimal number: "12" gives 12, while "", "-1" and "12a" give 0. Larger
// numbers keep their low 16 bits, so "65537" gives 1.
int ParseFieldId(const std::string& text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? static_cast<int>(value & 0xFFFF) : 0;
}

}  // namespace

void RegisterExportStrings() {
  static const CResString kTexts[] = {
      {IDS_EXPORT_FAILED, "Failed to export data %s", "\xBE\xC9\xA5X\xBC\xC6\xBE\xDA\xA5\xA2\xB1\xD1 %s",
       "\xB5\xBC\xB3\xF6\xCA\xFD\xBE\xDD\xCA\xA7\xB0\xDC %s"},
  };
  RegisterStrings(kTexts);
}

CExportSettings CExportSettings::FromAppSettings() {
  const CAppSettings& app = AppSettings();
  CExportSettings settings;
  settings.method = app.m_nExportMethod;
  settings.format = app.m_nExportFormat;
  settings.host = app.m_strExportHost;
  settings.port = static_cast<uint16_t>(app.m_nExportPort);
  settings.com = static_cast<uint16_t>(app.m_nExportCom);
  settings.speed = app.m_nExportSpeed;
  return settings;
}

// Without a directory or a matching symbol `altCode` is left untouched, and a binary record for
// that symbol is not sent.
bool CNullExportLinkHost::FindAltCode(const std::string& symbol, std::string& altCode) {
  CSymbolDirectory* directory = GetSymbolDirectory();
  const CSymbolRecord* found = directory ? directory->Find(symbol) : nullptr;
  if (!found) return false;
  altCode = found->GetAltCode();
  return true;
}

CExportLink::CExportLink(std::filesystem::path folder, std::unique_ptr<IExportLinkHost> host)
    : m_folder(std::move(folder)), m_host(host ? std::move(host) : std::make_unique<CNullExportLinkHost>()) {}

CExportLink::~CExportLink() {
  CloseExportLink();
  // The window layer must not keep showing a log that is gone.
  if (m_pMessage) m_host->MessageChanged(nullptr);
}

CExportSettings CExportLink::Settings() const { return m_host->Settings(); }

// The same text opens the port and names the destination in the failure message.
std::string CExportLink::Destination(const CExportSettings& settings) const {
  if (settings.method == kMethodTcp) return settings.host + ":" + std::to_string(settings.port);
  if (settings.method == kMethodFile) return kFileName;
  return ExportModeText(settings.com, settings.speed);
}

void CExportLink::ShowMessage(const std::string& text) {
  auto fresh = std::make_unique<CConnectionLogWnd>(false);
  fresh->AddLine(text);
  // The old log goes only after its window was told to go.
  std::unique_ptr<CConnectionLogWnd> old = std::exchange(m_pMessage, std::move(fresh));
  m_host->MessageChanged(m_pMessage.get());
  old.reset();
}

void CExportLink::ClearMessage() {
  if (!m_pMessage) return;
  m_host->MessageChanged(nullptr);
  // Freed only after the host was told, so the host can let go of its pointer while the log still
  // exists.
  m_pMessage.reset();
}

// Destroys the port, so a caller must not use `m_pPort` afterwards without testing it. With the
// open flag cleared, the next OpenExportLink starts afresh.
void CExportLink::Fail() {
  ShowMessage(FormatFailure(m_strDestination));
  m_pPort.reset();
  CloseFile();
  m_bConnecting = false;
  m_bOpen = false;
}

bool CExportLink::OpenFile(const char* mode) {
  CloseFile();
  m_pFile = std::fopen((m_folder / kFileName).c_str(), mode);
  return m_pFile != nullptr;
}

// Clearing the pointer makes a second call harmless; closing a stream twice is undefined.
void CExportLink::CloseFile() {
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = nullptr;
}

void CExportLink::OpenExportLink() {
  if (m_bOpen) return;
  const CExportSettings settings = Settings();
  m_bOpen = true;
  if (m_pPort) return;
  // Writes and closing follow the method the link was opened with, so a
  // changed setting never leaves the file open or writes to a wrong place.
  m_nOpenMethod = settings.method;
  m_strDestination = Destination(settings);

  // Must come before the port branches, since whatever is neither file nor TCP falls through to
  // the serial port. The flag is cleared, so each further attempt to open shows the message again.
  if (settings.method >= kMethodSpreadsheet) {
    m_bOpen = false;
    ShowMessage(kSpreadsheetUnavailable);
    return;
  }
  if (settings.method == kMethodFile) {
    // "w" empties the file on each opening of the link; reopening between records uses "a+", which
    // keeps what was written.
    if (!m_pFile && !OpenFile("w")) Fail();
    return;
  }
  if (settings.method == kMethodTcp) {
    auto port = std::make_unique<CKVRSockPort>(kSocketRingSize, 0);
    port->Open(std::string());
    port->Connect(m_strDestination);
    // Handed over before the first poll, because ConnectSettled and Fail work on the member.
    m_pPort = std::move(port);
    // The connect runs on without us; the pump reports how it ended.
    if (m_pPort->PollConnect()) {
      m_bConnecting = true;
      return;
    }
    ConnectSettled();
    return;
  }
  auto port = std::make_unique<CKVRWin32AsyncPort>(kSerialRingSize, 0);
  port->SetDevicePath(m_host->SerialDevice(settings.com));
  // A port that does not open never becomes `m_pPort`; the local one is destroyed on return.
  if (!port->Open(m_strDestination)) {
    Fail();
    return;
  }
  m_pPort = std::move(port);
}

// Uses the port untested: the connecting flag is set only with a port in place and is cleared
// wherever the port is dropped. False can also mean that the connect has just failed and the port
// is gone.
bool CExportLink::ConnectPending() {
  if (!m_bConnecting) return false;
  if (m_pPort->PollConnect()) return true;
  ConnectSettled();
  return false;
}

void CExportLink::ConnectSettled() {
  m_bConnecting = false;
  if (!m_pPort || !m_pPort->IsConnected()) {
    Fail();
    return;
  }
  // Success removes the log of an earlier failure, then flushes the records queued during the
  // connect.
  ClearMessage();
  m_pPort->Flush();
}

// The file method has no port, so there the flag alone decides. The method is the one in force at
// opening, not the current setting.
bool CExportLink::IsExportOpen() const {
  if (m_nOpenMethod == kMethodFile) return m_bOpen;
  return m_bOpen && m_pPort != nullptr;
}

void CExportLink::ExportItem(const std::string& symbol, uint16_t fieldId, const std::string& value, int updateKind) {
  if (!IsExportOpen()) return;
  WriteExportRecord(symbol, std::to_string(fieldId), value, updateKind);
}

void CExportLink::WriteExportRecord(const std::string& symbol, const std::string& fieldText, const std::string& value,
                                    int updateKind) {
  if (!IsExportOpen()) return;
  // Read anew for each record, so a changed format applies from the next record on, while a
  // changed method waits for the link to be reopened.
  const CExportSettings settings = Settings();
  std::string record;
  const bool binary = settings.format == 1;
  if (binary) {
    std::string altCode;
    // A frame without its code would mean nothing to the reader.
    if (!m_host->FindAltCode(symbol, altCode)) return;
    record = BuildExportFrame(altCode, ParseFieldId(fieldText), value, updateKind);
  } else {
    record = BuildExportLine(updateKind, symbol, fieldText, value);
  }

  if (m_nOpenMethod == kMethodFile) {
    if (!m_pFile && !OpenFile("a+")) {
      Fail();
      return;
    }
    const bool written = std::fwrite(record.data(), 1, record.size(), m_pFile) == record.size();
    bool ok = written;
    if (binary) {
      // Closed after every frame, so a reader always sees whole frames.
      ok = std::fclose(m_pFile) == 0 && ok;
      // OpenFile closes `m_pFile` first, so the pointer to the stream just closed has to be
      // cleared before it.
      m_pFile = nullptr;
      if (ok) ok = OpenFile("a+");
    } else {
      // fwrite may only have filled the buffer; a full disk can show up as late as this flush.
      ok = std::fflush(m_pFile) == 0 && ok;
    }
    if (!ok) Fail();
    return;
  }
  WriteToPort(record);
}

void CExportLink::WriteToPort(const std::string& bytes) {
  // A record that does not fit whole is dropped: half a frame would
  // desynchronise the reader.
  const auto length = static_cast<int32_t>(bytes.size());
  // With 39 bytes free, a 40-byte record is skipped without any message, and the link stays open.
  if (m_pPort->GetWriteSpace() >= length) m_pPort->Write(bytes.data(), length);
  m_pPort->Flush();
  // A port still connecting is not connected yet, and checking it now would report a failure too
  // early.
  if (!ConnectPending()) CheckExportSocket();
}

// Without a port there is nothing to report: a connect that failed just before has already shown
// its message.
void CExportLink::CheckExportSocket() {
  if (!m_pPort || m_pPort->IsConnected()) return;
  Fail();
}

// Closes without a message and leaves the log of the last failure in place.
void CExportLink::CloseExportLink() {
  CloseFile();
  m_pPort.reset();
  m_bConnecting = false;
  m_bOpen = false;
}

void CExportLink::PumpExportLink() {
  if (!m_bOpen || !m_pPort) return;
  // A connect that failed on settling took the port with it.
  if (ConnectPending() || !m_pPort) return;
  m_pPort->Transmit();
  char sink[4096];
  // At most 16 reads of 4096 bytes, 65536 in all, so a peer that keeps sending cannot hold up the
  // user-interface thread.
  for (int i = 0; i < kDrainRounds && m_pPort->Read(sink, sizeof sink, 1) > 0; ++i) {
  }
  CheckExportSocket();
}
