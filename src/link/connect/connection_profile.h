// A connection profile: which port to build and how the connection goes on.
// Every value is a text, the numbers and switches too. Three stored forms:
// the body of a "kvrprof.ini" section (text form), a private-profile section
// (INI form) and the archive form.
#pragma once

#include <array>
#include <string>

#include "link/connect/named_entry.h"

class CConnectionProfile : public CNamedEntry {
 public:
  // Keys of the text and INI forms, in the order they are written.
  static constexpr int kKeyCount = 25;
  static const std::array<const char*, kKeyCount>& GetKeys();

  // Every field empty (the built-in profiles leave the fields they do not
  // name empty; the readers fill in their defaults).
  CConnectionProfile() = default;

  const char* GetArchiveClassName() const override { return "CConnectionProfile"; }
  // 16-bit version 1, then the name and the 25 values as strings.
  void Serialize(CArchive& ar) override;
  bool ReadWriteText(CEntryTextFile& file, const std::string& name, bool save) override;
  bool ReadWriteIni(const std::string& fileName, const std::string& section, bool save) override;

  // The field of a key of the text and INI forms (without regard to case),
  // or null for "Version" and unknown keys.
  std::string* FindField(const std::string& key);
  const std::string* FindField(const std::string& key) const;
  // Every field equal, the name included.
  bool operator==(const CConnectionProfile& other) const;

  std::string m_strAuthentication;           // "Authentication" (stored only)
  std::string m_strEncryption;               // "Encryption" (stored only)
  std::array<std::string, 5> m_strFacility;  // "Facility0".."Facility4" (stored only)
  std::string m_strKeepAlive;                // "KeepAlive" (stored only)
  std::string m_strLinkOpen;                 // "LinkOpen": "Always" opens the link by itself when idle
  std::string m_strNetworkEnable;            // "NetworkEnable": "True" runs the login script
  std::string m_strIgnoreCarrier;            // "IgnoreCarrier" (stored only)
  std::string m_strHangupType;               // "HangupType" (stored only)
  std::string m_strModemType;                // "ModemType": "Hayes" runs the modem and dial scripts
  std::string m_strSessionEnabled;           // "SessionEnabled": see the modem type
  std::string m_strTransportKeepAlive;       // "TransportKeepAlive" (stored only)
  std::string m_strTransportFrameSize;       // "TransportFrameSize" (stored only)
  std::string m_strTransportReceiveBuffer;   // "TransportReceiveBuffer" (stored only)
  std::string m_strTransportTransmitBuffer;  // "TransportTransmitBuffer" (stored only)
  std::string m_strTransportEnabled;         // "TransportEnabled" (stored only)
  std::string m_strTransportWindowSize;      // "TransportWindowSize" (stored only)
  std::string m_strPortType;                 // "PortType": which port class is built
  std::string m_strPortNumber;               // "PortNumber": COM port of the "INT14" port type
  std::string m_strPortSpeed;                // "PortSpeed" (stored only)
  std::string m_strPortReceiveBuffer;        // "PortReceiveBuffer": decimal size given to the port
  std::string m_strPortTransmitBuffer;       // "PortTransmitBuffer": decimal size given to the port

 private:
  // The defaults of the two reading forms (they differ in two keys).
  void SetDefaults(bool iniForm);
};
