// The tables of the composed program that read the files the network sends
// at the login and later: each is read again as its new copy is installed,
// so a first start shows the holidays, field names, news groups and page
// lists it has just received instead of waiting for the next start.
#pragma once

#include "link/client/file_updates.h"

class CProgramFileReloads final : public CFileReloadHooks {
 public:
  // Installed for the quote client's downloads while it lives.
  CProgramFileReloads();
  ~CProgramFileReloads() override;
  CProgramFileReloads(const CProgramFileReloads&) = delete;
  CProgramFileReloads& operator=(const CProgramFileReloads&) = delete;

  void ReadPageListUpdates() override;
  void LoadNewsGroupNames(const std::string& fileName) override;
  void LoadTimetable() override;
  void LoadMonitorDBItems() override;
};
