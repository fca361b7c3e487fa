// The tables of the composed program that read the files the network sends
// at the login and later: each is read again as its new copy is installed,
// so a first start shows the holidays, field names, news groups, broker and
// symbol names and page lists it has just received instead of waiting for
// the next start.
#pragma once

#include <string>

#include "link/client/file_updates.h"
#include "store/reference/broker_table.h"
#include "store/symbols/symbol_names.h"

// The program's one broker table and symbol name list, read from the
// program folder when made; the full pages name brokers and codes by them.
struct CProgramNameTables {
  CBrokerTable brokers;
  CSymbolNameList symbols;
};

class CProgramFileReloads final : public CFileReloadHooks {
 public:
  // Installed for the quote client's downloads while it lives; `names`
  // outlives it.
  explicit CProgramFileReloads(CProgramNameTables& names);
  ~CProgramFileReloads() override;
  CProgramFileReloads(const CProgramFileReloads&) = delete;
  CProgramFileReloads& operator=(const CProgramFileReloads&) = delete;

  void ReloadBrokerTable() override;
  void LoadSymbolNameList() override;
  void LoadSymbolNameFile(const std::string& lowerName) override;
  void ReadPageListUpdates() override;
  void LoadNewsGroupNames(const std::string& fileName) override;
  void LoadTimetable() override;
  void LoadMonitorDBItems() override;

 private:
  CProgramNameTables& m_names;
};
