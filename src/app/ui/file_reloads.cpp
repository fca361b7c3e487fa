#include "app/ui/file_reloads.h"

#include "link/client/quote_client.h"
#include "pages/fullpage/page_list_updates.h"
#include "settings/app_settings.h"
#include "shell/ui/app.h"
#include "store/fields/field_names.h"
#include "store/reference/timetable.h"

CProgramFileReloads::CProgramFileReloads(CProgramNameTables& names) : m_names(names) { SetFileReloadHooks(this); }

CProgramFileReloads::~CProgramFileReloads() {
  if (&GetFileReloadHooks() == this) SetFileReloadHooks(nullptr);
}

void CProgramFileReloads::ReloadBrokerTable() { m_names.brokers.Load(); }

void CProgramFileReloads::LoadSymbolNameList() { m_names.symbols.Load(); }

void CProgramFileReloads::LoadSymbolNameFile(const std::string& lowerName) { m_names.symbols.LoadFile(lowerName); }

// The pages the new list names that the program folder lacks, or holds
// older, are fetched, so the page lists show what the network serves.
void CProgramFileReloads::ReadPageListUpdates() {
  if (!PageListUpdates().Read()) return;
  CQuoteClient* client = GetQuoteClient();
  if (client == nullptr) return;
  for (const std::string& name : PageListUpdates().PagesToFetch(AppSettings().m_nLanguage))
    client->SendRFV(0, std::string(fileupdates::kProgramFolderPrefix) + name);
}

// The application's tables are asked for when the file arrives: a download
// that ends as the program closes finds none.
void CProgramFileReloads::LoadNewsGroupNames(const std::string& fileName) {
  if (CCorvantiApp* app = CCorvantiApp::Instance()) app->LoadNewsGroupNames(fileName);
}

void CProgramFileReloads::LoadTimetable() {
  if (CTimetable* table = GetTimetable()) table->Load();
}

void CProgramFileReloads::LoadMonitorDBItems() {
  CCorvantiApp* app = CCorvantiApp::Instance();
  if (CMonitorDBItemTable* table = app ? app->GetFieldTable() : nullptr) table->Load();
}
