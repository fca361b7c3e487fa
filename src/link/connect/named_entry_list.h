// The lists of connection entries: profiles and the modem, dial and login
// scripts, each with its built-in members, and their list files in the
// program folder ("kvrprof.ini", "kvrmodem.ini", "kvrdial.ini",
// "kvrnet.ini"). A list file holds, for each entry in list order, the line
// "[name]" and the entry's text form; CR LF line ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/connect/connection_profile.h"
#include "link/connect/dial_script.h"

class CNamedEntryList {
 public:
  CNamedEntryList() = default;
  virtual ~CNamedEntryList() = default;
  CNamedEntryList(const CNamedEntryList&) = delete;
  CNamedEntryList& operator=(const CNamedEntryList&) = delete;

  // Adds the built-in entries (nothing in the base).
  virtual void LoadDefaults() {}
  // Reads (save false) or writes (save true) the list file `fileName`, a
  // bare name inside the program folder. Loading appends to what the list
  // holds; a file that cannot be read leaves the list as it was. Saving
  // replaces the file atomically, or leaves the old one intact. False on
  // failure, with the reason in GetLastError; a save that wrote the file
  // but could not keep a password in the secret store also answers false.
  virtual bool LoadSave(const std::string& fileName, bool save);

  // The bytes of the list file (what LoadSave writes) and the reading of
  // them (what LoadSave appends), for callers that hold the text themselves.
  std::string SaveText();
  void LoadText(std::string bytes);

  // The first entry whose name equals `name` without regard to case, or
  // null.
  CNamedEntry* FindEntry(std::string_view name) const;
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  CNamedEntry* GetEntry(int index) const;
  // Takes ownership.
  void AddEntry(std::unique_ptr<CNamedEntry> entry) { m_entries.push_back(std::move(entry)); }
  void RemoveAll() { m_entries.clear(); }
  const std::string& GetLastError() const { return m_strError; }

 protected:
  // A new, empty entry of the list's kind.
  virtual std::unique_ptr<CNamedEntry> NewEntry() const = 0;

 private:
  std::vector<std::unique_ptr<CNamedEntry>> m_entries;
  std::string m_strError;
};

// A list of scripts.
class CScriptList : public CNamedEntryList {
 public:
  CDialScript* FindByName(std::string_view name) const { return static_cast<CDialScript*>(FindEntry(name)); }
  CDialScript* GetAt(int index) const { return static_cast<CDialScript*>(GetEntry(index)); }

 protected:
  std::unique_ptr<CNamedEntry> NewEntry() const override { return std::make_unique<CDialScript>(); }
};

// Modem initialisation scripts ("kvrmodem.ini").
class CModemScriptList : public CScriptList {
 public:
  static constexpr const char* kFileName = "kvrmodem.ini";
  // "Standard Modem".
  void LoadDefaults() override;
};

// Dial scripts ("kvrdial.ini").
class CDialScriptList : public CScriptList {
 public:
  static constexpr const char* kFileName = "kvrdial.ini";
  // "TCP/IP connect to Larkspire", "Async dial-up to Larkspire".
  void LoadDefaults() override;
};

// Network login scripts ("kvrnet.ini").
class CLoginScriptList : public CScriptList {
 public:
  static constexpr const char* kFileName = "kvrnet.ini";
  // "TCP/IP login to Larkspire", "ASYNC login to Larkspire".
  void LoadDefaults() override;
};

// Connection profiles ("kvrprof.ini").
class CProfileList : public CNamedEntryList {
 public:
  static constexpr const char* kFileName = "kvrprof.ini";
  // "TCP/IP Dial-up WinSock", "Async over COM", "Direct".
  void LoadDefaults() override;
  CConnectionProfile* FindByName(std::string_view name) const {
    return static_cast<CConnectionProfile*>(FindEntry(name));
  }
  CConnectionProfile* GetAt(int index) const { return static_cast<CConnectionProfile*>(GetEntry(index)); }

 protected:
  std::unique_ptr<CNamedEntry> NewEntry() const override { return std::make_unique<CConnectionProfile>(); }
};
