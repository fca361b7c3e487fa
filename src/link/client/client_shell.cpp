/*
 * Holds the borrowed shell and stock search pointers behind plain getters and setters, with a
 * do-nothing shell standing in for a missing one, and builds the system text from uname.
 */
#include "link/client/client_shell.h"

#include <sys/utsname.h>

namespace {
CLinkShell g_nullShell;
CLinkShell* g_pShell = nullptr;
CStockSearchHook* g_pStockSearch = nullptr;
}  // namespace

std::string CLinkShell::GetOSVersionText() {
  utsname u{};
  if (::uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release;
}

CLinkShell& GetLinkShell() { return g_pShell ? *g_pShell : g_nullShell; }
void SetLinkShell(CLinkShell* shell) { g_pShell = shell; }
CStockSearchHook* GetStockSearchHook() { return g_pStockSearch; }
void SetStockSearchHook(CStockSearchHook* hook) { g_pStockSearch = hook; }
